// Shared pieces of the robustness tests: the plug-in loaded once through the stand-in host, a
// fixture that checks the host's memory after every test, the run's random seed, and a running
// instance with its buffers.
#pragma once

#include "ball_range.h"
#include "plugin_fixture.h"
#include "standin.h"
#include "test_seed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace robustness {

using record = bounce_state;
using ::bounce_class;
using ::rec;

// A positive number from the environment, for run lengths.
inline double env_number(const char *name, double fallback) {
    const char *s = std::getenv(name);
    const double v = s ? std::strtod(s, nullptr) : 0.0;
    return v > 0 ? v : fallback;
}

using Robust = plugin_test;

// The ordinary value of each inlet of an n-voice instance, as a float or a signal.
inline double ordinary_input(int n, int inlet) {
    if (inlet == 0) return -1.0;
    if (inlet == 1) return 1.0;
    if (inlet < n + 2) return 200.0 + 50.0 * (inlet - 2);
    return 0.4;
}

// An instance with DSP running: counts per signal inlet, and helpers for blocks.
struct running {
    t_object *x = nullptr;
    int n = 0, inlets = 0, vs = 0;
    std::vector<short> counts;

    running() = default;
    running(t_object *obj, std::vector<short> c, int vector_size)
        : x(obj), vs(vector_size), counts(std::move(c)) {
        n = static_cast<int>(rec(x)->voice_count);
        inlets = standin::signal_inlets(x);
        if (counts.empty()) counts.assign(inlets, 0);
        started = standin::start_dsp(x, counts, vs);
    }
    bool started = false;

    bool connected(int k) const { return counts[k] != 0; }
    double *in(int k) const { return standin::input_buffer(x, k); }
    const double *out(int v) const { return standin::output_buffer(x, v); }
    void fill(int k, double v, int frames) const {
        double *b = in(k);
        for (int f = 0; f < frames; ++f)
            b[f] = v;
    }
    void fill_ordinary(int frames) const {
        for (int k = 0; k < inlets; ++k)
            fill(k, ordinary_input(n, k), frames);
    }
    // Index of the first non-finite output sample of the last block from frame `from` on
    // (voice-major), or -1.
    long first_bad_output(int frames, int from = 0) const {
        for (int v = 0; v < n; ++v)
            for (int f = from; f < frames; ++f)
                if (!std::isfinite(out(v)[f])) return static_cast<long>(v) * frames + f;
        return -1;
    }
    // Empty when every ball is where the last block's range allows.
    std::string balls_outside_range(int frames) const {
        double lo, hi;
        last_frame_range(rec(x), in(0), in(1), frames, &lo, &hi);
        return balls_outside(rec(x), lo, hi);
    }
};

} // namespace robustness
