#include "audio_file.h"

#include "interrupt.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(BOUNCE_HAVE_SNDFILE)
#include <sndfile.h>
#endif

namespace render {

namespace {

namespace fs = std::filesystem;

// Symlinks followed from -o before giving up, as the kernel's own limit for a path.
constexpr int kMaxSymlinkHops = 40;
// Samples per read of a whole file (read_audio).
constexpr std::int64_t kReadChunkSamples = 65536;

// Called only where the machine is big-endian.
[[maybe_unused]] std::uint64_t to_little_endian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    std::uint64_t r = 0;
    // Byte i moves to place 7 - i, so 0x01 becomes 0x0100000000000000. Swapping is its own
    // inverse, which is why reading and writing share this function.
    for (int i = 0; i < 8; ++i)
        r |= ((v >> (8 * i)) & 0xff) << (8 * (7 - i));
    return r;
}

// The result is false in every case, so a caller can report and leave in one statement. `machine`
// marks trouble with the system rather than with the request.
bool fail(file_error *error, std::string message, bool machine = false) {
    *error = {std::move(message), machine};
    return false;
}

// Failures that say the machine ran out of something or broke, not that the request was wrong.
bool machine_errno(int e) {
    switch (e) {
    case ENOSPC:
    case EIO:
    case ENOMEM:
    case ENFILE:
    case EMFILE:
    case EFBIG:
    case EPIPE:
#if defined(EDQUOT)
    case EDQUOT:
#endif
        return true;
    default:
        return false;
    }
}

// `what` is put directly before the system's text, so it brings its own ": " or is empty. The
// error number is a parameter because cleanup calls may change errno before the report is made.
bool fail_errno(file_error *error, const std::string &what, int e) {
    return fail(error, what + std::strerror(e), machine_errno(e));
}

// A new file that did not exist before, honouring the umask; -1 when taken or not creatable.
int create_exclusive(const std::string &path) {
#if defined(_WIN32)
    // Binary: in text mode every 0x0a byte of a sample would be written as two.
    return ::_open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

// What was looked at before an open: on POSIX the device and inode numbers, which the open's
// descriptor must show again.
struct node_identity {
    std::uintmax_t device = 0, inode = 0;
};

// An existing node to write into as it is: no creation, never our terminal, and no truncation,
// which would hit a regular file swapped in before the check below could refuse it. A symlink
// swapped in for it is not followed (O_NOFOLLOW), and whatever else took its place is refused
// after the open (fstat): -1 then, with *changed set; -1 with errno for other failures.
int open_existing(const std::string &path, const node_identity &looked_at, bool *changed) {
    *changed = false;
#if defined(_WIN32)
    (void)looked_at;
    return ::_open(path.c_str(), _O_WRONLY | _O_BINARY);
#else
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *changed = errno == ELOOP; // a symlink now: it was not one when looked at
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_dev != looked_at.device || st.st_ino != looked_at.inode) {
        ::close(fd);
        *changed = true;
        return -1;
    }
    return fd;
#endif
}

int close_fd(int fd) {
#if defined(_WIN32)
    return ::_close(fd);
#else
    return ::close(fd);
#endif
}

// On success the stream owns the descriptor and fclose closes both. On failure the descriptor is
// still the caller's to close.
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

bool stdout_is_terminal() {
#if defined(_WIN32)
    return ::_isatty(::_fileno(stdout)) != 0;
#else
    return ::isatty(STDOUT_FILENO) != 0;
#endif
}

// Puts `from` in the place of `to`, replacing a file there, as POSIX rename does (Windows' rename
// refuses an existing target).
bool replace_file(const std::string &from, const std::string &to, file_error *error) {
#if defined(_WIN32)
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    return fail(error, "cannot replace the file (error " + std::to_string(::GetLastError()) + ")");
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    return fail_errno(error, "cannot put the file in place: ", errno);
#endif
}

// The kind decides how output is finished: standard output is flushed but not closed, a node is
// written in place, and a file goes through a hidden name and a rename.
enum class target_kind { standard_output, node, file };

// What -o names, symlinks followed: the hidden file then goes beside the file a link names, so
// the rename stays within its directory and the link stays a link. A node's identity is kept for
// its open.
bool resolve_target(const std::string &given, target_kind *kind, std::string *path,
                    node_identity *identity, file_error *error) {
    if (given == "-") {
        *kind = target_kind::standard_output;
        *path = given;
        return true;
    }
    fs::path p(given);
    for (int hops = 0; hops <= kMaxSymlinkHops; ++hops) {
        *path = p.string();
#if !defined(_WIN32)
        struct stat st;
        if (::lstat(path->c_str(), &st) != 0) {
            const int e = errno;
            // A missing folder shows when the file is created, a name too long in name_fits.
            if (e == ENOENT || e == ENAMETOOLONG) {
                *kind = target_kind::file;
                return true;
            }
            return fail_errno(error, "cannot look at it: ", e);
        }
        if (S_ISREG(st.st_mode)) {
            *kind = target_kind::file;
            return true;
        }
        if (S_ISDIR(st.st_mode)) return fail(error, "cannot write to it: it is a directory");
        if (!S_ISLNK(st.st_mode)) {
            *kind = target_kind::node; // a FIFO, a device, a socket
            *identity = {static_cast<std::uintmax_t>(st.st_dev),
                         static_cast<std::uintmax_t>(st.st_ino)};
            return true;
        }
#else
        (void)identity; // no identity to check an open against
        std::error_code status_ec;
        fs::file_status st = fs::symlink_status(p, status_ec);
        switch (st.type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            *kind = target_kind::file;
            return true;
        case fs::file_type::directory:
            return fail(error, "cannot write to it: it is a directory");
        case fs::file_type::symlink:
            break;
        case fs::file_type::none:
            return fail(error, "cannot look at it: " + status_ec.message(),
                        machine_errno(status_ec.value()));
        default:
            *kind = target_kind::node;
            return true;
        }
#endif
        std::error_code ec;
        fs::path to = fs::read_symlink(p, ec);
        if (ec == std::errc::invalid_argument) continue; // no longer a link: look again
        if (ec) return fail(error, "cannot read the link: " + ec.message());
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return fail(error, "cannot write to it: too many levels of symbolic links");
}

// The name says the format: .wav or .f64, in any case. A FIFO or a device named without an
// extension (/dev/null, /dev/stdout) gets WAV, as standard output does.
bool named_for_a_format(const std::string &given, target_kind kind, file_error *error) {
    if (kind == target_kind::standard_output || is_raw_path(given)) return true;
    if (given.size() >= 4) {
        std::string ext = given.substr(given.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext == ".wav") return true;
    }
    if (kind == target_kind::node && fs::path(given).extension().empty()) return true;
    return fail(error, "the output's name must end in .wav or .f64 (WAV or raw float64); "
                       "bounce-render writes no other format");
}

// A name the file system cannot hold is refused before anything is written: the hidden file
// beside it has a short name of its own, so only the rename would fail, at the very end.
bool name_fits(const std::string &path, file_error *error) {
#if !defined(_WIN32)
    fs::path p(path);
    const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    const long name_max = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::size_t name_size = p.filename().string().size();
    if (name_max > 0 && name_size > static_cast<std::size_t>(name_max))
        return fail(error, "the name is longer than the " + std::to_string(name_max) +
                               " bytes this file system allows (" + std::to_string(name_size) +
                               ")");
#if defined(PATH_MAX)
    if (path.size() >= PATH_MAX)
        return fail(error, "the path is longer than the " + std::to_string(PATH_MAX - 1) +
                               " bytes a path may have (" + std::to_string(path.size()) + ")");
#endif
#else
    (void)path;
    (void)error;
#endif
    return true;
}

// ---- reading

bool open_raw(audio_reader *r, const std::string &path, int channels, file_error *error) {
    // Raw data carries no header, so the channel count has to come from the caller.
    if (channels < 1) return fail(error, "a .f64 input needs its channel count (--channels N)");
    r->raw = std::fopen(path.c_str(), "rb");
    if (!r->raw) return fail_errno(error, "", errno);
    r->channels = channels;
    std::error_code ec;
    // Only a regular file has a length to check in advance. For a pipe `frames` stays unset and
    // the end is found by reading.
    if (fs::is_regular_file(path, ec)) {
        std::uintmax_t bytes = fs::file_size(path, ec);
        if (ec) return fail(error, "cannot tell its size: " + ec.message());
        std::uintmax_t frame_bytes = 8 * static_cast<std::uintmax_t>(channels);
        // With 2 channels a frame is 16 bytes: 96 bytes make 6 frames, while 100 bytes leave 4
        // over and are refused. The open handle is then closed by open_reader.
        if (bytes % frame_bytes != 0)
            return fail(error,
                        "not a whole number of " + std::to_string(channels) + "-channel frames");
        r->frames = static_cast<std::int64_t>(bytes / frame_bytes);
    }
    return true;
}

bool read_raw(audio_reader *r, double *interleaved, std::int64_t frames, std::int64_t *got,
              file_error *error) {
    const std::size_t frame_bytes = 8 * static_cast<std::size_t>(r->channels);
    const std::size_t want = static_cast<std::size_t>(frames) * frame_bytes;
    // Reading in units of one byte makes a partly read frame visible in the count; units of a
    // whole frame would hide it.
    const std::size_t have = std::fread(interleaved, 1, want, r->raw);
    // A short count alone is just the end of the data; ferror tells a failed read from it.
    if (have < want && std::ferror(r->raw)) return fail_errno(error, "read failed: ", errno);
    if (have % frame_bytes != 0)
        return fail(error, "ends inside a frame: not a whole number of " +
                               std::to_string(r->channels) + "-channel frames");
    *got = static_cast<std::int64_t>(have / frame_bytes);
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < have / 8; ++i)
            interleaved[i] = std::bit_cast<double>(
                to_little_endian(std::bit_cast<std::uint64_t>(interleaved[i])));
    }
    return true;
}

