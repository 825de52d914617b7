// The exact step's two-lane tests decide as the scalar comparisons they stand for, on every build
// (SSE2 where it is at hand, scalar pairs elsewhere): NaNs, infinities, signed zeros and
// subnormals included, and through the differences and products the step compares.
#include "exact_pair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace {

const std::vector<double> &edge_values() {
    static const std::vector<double> values = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::infinity(),
        -1.0,
        -0.0,
        0.0,
        std::numeric_limits<double>::denorm_min(),
        0.0044,
        1.0,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(),
    };
    return values;
}

TEST(ExactPair, DecidesAsScalarComparisons) {
    const std::vector<double> &v = edge_values();
    int faults = 0;
    for (const double a : v)
        for (const double b : v)
            for (const double c : v)
                for (const double d : v) {
                    const exact_pair x = exact_pair::of(a, b), y = exact_pair::of(c, d);
                    const bool le = (x <= y).all(), lt = (x < y).all();
                    const bool both = ((x <= y) & (y < x)).all();
                    if (le != ((a <= c) && (b <= d)) || lt != ((a < c) && (b < d)) ||
                        both != ((a <= c) && (c < a) && (b <= d) && (d < b))) {
                        if (++faults <= 5)
                            std::printf("compare: a %g b %g c %g d %g\n", a, b, c, d);
                    }
                    // The step compares a threshold with differences and products of pairs.
                    for (const double e : v) {
                        const exact_pair t = exact_pair::both(e);
                        const bool diff = (t <= x - y).all(), prod = (t < x * y).all();
                        if (diff != ((e <= a - c) && (e <= b - d)) ||
                            prod != ((e < a * c) && (e < b * d))) {
                            if (++faults <= 5)
                                std::printf("arithmetic: a %g b %g c %g d %g e %g\n", a, b, c, d,
                                            e);
                        }
                    }
                }
    EXPECT_EQ(faults, 0);
}

} // namespace
