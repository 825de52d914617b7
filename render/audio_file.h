// Audio files for bounce-render. A name ending in .f64 (any case) is raw little-endian interleaved
// float64 without a header; anything else goes through libsndfile when the build has it (any
// format it reads; WAV with 64-bit float samples when writing).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace render {

struct audio_buffer {
    int channels = 0;
    double sample_rate = 0; // 0 for .f64, which records none
    std::int64_t frames = 0;
    std::vector<double> samples; // interleaved, frames * channels
};

bool has_wav_support();
bool is_raw_path(const std::string &path);

// raw_channels is the channel count of a .f64 file (ignored for other files).
bool read_audio(const std::string &path, int raw_channels, audio_buffer *out, std::string *error);

// Writes to a fresh file beside `path` and renames it over `path` on commit, so a failed render
// leaves no partial output (and an earlier file of that name untouched).
struct audio_writer {
    std::string path;
    std::string temp_path;
    int channels = 0;
    std::FILE *raw = nullptr;
    void *sndfile = nullptr;
    int fd = -1; // under sndfile, which does not own it
};

// The WAV header holds an integer rate: `rate` is rounded to the nearest one of at least 1.
bool open_writer(audio_writer *w, const std::string &path, int channels, double rate,
                 std::string *error);
bool write_frames(audio_writer *w, const double *interleaved, std::int64_t frames,
                  std::string *error);
bool commit_writer(audio_writer *w, std::string *error);
void abort_writer(audio_writer *w);

} // namespace render