#if defined(BOUNCE_HAVE_SNDFILE)
bool open_sndfile(audio_reader *r, const std::string &path, file_error *error) {
    // libsndfile expects the format field to be zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE *f = sf_open(path.c_str(), SFM_READ, &info);
    // Without a handle to ask, the null argument fetches the error of the failed open.
    if (!f) return fail(error, sf_strerror(nullptr));
    r->sndfile = f;
    r->channels = info.channels;
    r->sample_rate = info.samplerate;
    // libsndfile says SF_COUNT_MAX for a stream whose length it cannot see.
    if (info.frames >= 0 && info.frames != SF_COUNT_MAX) r->frames = info.frames;
    return true;
}

bool read_sndfile(audio_reader *r, double *interleaved, std::int64_t frames, std::int64_t *got,
                  file_error *error) {
    auto *f = static_cast<SNDFILE *>(r->sndfile);
    sf_count_t n = sf_readf_double(f, interleaved, frames);
    // A short count can be a failure, a truncated file or the plain end. With 1000 frames stated
    // and 900 already read, getting 50 is an error at 950, while getting 100 is a normal end.
    // `frames_read` does not include `n` yet; read_frames adds it afterwards.
    if (n < frames) {
        int e = sf_error(f);
        if (e != SF_ERR_NO_ERROR)
            return fail(error, std::string("read failed: ") + sf_strerror(f), e == SF_ERR_SYSTEM);
        if (r->frames && r->frames_read + n < *r->frames)
            return fail(error, "ends after " + std::to_string(r->frames_read + n) + " of the " +
                                   std::to_string(*r->frames) + " frames its header states");
    }
    *got = n;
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
    // Without this check the subtraction below would wrap around for shorter paths.
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF. "A.F64" counts as raw too.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".f64";
}

