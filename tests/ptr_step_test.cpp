// The PTR voice step: raw triangle, the early turn, the transition polynomial, neighbour rules
// and the clamp that never touches the output.
#include "double_bits.h"
#include "ptr_step.h"
#include "step_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr auto ptr = bounce_ptr_voicecalc;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PtrStep, MotionTurnsAndOutputs) {
    const step_case cases[] = {
        {"just short of the turn threshold", 0.25, 1, -1, 1, 2, 0.125, 0.75, 1, 0.75},
        {"corner at the window's start", 0.75, 1, -1, 1, 2, 0.125, 0.75, -1, 0.75},
        {"falling, just short of the threshold", -0.25, -1, -1, 1, 2, 0.125, -0.75, -1, -0.75},
        {"turn at hi", 0.97, 1, -1, 1, 2, 0.01, 0.99, -1, 0.9875000000000007},
        {"turn at lo", -0.97, -1, -1, 1, 2, 0.01, -0.99, 1, -0.9875000000000007},
        {"early turn, ball clamped onto hi", 0.95, 1, -1, 1, 2, 0.01, 1.0, -1, 0.9875000000000007},
        {"steep rise turns", 0.97, 1, -1, 1, 4, 0.005, 0.9966666666666667, -1, 0.995000000000001},
        {"ceiling came down: output unclamped", 0.9, -1, -1, 0.5, 2, 0.01, 0.5, -1, 0.86},
        {"below lo: output unclamped", -2.0, 1, -1, 1, 2, 0.01, -1.0, 1, -1.96},
        // A bound already past the ball: no corner in the window, so no polynomial far from it.
        {"falling below lo turns: output is the ball", -1.19, -1, -1, 1, 2, 0.01, -0.77, 1, -0.77},
        {"rising above hi turns: output is the ball", 1.5, 1, -1, 1, 2, 0.01,
         (((2.0 + 2.0) * 0.01 + 1.5) - 1.0) * -1.0 + 1.0, -1,
         (((2.0 + 2.0) * 0.01 + 1.5) - 1.0) * -1.0 + 1.0},
        {"steep fold beyond the range: output is the clamped ball", -1.3, -1, -1, 1, 1000, 0.001,
         1.0, -1, 1.0},
    };
    run_step_cases<ptr>(cases, std::size(cases));
}

// Infinite slopes (a gradient of 1, or one the limiter let grow with an infinite width) make the
// corner and the fold ratios NaN. x86 makes such a NaN with its sign bit set, and every build
// must put out that NaN, bit for bit.
TEST(PtrStep, NaNMadeByAnInfiniteSlopeHasTheSameBitsOnEveryBuild) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr std::uint64_t kMadeNaN = 0xfff8000000000000u;
    const struct {
        const char *name;
        double ball;
        t_int direction;
        double grad;
    } cases[] = {
        {"falling at -inf onto lo", 0.25, -1, 1.0},
        {"rising at inf onto hi", 0.25, 1, inf},
    };
    for (const auto &c : cases) {
        engine_instance e;
        const step_result r = run_step<ptr>(e, 0, c.ball, c.direction, -1.0, 1.0, c.grad, 0.01);
        EXPECT_EQ(double_bits(r.output), kMadeNaN) << c.name << ": " << r.output;
        EXPECT_TRUE(r.ball == -1.0 || r.ball == 1.0) << c.name << ": " << r.ball;
    }
}

// An early turn folds the ball past the bound; the frame itself is as before (ball clamped onto
// the bound), but the next step starts from the unclamped fold, so the corner keeps its place
// between frames. A neighbour that turns the ball round in between cancels the kept fold.
TEST(PtrStep, EarlyTurnKeepsItsFoldForTheNextStep) {
    struct two_step_case {
        const char *name;
        double ball;
        t_int direction;
        double expect_ball, expect_output;
    };
    const two_step_case cases[] = {
        // 1.01 - 0.04 = 0.97 in double, where a start on hi would give 0.96.
        {"falls on from the kept fold", 0.95, 1, 1.01 - 0.04, 1.01 - 0.04},
        {"rises on from the kept fold", -0.95, -1, -1.01 + 0.04, -1.01 + 0.04},
    };
    for (const two_step_case &c : cases) {
        engine_instance e;
        const step_result first = run_step<ptr>(e, 0, c.ball, c.direction, -1, 1, 2, 0.01);
        EXPECT_EQ(first.ball, c.direction == 1 ? 1.0 : -1.0) << c.name;
        EXPECT_EQ(first.direction, -c.direction) << c.name;
        EXPECT_EQ(first.output, c.direction * 0.9875000000000007) << c.name;
        const step_result second =
            run_step<ptr>(e, 0, e.x.ball_loc[0], e.x.direction[0], -1, 1, 2, 0.01);
        EXPECT_EQ(second.output, c.expect_output) << c.name;
        EXPECT_EQ(second.ball, c.expect_ball) << c.name;
        EXPECT_EQ(second.direction, -c.direction) << c.name;
        EXPECT_EQ(e.x.ptr_fold_dir[0], 0) << c.name << ": a kept fold is used once";
    }
}

