// The DC blocker: its decay, and a state that never keeps a bad value.
#include "dc_blocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Steps the DC filter one sample at a time over a state the caller owns, the previous input and
// the previous output. The tests compare exact doubles, first the returned samples and then the
// state left behind.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(DcBlocker, DecaysAConstant) {
    double prev_in = 0.0, prev_out = 0.0, expected = 0.25;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(bounce_dcblock(0.25, &prev_in, &prev_out, 0.998), expected) << "sample " << i;
        expected = expected * 0.998;
    }
}

TEST(DcBlocker, StateNeverKeepsABadValue) {
    struct Case {
        const char *name;
        double input, prev_in, prev_out;
        double state_in, state_out;
    } cases[] = {
        {"NaN input", nan, 0.5, 0.5, 0.0, 0.0},
        {"infinite input", inf, 0.5, 0.5, 0.0, 0.0},
        {"overflow", 1e308, -1e308, 0.0, 0.0, 0.0},
        {"NaN state", 0.5, nan, 0.5, 0.0, 0.0},
        {"subnormal output flushed", 0.5, 0.5, 1e-310, 0.5, 0.0},
        {"subnormal input passes into the state", 1e-310, 0.0, 0.0, 1e-310, 0.0},
        {"zero stays zero", 0.5, 0.5, 0.0, 0.5, 0.0},
        {"ordinary", 0.5, 0.25, 0.125, 0.5, 0.998 * 0.125 + 0.25},
    };
    // A step forms 0.998 * prev_out + (input - prev_in). In the overflow case 1e308 + 1e308 is
    // infinite, so both state values restart at 0, while a subnormal output clears prev_out alone
    // and the input is still stored.
    for (const Case &c : cases) {
        double prev_in = c.prev_in, prev_out = c.prev_out;
        bounce_dcblock(c.input, &prev_in, &prev_out, 0.998);
        EXPECT_EQ(prev_in, c.state_in) << c.name;
        EXPECT_EQ(prev_out, c.state_out) << c.name;
    }
}

TEST(DcBlocker, DecayEndsAtZeroNotSubnormal) {
    double prev_in = 0.0, prev_out = 0.0, out = 0.0;
    // Sixty seconds at 44.1 kHz.
    for (int i = 0; i < 60 * 44100; ++i)
        out = bounce_dcblock(0.9, &prev_in, &prev_out, 0.998);
    // A subnormal of 200 smallest steps times 0.998 is 199.6, which rounds back to 200, so without
    // the flush the tail would stick above zero.
    EXPECT_EQ(prev_out, 0.0);
    EXPECT_EQ(out, 0.0);
}

} // namespace