bool open_reader(audio_reader *r, const std::string &path, int raw_channels, file_error *error) {
    *r = audio_reader{};
    std::error_code ec;
    // On POSIX systems a directory may open for reading and fail only at the first read, so it is
    // refused here with a clear message.
    if (fs::is_directory(path, ec)) return fail(error, "cannot read it: it is a directory");
    bool ok;
    if (is_raw_path(path)) {
        ok = open_raw(r, path, raw_channels, error);
    } else {
#if defined(BOUNCE_HAVE_SNDFILE)
        ok = open_sndfile(r, path, error);
#else
        ok = fail(error, "this build reads only .f64 files (built without libsndfile)");
#endif
    }
    // Covers an opener that failed after it had obtained its handle, so a failed open leaves the
    // caller nothing to close.
    if (!ok) close_reader(r);
    return ok;
}

// `interleaved` must have room for `frames` times the channel count. Success with `*got` below
// `frames` means the end of the input; on failure `*got` is 0.
bool read_frames(audio_reader *r, double *interleaved, std::int64_t frames, std::int64_t *got,
                 file_error *error) {
    *got = 0;
    if (frames <= 0) return true;
    bool ok = false;
    if (r->raw) {
        ok = read_raw(r, interleaved, frames, got, error);
    } else {
#if defined(BOUNCE_HAVE_SNDFILE)
        ok = read_sndfile(r, interleaved, frames, got, error);
#else
        ok = fail(error, "no reader");
#endif
    }
    if (ok) r->frames_read += *got;
    return ok;
}

