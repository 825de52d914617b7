/*
 * Draws and redraws one status line while a render runs. progress_start sets up the meter,
 * progress_update takes the frames done so far and decides whether to draw, and progress_finish
 * closes the line. The state between calls is in the caller's progress_meter, where shown tells
 * whether a line stands unfinished on out.
 */
#include "progress.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace render {

namespace {

using clock = std::chrono::steady_clock;
constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kRedrawTime = std::chrono::milliseconds(250);
constexpr std::int64_t kFramesBetweenChecks = 8192;

void draw(progress_meter *m, std::int64_t done, clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - m->start).count();
    double percent = m->total > 0 ? 100.0 * static_cast<double>(done) / m->total : 100.0;
    // 44100 frames at rate 44100 in half a second give 2.0x.
    double speed = seconds > 0 ? static_cast<double>(done) / m->rate / seconds : 0;
    char line[160];
    int n = std::snprintf(
        line, sizeof line, "bounce-render: %lld of %lld frames (%.1f %%), %.1fx real time",
        static_cast<long long>(done), static_cast<long long>(m->total), percent, speed);
    // Spaces over what is left of a longer line before it (a terminal escape would show as text
    // in some Windows consoles).
    int pad = m->drawn_length > n ? m->drawn_length - n : 0;
    std::fprintf(m->out, "\r%s%*s", line, pad, "");
    std::fflush(m->out);
    m->drawn_length = n;
    m->shown = true;
    m->last_drawn = now;
}

} // namespace

bool stderr_is_terminal() {
#if defined(_WIN32)
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

void progress_start(progress_meter *m, bool enabled, std::int64_t total, double rate,
                    std::FILE *out) {
    *m = progress_meter{};
    // draw divides by the rate, so without one above 0 the meter stays off.
    m->enabled = enabled && rate > 0;
    m->total = total;
    m->rate = rate;
    m->next_check = kFramesBetweenChecks;
    m->start = clock::now();
    m->out = out;
}

void progress_update(progress_meter *m, std::int64_t done) {
    if (!m->enabled || done < m->next_check) return;
    m->next_check = done + kFramesBetweenChecks;
    clock::time_point now = clock::now();
    if (now - m->start < kQuietTime) return;
    // Until a line has been drawn, last_drawn holds no real time, so shown is tested first.
    if (m->shown && now - m->last_drawn < kRedrawTime) return;
    draw(m, done, now);
}

void progress_finish(progress_meter *m, std::int64_t done) {
    if (!m->shown) return;
    // Draws once more without the time limits, so that the line ends on the final count.
    draw(m, done, clock::now());
    std::fputc('\n', m->out);
    std::fflush(m->out);
    m->shown = false;
}

} // namespace render
