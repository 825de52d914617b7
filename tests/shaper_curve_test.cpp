// The waveshaper's formulas give the same bits in the plain step's lane type and in the vector
// lanes of this build's kernels, where their lane operations differ (the sign copy, the minimum).
#include "lane_double.h"
#include "shaper_curve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include "lanes_sse2.h"
using vector_lanes = sse2;
#elif defined(__ARM_NEON)
#include "lanes_neon.h"
using vector_lanes = neon;
#elif defined(__wasm_simd128__)
#include "lanes_simd128.h"
using vector_lanes = simd128;
#else
#define BOUNCE_NO_VECTOR_LANES 1
#endif

namespace {

std::uint64_t bits(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

#if !defined(BOUNCE_NO_VECTOR_LANES)
// Every lane of a vector formula, applied to the same value in each lane.
template <class F> std::uint64_t each_lane(F f) {
    alignas(32) double out[vector_lanes::W];
    vector_lanes::store(out, f());
    for (int l = 1; l < vector_lanes::W; ++l)
        EXPECT_EQ(bits(out[l]), bits(out[0])) << "lane " << l;
    return bits(out[0]);
}
#endif

TEST(ShaperCurve, OutputTakesThePhasesSideInEveryLaneType) {
#if defined(BOUNCE_NO_VECTOR_LANES)
    GTEST_SKIP() << "no vector lanes in this build";
#else
    const double tiny = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char *name;
        double mid, half, shaped, ph;
    } cases[] = {
        {"above the midpoint", 0.25, 0.75, 0.5, 1000.0},
        {"below the midpoint", 0.25, 0.75, 0.5, -1000.0},
        {"a zero phase on a zero midpoint", 0.0, 1.0, 0.0, 0.0},
        {"a negative zero phase on a zero midpoint", 0.0, 1.0, 0.0, -0.0},
        {"a negative zero phase off the midpoint", -3.0, 1.0, 0.0, -0.0},
        {"a negative zero phase on a negative zero midpoint", -0.0, 1.0, 0.0, -0.0},
        {"a zero phase on a negative zero midpoint", -0.0, 1.0, 0.0, 0.0},
        {"the least phase below", 1e-300, 1e-300, 1e-10, -tiny},
        {"the full curve below, far off", -1e15, 0.0022, 1.0, -2047.0},
        {"a product that underflows", 0.0, tiny, 0.5, -5.0},
    };
    using V = vector_lanes;
    for (const Case &c : cases) {
        const std::uint64_t plain = bits(shaper_output<lane_double>(c.mid, c.half, c.shaped, c.ph));
        const std::uint64_t vector = each_lane([&] {
            return shaper_output<V>(V::set1(c.mid), V::set1(c.half), V::set1(c.shaped),
                                    V::set1(c.ph));
        });
        EXPECT_EQ(plain, vector) << c.name;
    }
#endif
}

// The reach holds a finite magnitude to the last entry alike; the vectors put a NaN there too
// (the plain step never passes one).
TEST(ShaperCurve, ReachHoldsThePhaseToTheTableInEveryLaneType) {
#if defined(BOUNCE_NO_VECTOR_LANES)
    GTEST_SKIP() << "no vector lanes in this build";
#else
    using V = vector_lanes;
    const double last = 2047.0;
    const double mags[] = {0.0,
                           1.5,
                           2046.9999999999998,
                           last,
                           2047.0000000000002,
                           1e300,
                           std::numeric_limits<double>::infinity()};
    for (const double mag : mags) {
        const std::uint64_t plain = bits(shaper_reach<lane_double>(mag, last));
        const std::uint64_t vector =
            each_lane([&] { return shaper_reach<V>(V::set1(mag), V::set1(last)); });
        EXPECT_EQ(plain, vector) << "magnitude " << mag;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(each_lane([&] { return shaper_reach<V>(V::set1(nan), V::set1(last)); }), bits(last));
#endif
}

} // namespace
