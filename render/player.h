// Plays a score on the stand-in host: loads the plug-in by path, creates the one instance, runs
// DSP block by block and carries out the timed events between blocks.
#pragma once

#include "audio_file.h"
#include "score.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace render {

struct play_options {
    std::string plugin_path;
    std::string class_name = "tovi.bounce~";
    std::optional<std::int64_t> frames; // overrides the score's
    bool quiet_load = false; // the console lines the plug-in posts as it loads go nowhere
};

// The fault is in `file` (empty: the score), at `line` when above 0. exit_code is what
// bounce-render exits with: 2 for faulty input, 1 for a failure of the machine.
struct play_error {
    std::string file;
    int line = 0;
    std::string message;
    int exit_code = 2;
};

// The input file, read as the render goes: `read` fills up to `frames` frames, interleaved, and
// says how many it gave; fewer only at the input's end, after which the inlets read zeros.
struct render_input {
    std::string name; // for messages
    int channels = 0;
    std::optional<std::int64_t> frames; // none when unknown ahead
    std::function<bool(double *interleaved, std::int64_t frames, std::int64_t *got,
                       file_error *error)>
        read;
};

// Where the rendered blocks go (`name` for messages). begin is called once, before the first
// block, with the outlet count, the first sample rate and the length; write gets each block
// interleaved. Either may return false with *error to stop the render.
struct render_sink {
    std::string name;
    std::function<bool(int channels, double rate, std::int64_t frames, file_error *error)> begin;
    std::function<bool(const double *interleaved, int frames, file_error *error)> write;
};

// The render length: --frames, else the score's frames, else the input's length.
std::optional<std::int64_t> render_length(const score &s, const render_input *input,
                                          const play_options &options);

bool play(const score &s, const render_input *input, const play_options &options,
          const render_sink &sink, play_error *error);

// The input for samples in memory.
render_input input_of(const audio_buffer &samples);

// play into memory; for tests.
bool render_to_buffer(const score &s, const audio_buffer *input, const play_options &options,
                      audio_buffer *out, play_error *error);

} // namespace render