// Clearing both handles makes a second call harmless. The counts and the format stay readable.
void close_reader(audio_reader *r) {
    if (r->raw) std::fclose(r->raw);
    r->raw = nullptr;
#if defined(BOUNCE_HAVE_SNDFILE)
    if (r->sndfile) sf_close(static_cast<SNDFILE *>(r->sndfile));
#endif
    r->sndfile = nullptr;
}

bool read_audio(const std::string &path, int raw_channels, audio_buffer *out, file_error *error) {
    *out = audio_buffer{};
    audio_reader r;
    if (!open_reader(&r, path, raw_channels, error)) return false;
    out->channels = r.channels;
    out->sample_rate = r.sample_rate;
    // Stereo gives 32768 frames per read. The minimum of 1 matters beyond 65536 channels, where
    // the division gives 0 and the loop below would never end.
    const std::int64_t chunk = std::max<std::int64_t>(kReadChunkSamples / r.channels, 1);
    std::int64_t got = 0;
    // A full chunk means there may be more, so an input of exactly two chunks takes a third read
    // that returns 0 frames.
    do {
        std::size_t at = out->samples.size();
        // Grow first, then take the pointer, since resizing may move the samples. The surplus is
        // trimmed after the read; when a read fails it is not, so `*out` is not usable then.
        out->samples.resize(at + static_cast<std::size_t>(chunk) * r.channels);
        if (!read_frames(&r, out->samples.data() + at, chunk, &got, error)) {
            close_reader(&r);
            return false;
        }
        out->samples.resize(at + static_cast<std::size_t>(got) * r.channels);
        out->frames += got;
    } while (got == chunk);
    close_reader(&r);
    return true;
}

// ---- writing

bool check_output_name(const std::string &path, file_error *error) {
    target_kind kind;
    std::string resolved;
    node_identity identity;
    return resolve_target(path, &kind, &resolved, &identity, error) &&
           named_for_a_format(path, kind, error) &&
           (kind != target_kind::file || name_fits(resolved, error));
}

bool open_writer(audio_writer *w, const std::string &path, int channels, double rate,
                 std::int64_t frames, file_error *error, std::uint64_t plain_wav_limit) {
    *w = audio_writer{};
    w->channels = channels;
    w->raw = is_raw_path(path);
    w->frames_due = frames;
    if (channels < 1) return fail(error, "nothing to write (no channels)");
    if (frames < 0) return fail(error, "a negative length");
    std::vector<unsigned char> header;
    if (!w->raw) {
        if (!has_wav_support())
            return fail(error, "this build writes only .f64 files (built without libsndfile)");
        auto whole_rate =
            static_cast<std::uint32_t>(std::clamp(std::round(rate), 1.0, double{INT_MAX}));
        std::string why;
        if (!wav_header(channels, whole_rate, static_cast<std::uint64_t>(frames), plain_wav_limit,
                        &header, &why))
            return fail(error, why);
    }

    target_kind kind;
    node_identity identity;
    if (!resolve_target(path, &kind, &w->path, &identity, error) ||
        !named_for_a_format(path, kind, error))
        return false;
    if (kind == target_kind::standard_output) {
        if (stdout_is_terminal())
            return fail(error, "standard output is a terminal: redirect it to a file or a program");
#if defined(_WIN32)
        ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
        w->stream = stdout;
    } else {
        int fd = -1;
        if (kind == target_kind::node) {
            bool changed = false;
            fd = open_existing(w->path, identity, &changed);
            if (changed) return fail(error, "it changed while it was opened: not written");
            if (fd < 0) return fail_errno(error, "", errno);
        } else {
            if (!name_fits(w->path, error)) return false;
            // A hidden name in the same directory, so the rename stays within one file system.
            // Short and of one length whatever the output's name, so that any name that fits
            // the directory fits with it. It is named for removal on a signal before it exists.
            static std::atomic<unsigned> serial{0};
            fs::path p(w->path);
            int e = 0;
            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
                char name[32];
                std::snprintf(name, sizeof name, ".bounce-%08lx-%04x.partial",
                              static_cast<unsigned long>(process_id()) & 0xffffffffUL,
                              serial++ & 0xffffU);
                w->temp_path = (p.parent_path() / name).string();
                remove_on_interrupt(w->temp_path.c_str());
                fd = create_exclusive(w->temp_path);
                e = errno;
                if (fd < 0 && e != EEXIST) break;
            }
            if (fd < 0) {
                remove_on_interrupt(nullptr);
                w->temp_path.clear();
                return fail_errno(error, "cannot create a file here: ", e);
            }
        }
        w->stream = stream_of(fd);
        if (!w->stream) {
            int e = errno;
            close_fd(fd);
            abort_writer(w);
            return fail_errno(error, "", e);
        }
    }
    if (!header.empty() &&
        std::fwrite(header.data(), 1, header.size(), w->stream) != header.size()) {
        int e = errno;
        abort_writer(w);
        return fail(error, std::string("write failed: ") + std::strerror(e), true);
    }
    return true;
}

