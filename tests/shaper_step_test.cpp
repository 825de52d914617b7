// The shaper voice step: motion, turns, neighbour rules, clamp, and the waveshaper's values and
// table bounds.
#include "shaper_step.h"
#include "step_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Runs single voice steps and direct do_shaping calls on fresh engine instances and compares the
// results with stored numbers. The first two tests hand tables of cases to the fixture's runners,
// with the step function as template argument, and check motion and redirects. The later tests
// mostly call the waveshaper directly, because it reads only a ball position, an amount and two
// bounds. The table-bounds tests also swap the instance's sine tables for guarded copies, so that
// a bad index shows up in the output.
constexpr auto shaper = bounce_shaper_voicecalc;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(ShaperStep, MotionTurnsAndClamp) {
    const step_case cases[] = {
        {"rise ends exactly on hi: a turn", 0.5, 1, -1, 1, 2, 0.125, 1.0, -1, 1.0},
        {"fall ends exactly on lo: a turn", -0.5, -1, -1, 1, 2, 0.125, -1.0, 1, -1.0},
        {"rise folds back", 0.97, 1, -1, 1, 2, 0.01, 0.99, -1, 0.99},
        {"steep rise folds back a third", 0.99, 1, -1, 1, 4, 0.005, 0.99, -1, 0.99},
        {"slow fall folds back", -0.99, -1, -1, 1, 4, 0.005, -0.9899999999999998, 1,
         -0.9899999999999998},
        {"ceiling came down: clamp", 0.9, -1, -1, 0.5, 2, 0.01, 0.5, -1, 0.5},
        {"below lo: clamp", -2.0, 1, -1, 1, 2, 0.01, -1.0, 1, -1.0},
        {"direction other than +1 falls", 0.0, 0, -1, 1, 2, 0.01, -0.04, 0, -0.04},
        {"NaN ball lands on lo", nan, 1, -1, 1, 2, 0.01, -1.0, 1, -1.0},
    };
    run_step_cases<shaper>(cases, std::size(cases));
}

// The first and last rows differ in their input only by the voice count, 3 against 2, and expect 1
// against -1, so they pin down that the upward redirect depends on how many voices run.
TEST(ShaperStep, NeighbourRules) {
    const neighbour_case cases[] = {
        {"voice 0 turns up: voice 1 sent up", 3, 0, 0.97, 1, -1, 0.99, 0, 1, nan},
        {"second-highest never redirects the top", 3, 1, 0.97, 1, -1, 0.99, 1, -1, nan},
        {"voice 1 turns down: voice 0 sent down", 3, 1, -0.97, -1, -0.99, 1, -1, -1, nan},
        {"voice 0 turns down: no neighbour", 3, 0, -0.97, -1, -1, 1, 0, -1, nan},
        {"two voices: no upper redirect", 2, 0, 0.97, 1, -1, 0.99, 0, -1, nan},
    };
    run_neighbour_cases<shaper>(cases, std::size(cases));
}

// The waveshaper on a ball already in place, range -1..1.
double shaped(double ball, double amount, double lo = -1.0, double hi = 1.0) {
    engine_instance e;
    // The position goes in twice, as stored state and as the ball argument below, and the two must
    // agree for the result to mean anything.
    e.x.ball_loc[0] = ball;
    e.x.shape[0] = amount;
    return do_shaping(&e.x, 0, ball, lo, hi);
}

// A positive amount bends along a sine and a negative one along a sinh. Amount 1 at 0.5 gives
// about sin(pi/4) = 0.7071, and amount -1 gives about sinh(pi/4) / sinh(pi/2) = 0.3775. The last
// digits come from the table lookup, so a change to the tables changes these values. Shaping
// starts at exactly 0.1; the next double below it leaves the ball as it is.
TEST(ShaperStep, ShapingValues) {
    struct Case {
        double amount, at_half;
    } cases[] = {
        {1.0, 0.7071067291391429},
        {-1.0, 0.37746988214116745},
        {0.5, 0.5411530684841911},
        {-0.5, 0.46381116110424636},
        {0.1, 0.5015204239609322},
        {0.10000000149011612, 0.5015204239609322},
        {0.09999999999999999, 0.5},
        {kUnshaped, 0.5},
        {nan, 0.5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shaped(0.5, c.amount), c.at_half) << "amount " << c.amount;
        // The curve is odd around the midpoint 0, so the mirrored ball must give the exact
        // negative.
        EXPECT_EQ(shaped(-0.5, c.amount), -c.at_half) << "amount " << c.amount;
    }
}

TEST(ShaperStep, ShapingKeepsMidpointAndBounds) {
    EXPECT_EQ(shaped(0.0, 1.0), 0.0);
    // A ball of -0 on the midpoint 0 gives the phase -0; the output is +0 in every bit.
    for (double amount : {1.0, -0.5}) {
        const double out = shaped(-0.0, amount);
        EXPECT_EQ(out, 0.0);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(out)) << "amount " << amount;
    }
    EXPECT_EQ(shaped(-1.0, 0.5), -1.0);
    EXPECT_EQ(shaped(1.0, -0.5), 1.0);
}

