// The patches the benchmarks run, shared by engine_bench (wall time) and instruction_count
// (callgrind): an engine instance in one configuration; the floor, a plain bank of free-running
// triangle oscillators (phase step, fold at the bounds, store); and the motion floor, the chained
// balls alone (move, turn at a neighbour or a bound, redirect the neighbour, clamp, store).
#pragma once

#include "bounce_engine.h"

#include <vector>

constexpr long kBenchBlock = 64;
constexpr double kBenchRate = 44100.0;
constexpr double kRareTurnScale = 0.01; // frequency scale of the rare-turn variants

// Voice v runs at 110 * (v + 1) Hz times hz_scale, stored or as a slowly rising signal; the full
// matrix has every depth nonzero.
struct bench_instance {
    bounce_state x{};
    bounce_allocator heap = bounce_heap_allocator();
    std::vector<std::vector<double>> in, out;
    std::vector<double *> ins, outs;

    bench_instance(int voices, t_int mode, bool full_matrix, bool hz_signals,
                   double hz_scale = 1.0) {
        bounce_create(&x, bounce_clamp_creation({voices, {}, {}, mode}),
                      static_cast<float>(kBenchRate), heap);
        x.bound_lo_conn = x.bound_hi_conn = 0;
        in.assign(2 * voices + 2, std::vector<double>(kBenchBlock));
        out.assign(voices, std::vector<double>(kBenchBlock));
        for (int v = 0; v < voices; ++v) {
            x.hz_conn[v] = hz_signals;
            x.symm_conn[v] = 0;
            x.hzFloat[v] = 110.0 * (v + 1) * hz_scale;
            for (long f = 0; f < kBenchBlock; ++f)
                in[v + 2][f] = (110.0 * (v + 1) + f * 0.5) * hz_scale;
        }
        if (full_matrix) {
            for (int i = 0; i < voices; ++i)
                for (int v = 0; v < voices; ++v)
                    x.fm[i][v] = 0.01 * (i + 1);
            x.fm_on = 1;
        }
        for (auto &b : in)
            ins.push_back(b.data());
        for (auto &b : out)
            outs.push_back(b.data());
    }
    // The patches of the modulation table (engine_bench): 0 stored, 1 a frequency signal on
    // every voice, 2 a symmetry signal on every voice moving slowly, 3 the same held constant,
    // 4 signals on both bounds moving slowly, 5 the same held constant, 6 one matrix entry from
    // voice 1 to voice 5, 7 one from voice 5 to voice 1, 8 the full matrix.
    void modulate(int kind) {
        const int n = static_cast<int>(x.voice_count);
        for (int v = 0; v < n; ++v) {
            x.hz_conn[v] = kind == 1;
            x.symm_conn[v] = kind == 2 || kind == 3;
            for (long f = 0; f < kBenchBlock; ++f)
                in[n + 2 + v][f] = 0.3 + 0.04 * v + (kind == 2 ? 0.0005 * f : 0.0);
        }
        x.bound_lo_conn = x.bound_hi_conn = kind == 4 || kind == 5;
        for (long f = 0; f < kBenchBlock; ++f) {
            in[0][f] = -1.0 + (kind == 4 ? 0.0002 * f : 0.0);
            in[1][f] = 1.0 - (kind == 4 ? 0.0002 * f : 0.0);
        }
        if (kind == 6) x.fm[0][4] = 0.2;
        if (kind == 7) x.fm[4][0] = 0.2;
        if (kind == 8) {
            for (int i = 0; i < n; ++i)
                for (int v = 0; v < n; ++v)
                    x.fm[i][v] = 0.01 * (i + 1);
        }
        x.fm_on = kind >= 6;
    }
    ~bench_instance() { bounce_release(&x, heap); }
    bench_instance(const bench_instance &) = delete;
    bench_instance &operator=(const bench_instance &) = delete;
    void block() { bounce_render_block(&x, ins.data(), outs.data(), kBenchBlock); }
};

// n triangle oscillators over -1..1 at the same frequencies, one store per sample.
struct triangle_bank {
    int voices;
    std::vector<double> phase, step;
    std::vector<std::vector<double>> out;

    explicit triangle_bank(int n)
        : voices(n), phase(n), step(n), out(n, std::vector<double>(kBenchBlock)) {
        for (int v = 0; v < voices; ++v) {
            phase[v] = -0.9 + 0.01 * v;
            step[v] = 4.0 * 110.0 * (v + 1) / kBenchRate;
        }
    }
    void block() {
        for (long f = 0; f < kBenchBlock; ++f) {
            for (int v = 0; v < voices; ++v) {
                double p = phase[v] + step[v];
                if (p > 1.0) {
                    p = 2.0 - p;
                    step[v] = -step[v];
                } else if (p < -1.0) {
                    p = -2.0 - p;
                    step[v] = -step[v];
                }
                phase[v] = p;
                out[v][f] = p;
            }
        }
    }
};

// The engine's balls with nothing but their motion: the same initial layout, frequencies and
// neighbour rules, symmetric slopes (gradient 2) whose steps are fixed for the run, no limiter,
// cap, output shaping, corner polynomial or DC blocker. Each turn is a branch that depends on
// where the neighbours are, so the share of frames that turn sets much of the cost.
struct motion_bank {
    int voices;
    double ball[kMaxVoices + 1];
    int direction[kMaxVoices];
    double step[kMaxVoices];
    std::vector<std::vector<double>> out;

    motion_bank(int n, double hz_scale) : voices(n), out(n, std::vector<double>(kBenchBlock)) {
        for (int v = 0; v < voices; ++v) {
            ball[v] = -0.9956 + 0.0044 * v;
            direction[v] = v % 2 ? -1 : 1;
            step[v] = 4.0 * 110.0 * (v + 1) * hz_scale / kBenchRate;
        }
        ball[voices] = 1.0;
    }
    void block() {
        for (long f = 0; f < kBenchBlock; ++f) {
            double lo = -1.0;
            for (int v = 0; v < voices; ++v) {
                double hi = ball[v + 1] < 1.0 ? ball[v + 1] : 1.0;
                if (lo >= hi - 0.0044) hi = lo + 0.0044;
                double p = direction[v] == 1 ? ball[v] + step[v] : ball[v] - step[v];
                if (direction[v] == 1) {
                    if (p >= hi) {
                        p = hi + hi - p;
                        direction[v] = -1;
                        if (v < voices - 2) direction[v + 1] = 1;
                    }
                } else if (lo >= p) {
                    p = lo + lo - p;
                    direction[v] = 1;
                    if (v > 0) direction[v - 1] = -1;
                }
                if (p > hi) {
                    p = hi;
                    direction[v] = -1;
                } else if (p < lo) {
                    p = lo;
                    direction[v] = 1;
                }
                ball[v] = p;
                out[v][f] = p;
                lo = p > -1.0 ? p : -1.0;
            }
        }
    }
};
