#include "audio_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#if defined(BOUNCE_HAVE_SNDFILE)
#include <sndfile.h>
#endif

namespace render {

namespace {

std::uint64_t to_little_endian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i)
        r |= ((v >> (8 * i)) & 0xff) << (8 * (7 - i));
    return r;
}

std::string errno_text() {
    return std::strerror(errno);
}

// A new file that did not exist before, honouring the umask; -1 when taken or not creatable.
int create_exclusive(const std::string &path) {
#if defined(_WIN32)
    // Binary: in text mode every 0x0a byte of a sample would be written as two.
    return ::_open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
#endif
}

int close_fd(int fd) {
#if defined(_WIN32)
    return ::_close(fd);
#else
    return ::close(fd);
#endif
}

std::FILE *stream_of(int fd) {
#if defined(_WIN32)
    return ::_fdopen(fd, "wb");
#else
    return ::fdopen(fd, "wb");
#endif
}

long process_id() {
#if defined(_WIN32)
    return static_cast<long>(::_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// Puts `from` in the place of `to`, replacing a file there, as POSIX rename does (Windows' rename
// refuses an existing target). False with *why on failure.
bool replace_file(const std::string &from, const std::string &to, std::string *why) {
#if defined(_WIN32)
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    *why = "cannot replace the file (error " + std::to_string(::GetLastError()) + ")";
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *why = errno_text();
    return false;
#endif
}

bool read_raw(const std::string &path, int channels, audio_buffer *out, std::string *error) {
    if (channels < 1) {
        *error = path + ": a .f64 input needs its channel count (--channels N)";
        return false;
    }
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": " + errno_text();
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        *error = path + ": read error";
        return false;
    }
    std::size_t frame_bytes = 8 * static_cast<std::size_t>(channels);
    if (bytes.size() % frame_bytes != 0) {
        *error = path + ": not a whole number of " + std::to_string(channels) + "-channel frames";
        return false;
    }
    out->channels = channels;
    out->sample_rate = 0;
    out->frames = static_cast<std::int64_t>(bytes.size() / frame_bytes);
    out->samples.resize(bytes.size() / 8);
    for (std::size_t i = 0; i < out->samples.size(); ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &bytes[8 * i], 8);
        out->samples[i] = std::bit_cast<double>(to_little_endian(bits));
    }
    return true;
}

#if defined(BOUNCE_HAVE_SNDFILE)
bool read_sndfile(const std::string &path, audio_buffer *out, std::string *error) {
    SF_INFO info{};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        *error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    out->channels = info.channels;
    out->sample_rate = info.samplerate;
    out->samples.assign(static_cast<std::size_t>(info.frames) * info.channels, 0.0);
    sf_count_t got = sf_readf_double(f, out->samples.data(), info.frames);
    sf_close(f);
    if (got != info.frames) {
        *error = path + ": read " + std::to_string(got) + " of " + std::to_string(info.frames) +
                 " frames";
        return false;
    }
    out->frames = info.frames;
    return true;
}
#endif

} // namespace

bool has_wav_support() {
#if defined(BOUNCE_HAVE_SNDFILE)
    return true;
#else
    return false;
#endif
}

bool is_raw_path(const std::string &path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".f64";
}

bool read_audio(const std::string &path, int raw_channels, audio_buffer *out, std::string *error) {
    if (is_raw_path(path)) return read_raw(path, raw_channels, out, error);
#if defined(BOUNCE_HAVE_SNDFILE)
    return read_sndfile(path, out, error);
#else
    *error = path + ": this build reads only .f64 files (built without libsndfile)";
    return false;
#endif
}