// A neighbour that turns the ball round after its early turn cancels the kept fold: the next step
// starts from the clamped ball, exactly as a step from there with nothing kept.
TEST(PtrStep, RedirectedBallDropsItsKeptFold) {
    for (const double sign : {1.0, -1.0}) {
        engine_instance e({3, {}, {}, {}});
        const t_int up = sign > 0 ? 1 : -1;
        run_step<ptr>(e, 1, 0.95 * sign, up, -1, 1, 2, 0.01);
        ASSERT_NE(e.x.ptr_fold_dir[1], 0);
        e.x.direction[1] = up; // the neighbour's turn rule
        const step_result second =
            run_step<ptr>(e, 1, e.x.ball_loc[1], e.x.direction[1], -1, 1, 2, 0.01);
        engine_instance plain({3, {}, {}, {}});
        const step_result expected = run_step<ptr>(plain, 1, sign, up, -1, 1, 2, 0.01);
        EXPECT_EQ(second.output, expected.output) << sign;
        EXPECT_EQ(second.ball, expected.ball) << sign;
        EXPECT_EQ(second.direction, expected.direction) << sign;
        EXPECT_EQ(e.x.ptr_fold_dir[1], plain.x.ptr_fold_dir[1]) << sign;
    }
}

// Only a turn that puts out the polynomial and folds past its own bound keeps a fold.
TEST(PtrStep, OtherTurnsKeepNoFold) {
    const struct {
        const char *name;
        double ball;
        t_int direction;
        double grad, t;
    } cases[] = {
        {"fold lands inside the range", 0.97, 1, 2, 0.01},
        {"ball already beyond the bound", 1.5, 1, 2, 0.01},
        {"fold beyond the far bound", -1.3, -1, 1000, 0.001},
        {"no turn", 0.4, 1, 2, 0.01},
    };
    for (const auto &c : cases) {
        engine_instance e;
        run_step<ptr>(e, 0, c.ball, c.direction, -1, 1, c.grad, c.t);
        EXPECT_EQ(e.x.ptr_fold_dir[0], 0) << c.name;
    }
}

TEST(PtrStep, NeighbourRules) {
    const neighbour_case cases[] = {
        {"voice 0 turns up: voice 1 sent up", 3, 0, 0.97, 1, -1, 0.99, 0, 1, 0.9699999999999989},
        {"second-highest never redirects the top", 3, 1, 0.97, 1, -1, 1, 1, -1, nan},
        {"voice 1 turns down: voice 0 sent down", 3, 1, -0.97, -1, -0.99, 1, -1, -1,
         -0.9699999999999989},
    };
    run_neighbour_cases<ptr>(cases, std::size(cases));
}

TEST(PtrStep, ShapingAmountHasNoEffect) {
    for (double amount : {1.0, -1.0, 0.5}) {
        engine_instance e;
        const step_result r = run_step<ptr>(e, 0, 0.4, 1, -1, 1, 2, 0.01, amount);
        EXPECT_EQ(r.output, (2.0 + 2.0) * 0.01 + 0.4) << amount;
    }
}

// The polynomial is the one-frame mean of the ideal corner: at the window's ends it meets the
// straight path, and in between it equals the closed form.
TEST(PtrStep, CorrectionIsTheWindowMeanOfTheCorner) {
    const double a = 3.0, b = -1.5, t = 0.01, pmax = 1.0, pmin = -1.0;
    for (double s : {-0.01, -0.004, 0.0, 0.003, 0.01}) {
        const double p = pmax + a * s;
        const double mean = pmax + (b * (s + t) * (s + t) - a * (s - t) * (s - t)) / (4 * t);
        EXPECT_NEAR(ptr_correctmax(p, a, b, t, pmin, pmax), mean, 1e-12) << s;
        const double q = pmin + b * s;
        const double mean_lo = pmin + (a * (s + t) * (s + t) - b * (s - t) * (s - t)) / (4 * t);
        EXPECT_NEAR(ptr_correctmin(q, a, b, t, pmin, pmax), mean_lo, 1e-12) << s;
    }
}

} // namespace
