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
};

// line > 0: the fault is at that score line. exit_code is what bounce-render exits with.
struct play_error {
    int line = 0;
    std::string message;
    int exit_code = 2;
};

// Where the rendered blocks go. begin is called once, before the first block, with the outlet
// count, the first sample rate and the length; write gets each block interleaved. Either may
// return false with *error to stop the render.
struct render_sink {
    std::function<bool(int channels, double rate, std::int64_t frames, std::string *error)> begin;
    std::function<bool(const double *interleaved, int frames, std::string *error)> write;
};

// The render length: --frames, else the score's frames, else the input's length.
std::optional<std::int64_t> render_length(const score &s, const audio_buffer *input,
                                          const play_options &options);

bool play(const score &s, const audio_buffer *input, const play_options &options,
          const render_sink &sink, play_error *error);

// play into memory; for tests.
bool render_to_buffer(const score &s, const audio_buffer *input, const play_options &options,
                      audio_buffer *out, play_error *error);

} // namespace render