bool open_writer(audio_writer *w, const std::string &path, int channels, double rate,
                 std::string *error) {
    *w = audio_writer{};
    w->path = path;
    w->channels = channels;
    if (channels < 1) {
        *error = path + ": nothing to write (no channels)";
        return false;
    }
    bool raw = is_raw_path(path);
#if !defined(BOUNCE_HAVE_SNDFILE)
    if (!raw) {
        *error = path + ": this build writes only .f64 files (built without libsndfile)";
        return false;
    }
#endif
    // A hidden name in the same directory, so the rename stays within one file system.
    static std::atomic<unsigned> serial{0};
    std::filesystem::path p(path);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        std::filesystem::path temp =
            p.parent_path() / ("." + p.filename().string() + ".partial-" +
                               std::to_string(process_id()) + "-" + std::to_string(serial++));
        w->temp_path = temp.string();
        fd = create_exclusive(w->temp_path);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        *error = path + ": cannot create a file beside it: " + errno_text();
        w->temp_path.clear();
        return false;
    }
    if (raw) {
        w->raw = stream_of(fd);
        if (!w->raw) {
            close_fd(fd);
            *error = path + ": " + errno_text();
            abort_writer(w);
            return false;
        }
        return true;
    }
#if defined(BOUNCE_HAVE_SNDFILE)
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = static_cast<int>(std::clamp(std::round(rate), 1.0, double{INT_MAX}));
    info.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    w->fd = fd;
    SNDFILE *f = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!f) {
        *error = path + ": " + sf_strerror(nullptr);
        abort_writer(w);
        return false;
    }
    // The PEAK chunk carries a time stamp, which would make equal renders differ.
    sf_command(f, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    w->sndfile = f;
#else
    (void)rate;
#endif
    return true;
}

bool write_frames(audio_writer *w, const double *interleaved, std::int64_t frames,
                  std::string *error) {
    if (frames <= 0) return true;
    std::size_t count = static_cast<std::size_t>(frames) * w->channels;
    if (w->raw) {
        std::vector<std::uint64_t> words(count);
        for (std::size_t i = 0; i < count; ++i)
            words[i] = to_little_endian(std::bit_cast<std::uint64_t>(interleaved[i]));
        if (std::fwrite(words.data(), 8, count, w->raw) != count) {
            *error = w->path + ": write error: " + errno_text();
            return false;
        }
        return true;
    }
#if defined(BOUNCE_HAVE_SNDFILE)
    auto *f = static_cast<SNDFILE *>(w->sndfile);
    if (sf_writef_double(f, interleaved, frames) != frames) {
        *error = w->path + ": write error: " + sf_strerror(f);
        return false;
    }
    return true;
#else
    *error = w->path + ": no writer";
    return false;
#endif
}

bool commit_writer(audio_writer *w, std::string *error) {
    bool ok = true;
    if (w->raw) {
        ok = std::fclose(w->raw) == 0;
        w->raw = nullptr;
        if (!ok) *error = w->path + ": write error: " + errno_text();
    }
#if defined(BOUNCE_HAVE_SNDFILE)
    if (w->sndfile) {
        auto *f = static_cast<SNDFILE *>(w->sndfile);
        sf_write_sync(f);
        ok = sf_close(f) == 0;
        w->sndfile = nullptr;
        if (!ok) *error = w->path + ": write error";
    }
#endif
    if (w->fd >= 0) {
        if (close_fd(w->fd) != 0 && ok) {
            *error = w->path + ": write error: " + errno_text();
            ok = false;
        }
        w->fd = -1;
    }
    std::string why;
    if (ok && !replace_file(w->temp_path, w->path, &why)) {
        *error = w->path + ": " + why;
        ok = false;
    }
    if (!ok) {
        abort_writer(w);
        return false;
    }
    w->temp_path.clear();
    return true;
}

void abort_writer(audio_writer *w) {
    if (w->raw) std::fclose(w->raw);
    w->raw = nullptr;
#if defined(BOUNCE_HAVE_SNDFILE)
    if (w->sndfile) sf_close(static_cast<SNDFILE *>(w->sndfile));
    w->sndfile = nullptr;
#endif
    if (w->fd >= 0) close_fd(w->fd);
    w->fd = -1;
    if (!w->temp_path.empty()) std::remove(w->temp_path.c_str());
    w->temp_path.clear();
}

} // namespace render
