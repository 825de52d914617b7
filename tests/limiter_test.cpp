// The gradient limiter: its limits, and the division-free decisions against the divisions.
#include "limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The cases trace two limits: the upper is width / (4t), the lower is upper / (upper - 1). Width 2
// at t = 100/44100 gives 220.5 and 220.5 / 219.5, about 1.0046. Width 0.01 at t = 0.1 gives 0.025,
// which is raised to 2; the lower limit is then 2 / (2 - 1) = 2 as well, so every gradient comes
// out as 2.
TEST(Limiter, HoldsTheGradientBetweenItsLimits) {
    struct Case {
        const char *name;
        double a, width, t, expected;
    } cases[] = {
        {"upper limit 2 / (4 * 100 / 44100)", 1000.0, 2.0, 100.0 / 44100.0, 220.5},
        {"inside both limits", 3.0, 2.0, 100.0 / 44100.0, 3.0},
        {"below the lower limit", 1.0, 2.0, 100.0 / 44100.0, 220.5 / 219.5},
        {"upper limit below 2 forces 2", 1000.0, 0.01, 0.1, 2.0},
        {"upper limit below 2 forces 2 from below", 1.2, 0.01, 0.1, 2.0},
        {"NaN gradient falls to the lower limit", nan, 2.0, 100.0 / 44100.0, 220.5 / 219.5},
        {"NaN width: limits of 2", 3.0, nan, 0.01, 2.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bounce_alimit(c.a, c.width, c.t), c.expected) << c.name;
        // A new, forgotten memo for each case, so no answer can rest on what an earlier case left
        // behind.
        bounce_voice_memo memo;
        forget_all(memo);
        EXPECT_EQ(bounce_alimit_remembered(memo, c.a, c.width, c.t), c.expected) << c.name;
    }
}

// The limiter's division-free decisions agree with the divisions, above all right at the edges
// they decide: widths a few ulps either side of a * t * 4, K * t * 4 and 2 * t * 4.
TEST(Limiter, RememberedLimiterAgreesWithTheDivisions) {
    // A gradient of 1 makes k below infinite, and a NaN one makes two of the edges NaN, so such
    // widths are tried too.
    const double gradients[] = {1.0,
                                1.0005,
                                1.0009,
                                std::nextafter(1.0009, 2.0),
                                1.001001001001001,
                                1.2,
                                1.5,
                                std::nextafter(2.0, 0.0),
                                2.0,
                                2.5,
                                4.0,
                                220.5,
                                1000.0,
                                nan};
    const double rates[] = {1e-9, 0.001 / 44100, 100.0 / 44100, 0.01, 0.1, 0.25, 3.0};
    for (double a : gradients) {
        // One memo serves all rates and widths of a gradient, so a remembered value that outlives
        // its inputs shows up as a mismatch.
        bounce_voice_memo memo;
        forget_all(memo);
        for (double t : rates) {
            const double q = t * 4.0;
            const double k = a / (a - 1.0);
            // At width a * q the upper limit equals a; at k * q the lower one does: a = 1.5 gives
            // k = 3, and 3 / (3 - 1) = 1.5. At 2 * q the upper limit reaches its least value, 2.
            for (double edge : {a * q, k * q, 2.0 * q, 1.0}) {
                double width = edge;
                for (int step = 0; step < 40; ++step)
                    width = std::nextafter(width, 0.0);
                // Starts 40 ulps below the edge, lands on it at step 40 and ends 39 above; an
                // infinite edge stays infinite from there.
                for (int step = 0; step < 80; ++step) {
                    const double plain = bounce_alimit(a, width, t);
                    const double fast = bounce_alimit_remembered(memo, a, width, t);
                    // Compares bits, so identical NaNs would agree while zeros of opposite sign
                    // would not.
                    ASSERT_TRUE(std::memcmp(&plain, &fast, sizeof plain) == 0)
                        << "a " << a << ", width " << width << ", t " << t;
                    width = std::nextafter(width, INFINITY);
                }
                // Relative offsets near 1e-6, far outside the 40 ulps walked above.
                for (double scale : {1.0000005, 1.000001, 1.000002, 0.999999, 0.9999995}) {
                    const double plain = bounce_alimit(a, edge * scale, t);
                    const double fast = bounce_alimit_remembered(memo, a, edge * scale, t);
                    ASSERT_TRUE(std::memcmp(&plain, &fast, sizeof plain) == 0)
                        << "a " << a << ", width " << edge * scale << ", t " << t;
                }
            }
        }
    }
}

// The plain limiter forms its threshold as k (4t) margin, the kernels as (4k) t margin: the same
// bits, down to products in the subnormal range, as the fast loop's rare test relies on.
TEST(Limiter, ThresholdIsTheSameInBothFactorings) {
    // Multiplying by 4 is exact for each k and t here, subnormals included, since nothing
    // overflows. Both factorings therefore round the same exact product: k = 3 with t = tiny gives
    // 12 * tiny either way.
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double ks[] = {1.0, 1.0009 / 0.0009, 2.0, 3.0, 1000.0, 1e300};
    const double ts[] = {tiny, 3 * tiny, 1e-310, 1e-300, 0.001 / 44100, 100.0 / 44100, 0.3};
    const double margins[] = {kLimiterMargin, 1.0 + 0x1p-50};
    for (double k : ks) {
        for (double t : ts) {
            for (double m : margins) {
                const double plain = limiter_threshold<lane_double>(k, t * 4.0, m);
                const double kernel = limiter_threshold<lane_double>(k * 4.0, t, m);
                EXPECT_TRUE(std::memcmp(&plain, &kernel, sizeof plain) == 0)
                    << "k " << k << ", t " << t << ", margin " << m;
            }
        }
    }
}

} // namespace