TEST(ShaperStep, OutputIsShapedButTheBallIsNot) {
    engine_instance e;
    // The ball moves 0.46 + 2 * 2 * 0.01 = 0.5 and is stored unshaped; feeding the shaped 0.7071
    // back would distort the next step.
    const step_result r = run_step<shaper>(e, 0, 0.46, 1, -1, 1, 2, 0.01, 1.0);
    EXPECT_EQ(r.ball, 0.5);
    EXPECT_EQ(r.output, 0.7071067291391429);
}

// Table reads never leave the tables. The instance's tables are replaced by copies framed with
// NaN, so any read outside them shows as a NaN output.
struct framed_tables {
    static constexpr int kGuard = 4096;
    bounce_state &x;
    double *own_sin, *own_sinh;
    std::vector<double> sin_frame, sinh_frame;
    // Both frames start as all NaN, since sinh_frame copies sin_frame before the body fills in the
    // real entries. The guards reach 4096 entries to each side.
    explicit framed_tables(engine_instance &e)
        : x(e.x), own_sin(e.x.sin), own_sinh(e.x.sinh), sin_frame(kTableSize + 2 * kGuard, nan),
          sinh_frame(sin_frame) {
        std::copy(own_sin, own_sin + kTableSize, sin_frame.begin() + kGuard);
        std::copy(own_sinh, own_sinh + kTableSize, sinh_frame.begin() + kGuard);
        x.sin = sin_frame.data() + kGuard;
        x.sinh = sinh_frame.data() + kGuard;
    }
    // Gives the instance its own table pointers back. A frame must be declared after its
    // engine_instance, so that it is destroyed first.
    ~framed_tables() {
        x.sin = own_sin;
        x.sinh = own_sinh;
    }
};

TEST(ShaperStep, TableReadsStayInsideForEveryPhase) {
    // Far from zero the spacing of doubles eats into the range. Near 1e12 they lie about 0.00012
    // apart, so 0.0044 spans some 36 steps; near 1e15 the spacing is 0.125, so adding 0.0044
    // changes nothing and lo equals hi.
    struct Case {
        const char *name;
        double lo, hi, ball;
    } cases[] = {
        {"ball on hi", -1, 1, 1},
        {"ball on lo", -1, 1, -1},
        {"ball a rounding step past hi", -1, 1, std::nextafter(1.0, 2.0)},
        {"far bounds, narrow range, ball on hi", 5e9, 5e9 + 0.003, 5e9 + 0.003},
        {"far bounds, narrow range, ball on lo", 5e9, 5e9 + 0.003, 5e9},
        {"very far bounds", 1e12, 1e12 + 0.0044, 1e12 + 0.0044},
        {"negative far bounds", -1e15, -1e15 + 0.0044, -1e15},
    };
    for (const Case &c : cases) {
        for (double amount : {1.0, -1.0, 0.5, -0.25, 0.1}) {
            engine_instance e;
            framed_tables frame(e);
            // The reference value comes from a separate instance with ordinary tables, so equality
            // below shows that the framing itself changes nothing.
            const double out = shaped(c.ball, amount, c.lo, c.hi);
            e.x.ball_loc[0] = c.ball;
            e.x.shape[0] = amount;
            const double framed_out = do_shaping(&e.x, 0, c.ball, c.lo, c.hi);
            EXPECT_TRUE(std::isfinite(framed_out)) << c.name << ", amount " << amount;
            EXPECT_EQ(framed_out, out) << c.name << ", amount " << amount;
            EXPECT_LE(std::fabs(framed_out - c.ball),
                      std::fabs(c.hi - c.lo) + 1e-6 * std::fabs(c.lo))
                << c.name << ", amount " << amount;
        }
    }
}

TEST(ShaperStep, NonFinitePhasePassesTheBallThrough) {
    struct Case {
        const char *name;
        double lo, hi, ball;
    } cases[] = {
        {"empty range", 0.5, 0.5, 0.5},
        {"NaN lower bound", nan, 1, 0.2},
        {"infinite upper bound", -1, INFINITY, 0.2},
        {"NaN ball", -1, 1, nan},
    };
    for (const Case &c : cases) {
        engine_instance e;
        framed_tables frame(e);
        e.x.ball_loc[0] = c.ball;
        e.x.shape[0] = 1.0;
        const double out = do_shaping(&e.x, 0, c.ball, c.lo, c.hi);
        // NaN is unequal to itself, so the NaN ball needs isnan where the other rows compare
        // directly.
        if (std::isnan(c.ball)) {
            EXPECT_TRUE(std::isnan(out)) << c.name;
        } else {
            EXPECT_EQ(out, c.ball) << c.name;
        }
    }
}

} // namespace
