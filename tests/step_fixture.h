// Runs one voice step on a prepared instance: ball, direction and amount of the stepped voice.
#pragma once

#include "engine_fixture.h"
#include "voice_motion.h"

#include <cmath>

// The amount that passes the ball through unshaped.
constexpr double kUnshaped = 0.05000000074505806;

struct step_result {
    double ball;
    t_int direction;
    double output;
};

template <auto step>
step_result run_step(engine_instance &e, int v, double ball, t_int direction, double lo, double hi,
                     double grad, double t, double shape = kUnshaped) {
    e.x.ball_loc[v] = ball;
    e.x.direction[v] = direction;
    e.x.shape[v] = shape;
    bounce_motion m{};
    m.count = e.x.voice_count;
    for (int k = 0; k < e.n(); ++k) {
        m.ball[k] = e.x.ball_loc[k];
        m.direction[k] = e.x.direction[k];
        m.fold[k] = e.x.ptr_fold[k];
        m.fold_dir[k] = e.x.ptr_fold_dir[k];
    }
    const double output = step(&e.x, m, v, lo, hi, grad, t);
    for (int k = 0; k < e.n(); ++k) {
        e.x.ball_loc[k] = m.ball[k];
        e.x.direction[k] = m.direction[k];
        e.x.ptr_fold[k] = m.fold[k];
        e.x.ptr_fold_dir[k] = m.fold_dir[k];
    }
    return {e.x.ball_loc[v], e.x.direction[v], output};
}

// One table row of a single-voice step over lo -1, hi 1 unless given.
struct step_case {
    const char *name;
    double ball;
    t_int direction;
    double lo, hi, grad, t;
    double expect_ball;
    t_int expect_direction;
    double expect_output;
};

template <auto step> void run_step_cases(const step_case *cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const step_case &c = cases[i];
        engine_instance e;
        const step_result r = run_step<step>(e, 0, c.ball, c.direction, c.lo, c.hi, c.grad, c.t);
        EXPECT_EQ(r.ball, c.expect_ball) << c.name;
        EXPECT_EQ(r.direction, c.expect_direction) << c.name;
        EXPECT_EQ(r.output, c.expect_output) << c.name;
    }
}

// A neighbour rule: voice v of three turns; directions of the others are seeded with `seed`.
struct neighbour_case {
    const char *name;
    int voices, v;
    double ball;
    t_int direction;
    double lo, hi;
    t_int expect_below, expect_above; // directions of v-1 and v+1 after the step (0: none)
    double expect_output;             // NaN: not checked
};

template <auto step> void run_neighbour_cases(const neighbour_case *cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const neighbour_case &c = cases[i];
        engine_instance e({c.voices, {}, {}, {}});
        const t_int seed_below = 1, seed_above = -1;
        if (c.v > 0) e.x.direction[c.v - 1] = seed_below;
        if (c.v + 1 < c.voices) e.x.direction[c.v + 1] = seed_above;
        const step_result r = run_step<step>(e, c.v, c.ball, c.direction, c.lo, c.hi, 2.0, 0.01);
        if (c.v > 0) {
            EXPECT_EQ(e.x.direction[c.v - 1], c.expect_below) << c.name;
        }
        if (c.v + 1 < c.voices) {
            EXPECT_EQ(e.x.direction[c.v + 1], c.expect_above) << c.name;
        }
        if (!std::isnan(c.expect_output)) {
            EXPECT_EQ(r.output, c.expect_output) << c.name;
        }
    }
}
