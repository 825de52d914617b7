// Audio files for bounce-render. A name ending in .f64 (any case) is raw little-endian interleaved
// float64 without a header. Other inputs go through libsndfile when the build has it (any format
// it reads); other outputs are WAV files of 64-bit float samples (wav_header.h), in those builds
// only. Files are read and written a block at a time: memory stays the same whatever their length.
#pragma once

#include "wav_header.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace render {

struct audio_buffer {
    int channels = 0;
    double sample_rate = 0; // 0 for .f64, which records none
    std::int64_t frames = 0;
    std::vector<double> samples; // interleaved, frames * channels
};

// What went wrong with a file, without its name (the caller knows it). `machine` marks a failure
// of the machine (a full disk, an I/O error) rather than of the request or the file's contents.
struct file_error {
    std::string message;
    bool machine = false;
};

bool has_wav_support();
bool is_raw_path(const std::string &path);

struct audio_reader {
    int channels = 0;
    double sample_rate = 0;             // 0 for .f64
    std::optional<std::int64_t> frames; // none when it cannot be known ahead (a .f64 on a pipe)
    std::int64_t frames_read = 0;
    std::FILE *raw = nullptr;
    void *sndfile = nullptr;
};

// raw_channels is the channel count of a .f64 file (ignored for other files).
bool open_reader(audio_reader *r, const std::string &path, int raw_channels, file_error *error);
// Up to `frames` frames into `interleaved`; *got is less only at the end of the file.
bool read_frames(audio_reader *r, double *interleaved, std::int64_t frames, std::int64_t *got,
                 file_error *error);
void close_reader(audio_reader *r);

// A whole file in memory: for tests and other small files.
bool read_audio(const std::string &path, int raw_channels, audio_buffer *out, file_error *error);

// Where the output goes, by what `-o` names:
//   "-"                     standard output (refused when it is a terminal);
//   a FIFO, a device node   written straight into: it stays what it is; refused when something
//                           else has taken its place by the time it is opened;
//   a symlink               followed to the file it names, which is then treated as below;
//   a regular file, or none written beside it under a hidden name (.bounce-PID-N.partial, PID
//                           and N in hexadecimal, 29 bytes), then renamed over it on commit: a
//                           failed or interrupted render leaves no partial file and an earlier
//                           file of that name untouched.
struct audio_writer {
    std::string path;      // the file written, symlinks followed; "-" for standard output
    std::string temp_path; // the hidden file, renamed to `path` on commit; empty when direct
    int channels = 0;
    bool raw = false;
    std::int64_t frames_due = 0;
    std::int64_t frames_written = 0;
    std::FILE *stream = nullptr;
    std::vector<std::uint64_t> scratch; // samples made little-endian on a big-endian machine
};

// Whether `path` may be given to open_writer: the checks it makes of the name before it writes,
// for a message before anything is loaded. Its name ends in .wav or .f64 (any case), or it is
// "-" or a FIFO or a device with no extension at all (both get WAV); a name that the file
// system cannot hold is refused.
bool check_output_name(const std::string &path, file_error *error);

// The format follows the name given (.f64 or WAV). `frames` is the length to be written, which a
// WAV header states; the WAV header holds an integer rate: `rate` is rounded to the nearest one
// of at least 1. plain_wav_limit: where WAV turns to RF64 (lower only in tests).
bool open_writer(audio_writer *w, const std::string &path, int channels, double rate,
                 std::int64_t frames, file_error *error,
                 std::uint64_t plain_wav_limit = kPlainWavLimit);
bool write_frames(audio_writer *w, const double *interleaved, std::int64_t frames,
                  file_error *error);
// Fails unless exactly the frames announced were written.
bool commit_writer(audio_writer *w, file_error *error);
// Closes and removes the hidden file; harmless on a writer never opened or already committed.
void abort_writer(audio_writer *w);

} // namespace render