bool write_frames(audio_writer *w, const double *interleaved, std::int64_t frames,
                  file_error *error) {
    if (frames <= 0) return true;
    // Subtracting avoids the overflow that adding `frames` to the written count could cause. With
    // 1000 due and 900 written, 100 frames pass and 101 are refused before anything is written.
    if (frames > w->frames_due - w->frames_written)
        return fail(error, "more frames than the " + std::to_string(w->frames_due) + " announced");
    const std::size_t count = static_cast<std::size_t>(frames) * w->channels;
    const void *data = interleaved;
    // A little-endian machine writes the caller's buffer directly. Otherwise the swapped bytes go
    // to `scratch`, as the input is const.
    if constexpr (std::endian::native != std::endian::little) {
        w->scratch.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            w->scratch[i] = to_little_endian(std::bit_cast<std::uint64_t>(interleaved[i]));
        data = w->scratch.data();
    }
    // Part of the data may have gone out when this fails, yet `frames_written` is not advanced.
    // The writer is not aborted here; that is left to the caller.
    if (std::fwrite(data, 8, count, w->stream) != count)
        return fail(error, std::string("write failed: ") + std::strerror(errno), true);
    w->frames_written += frames;
    return true;
}

bool commit_writer(audio_writer *w, file_error *error) {
    bool ok = true;
    if (w->frames_written != w->frames_due) {
        ok = fail(error, "wrote " + std::to_string(w->frames_written) + " of the " +
                             std::to_string(w->frames_due) + " frames announced");
    } else if (w->stream == stdout) {
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            ok = fail(error, std::string("write failed: ") + std::strerror(errno), true);
    } else {
        std::FILE *f = w->stream;
        w->stream = nullptr;
        if (std::fclose(f) != 0)
            ok = fail(error, std::string("write failed: ") + std::strerror(errno), true);
    }
    if (ok) w->stream = nullptr;
    if (ok && !w->temp_path.empty()) {
        // The rename and what follows it as one step: a signal before it still finds the hidden
        // file to remove, one after it finds the output in place and the render a success.
        ok = uninterrupted([&] {
            if (!replace_file(w->temp_path, w->path, error)) return false;
            remove_on_interrupt(nullptr);
            w->temp_path.clear();
            output_in_place();
            return true;
        });
    } else if (ok) {
        output_in_place();
    }
    if (!ok) abort_writer(w);
    return ok;
}

// Leaves an existing file at the target path as it was. With the stream and name cleared, a
// further call, or one after a successful commit, does nothing.
void abort_writer(audio_writer *w) {
    if (w->stream && w->stream != stdout) std::fclose(w->stream);
    // What went to standard output cannot be taken back, so it is only flushed.
    if (w->stream == stdout) std::fflush(stdout);
    w->stream = nullptr;
    if (!w->temp_path.empty()) {
        // The file is removed before its registration is dropped; in the other order a signal in
        // between would leave it behind.
        std::remove(w->temp_path.c_str());
        remove_on_interrupt(nullptr);
    }
    w->temp_path.clear();
}

} // namespace render
