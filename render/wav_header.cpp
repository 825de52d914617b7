/*
 * Works out the header's sizes from the channel and frame counts, then appends the chunks to a
 * byte vector, low byte first. The sizes come first because the choice between RIFF and RF64, and
 * the size field near the start, depend on the total. Both limits are checked before out is
 * touched, so a refused call leaves its old contents in place.
 */
#include "wav_header.h"

#include <limits>

namespace render {

namespace {

constexpr std::uint32_t kUnknownSize = 0xffffffff; // RF64: the size is in ds64
constexpr std::uint16_t kFormatIeeeFloat = 3;
constexpr std::uint16_t kBitsPerSample = 64;

struct byte_writer {
    std::vector<unsigned char> *out;

    void tag(const char (&t)[5]) {
        for (int i = 0; i < 4; ++i)
            out->push_back(static_cast<unsigned char>(t[i]));
    }
    // Low byte first: le(0x0102, 2) appends 02, then 01.
    void le(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out->push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void u16(std::uint64_t v) { le(v, 2); }
    void u32(std::uint64_t v) { le(v, 4); }
    void u64(std::uint64_t v) { le(v, 8); }
};

} // namespace

bool wav_header(int channels, std::uint32_t rate, std::uint64_t frames, std::uint64_t plain_limit,
                std::vector<unsigned char> *out, std::string *error) {
    const std::uint64_t frame_bytes = 8 * static_cast<std::uint64_t>(channels);
    if (channels < 1 || frame_bytes > std::numeric_limits<std::uint16_t>::max()) {
        *error = std::to_string(channels) + " channels do not fit a WAV file";
        return false;
    }
    const std::uint64_t pad_bytes = 8 + frame_bytes;
    const std::uint64_t plain_header = 12 + 24 + 12 + 8 + pad_bytes + 8;
    const std::uint64_t ds64_chunk = 8 + 28;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Dividing the room that is left, rather than multiplying frames, keeps the test itself from
    // wrapping. The channel check above has ruled out a zero divisor.
    if (frames > (max - plain_header - ds64_chunk) / frame_bytes) {
        *error = "too long for a WAV file";
        return false;
    }
    const std::uint64_t data = frames * frame_bytes;
    // The plain size decides, before any ds64 bytes are added. Stereo has 16-byte frames and an
    // 88-byte plain header, so 10 frames give 80 + 160 = 240.
    const bool rf64 = plain_header - 8 + data > plain_limit;
    const std::uint64_t riff = plain_header - 8 + data + (rf64 ? ds64_chunk : 0);

    out->clear();
    byte_writer w{out};
    w.tag(rf64 ? "RF64" : "RIFF");
    w.u32(rf64 ? kUnknownSize : riff);
    w.tag("WAVE");
    if (rf64) {
        w.tag("ds64");
        w.u32(28);
        w.u64(riff);
        w.u64(data);
        w.u64(frames);
        w.u32(0); // no table of further chunk sizes
    }
    w.tag("fmt ");
    w.u32(16);
    w.u16(kFormatIeeeFloat);
    w.u16(static_cast<std::uint64_t>(channels));
    w.u32(rate);
    w.u32((rate * frame_bytes) & 0xffffffff); // wraps at huge rates, as libsndfile's did
    w.u16(frame_bytes);
    w.u16(kBitsPerSample);
    w.tag("fact");
    w.u32(4);
    w.u32(frames > kUnknownSize ? kUnknownSize : frames);
    w.tag("PAD ");
    w.u32(pad_bytes);
    out->resize(out->size() + pad_bytes, 0);
    w.tag("data");
    w.u32(rf64 ? kUnknownSize : data);
    return true;
}

} // namespace render
