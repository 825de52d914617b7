// The progress line of a long render: frames done, the percentage and the speed as a multiple of
// real time, redrawn in place on standard error. Shown only when standard error is a terminal
// and the render has run for a second, so scripts and short renders see no more than before.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace render {

struct progress_meter {
    bool enabled = false;
    bool shown = false;
    int drawn_length = 0;
    std::int64_t total = 0;
    double rate = 0;
    std::int64_t next_check = 0; // the clock is read only every few thousand frames
    std::chrono::steady_clock::time_point start, last_drawn;
    std::FILE *out = nullptr;
};

bool stderr_is_terminal();

// `rate` is the sample rate that makes frames into seconds of sound.
void progress_start(progress_meter *m, bool enabled, std::int64_t total, double rate,
                    std::FILE *out = stderr);
void progress_update(progress_meter *m, std::int64_t done);
// Ends the line, when one was drawn, so that what follows starts on its own.
void progress_finish(progress_meter *m, std::int64_t done);

} // namespace render
