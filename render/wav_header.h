// The header bounce-render writes before the samples of a WAV file of 64-bit float samples. The
// length is known before the first sample, so the header is written once, first, with its final
// sizes: a pipe or a device can take the file as well as a disk.
//
// Plain WAV counts its sizes in 32 bits. Up to that limit the header holds the same bytes as the
// files libsndfile wrote for us before (fmt, fact, a PAD chunk where it reserved room for a peak
// chunk, then data), so a render compares equal to an earlier one. Beyond it the file is RF64
// (EBU Tech 3306): "RF64" in place of "RIFF", the 32-bit sizes set to 0xFFFFFFFF and the true
// ones in a ds64 chunk after "WAVE".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// The largest RIFF size (the file's length less 8 bytes) a plain WAV header can hold.
constexpr std::uint64_t kPlainWavLimit = 0xffffffff;

// The header for `frames` frames of `channels` channels at `rate` Hz; RF64 when the RIFF size
// would pass plain_limit (a parameter so that tests can reach it with small files). False with
// *error when the file cannot be described: a frame of more than 65535 bytes, or sizes past
// 64 bits.
bool wav_header(int channels, std::uint32_t rate, std::uint64_t frames, std::uint64_t plain_limit,
                std::vector<unsigned char> *out, std::string *error);

} // namespace render
