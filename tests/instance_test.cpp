// Creation and release: presets, clamps, the initial layout, the tables, failing allocations.
#include "engine_fixture.h"
#include "lookup_tables.h"

#include <cmath>
#include <cstring>

namespace {

// Checks what an instance holds right after creation, and that release gives it all back. Most
// tests build an engine_instance, whose constructor clamps the arguments and creates the state and
// whose destructor releases it and checks the heap. The allocation test handles the state and heap
// itself, because it must choose the failing allocation before creation runs. Values are compared
// exactly, since the same doubles feed the audio path.
TEST(Instance, TableEndsAndFirstEntry) {
    engine_instance e;
    ASSERT_TRUE(e.created);
    EXPECT_EQ(e.x.sin[0], 0.0);
    EXPECT_EQ(e.x.sinh[0], 0.0);
    EXPECT_EQ(e.x.sin[1], 0.0007673650086148258);
    EXPECT_EQ(e.x.sinh[1], 0.0007673651592355905);
    EXPECT_EQ(e.x.sin[2047], 1.0);
    EXPECT_EQ(e.x.sinh[2047], 2.3012989023072947);
}

// The table data must be what the math library of Linux x86-64 returns for every argument; other
// platforms hold the same data, so their shaping is the same.
#if defined(__linux__) && defined(__x86_64__)
bool same_bits(double a, double b) {
    // Compares representations, so 0.0 and -0.0 count as different, which == would let pass.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(Instance, TableDataMatchesLinuxMathLibrary) {
    for (int i = 0; i < kTableSize; ++i) {
        // The order of operations is part of the expected value, because regrouping can change the
        // last bit of the argument. Entry 2047 lands on pi / 2, where sin is 1.
        const double arg = ((i * 3.141592653589793) * 0.5) / 2047.0;
        ASSERT_TRUE(same_bits(bounce_sin_values[i], std::sin(arg))) << "sin entry " << i;
        ASSERT_TRUE(same_bits(bounce_sinh_values[i], std::sinh(arg))) << "sinh entry " << i;
    }
}
#endif

TEST(Instance, EachInstanceOwnsACopyOfTheTables) {
    engine_instance a, b;
    // Separate pointers matter because each instance frees its own tables on release; a shared
    // table would be freed twice.
    EXPECT_NE(a.x.sin, b.x.sin);
    EXPECT_EQ(std::memcmp(a.x.sin, bounce_sin_values, sizeof bounce_sin_values), 0);
    EXPECT_EQ(std::memcmp(a.x.sinh, bounce_sinh_values, sizeof bounce_sinh_values), 0);
}

TEST(Instance, InitialLayoutOfTenVoices) {
    // Voice v starts at about -1 + 0.0044 * (v + 1), so voice 2 is near -0.9868. The trailing
    // digits are accumulated rounding and must stay, since the comparison is exact.
    const double expected[10] = {-0.9956,
                                 -0.9912000000000001,
                                 -0.9868000000000001,
                                 -0.9824000000000002,
                                 -0.9780000000000002,
                                 -0.9736000000000002,
                                 -0.9692000000000003,
                                 -0.9648000000000003,
                                 -0.9604000000000004,
                                 -0.9560000000000004};
    // The layout does not depend on the creation bounds: with 0..1 the balls start below it.
    for (double lo : {-1.0, 0.0}) {
        engine_instance e({10, lo, lo + 1.0, 0});
        for (int v = 0; v < 10; ++v) {
            EXPECT_EQ(e.x.ball_loc[v], expected[v]) << "voice " << v;
            EXPECT_EQ(e.x.direction[v], v % 2 == 0 ? 1 : -1) << "voice " << v;
        }
    }
}

TEST(Instance, DefaultsAfterCreation) {
    engine_instance e({4, {}, {}, {}}, 48000.0f);
    EXPECT_EQ(e.x.fmax, 7500.0);
    EXPECT_EQ(e.x.bound_lo, -1.0);
    EXPECT_EQ(e.x.bound_hi, 1.0);
    EXPECT_EQ(e.x.mode, 0);
    EXPECT_EQ(e.x.srate, 48000.0);
    // slx4 is four sample periods, derived from the rate, so it has to change whenever srate does.
    EXPECT_EQ(e.x.slx4, 4.0 / 48000.0);
    EXPECT_EQ(e.x.fm_on, 0);
    for (int v = 0; v < 4; ++v) {
        // This is 0.1 in single precision widened to double; a plain 0.1 would not compare equal.
        EXPECT_EQ(e.x.shape[v], 0.10000000149011612);
        EXPECT_EQ(e.x.grad[v], 2.0);
        EXPECT_EQ(e.x.hzFloat[v], 100.0);
        EXPECT_EQ(e.x.dcblock_on[v], 0);
        EXPECT_EQ(e.x.dc_prev_in[v], 0.0);
        EXPECT_EQ(e.x.dc_prev_out[v], 0.0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e.x.fm[v][i], 0.0);
    }
}

TEST(Instance, SampleRateIsWidenedFromSinglePrecision) {
    // 44100.7 has no exact float, so a rate that bypassed single precision would differ here from
    // the widened value.
    engine_instance e({}, 44100.7f);
    EXPECT_EQ(e.x.srate, static_cast<double>(44100.7f));
}

// A rate that is not a positive finite number is no rate: creation takes 44100, a later change
// keeps the rate there was.
TEST(Instance, UnusableSampleRatesAreIgnored) {
    const double unusable[] = {0.0, -0.0, -44100.0, std::nan(""), INFINITY, -INFINITY};
    for (double rate : unusable) {
        engine_instance e({}, static_cast<float>(rate));
        EXPECT_EQ(e.x.srate, 44100.0) << rate;
        EXPECT_EQ(e.x.slx4, 4.0 / 44100.0) << rate;
        // Moving to 48000 first tells a kept rate from a fallback: had the bad value reset the
        // rate, 44100 would show up below. slx4 is checked too, so the pair can't drift apart.
        bounce_set_srate(&e.x, 48000.0);
        bounce_set_srate(&e.x, rate);
        EXPECT_EQ(e.x.srate, 48000.0) << rate;
        EXPECT_EQ(e.x.slx4, 4.0 / 48000.0) << rate;
    }
    // Close to the largest float but still finite, so it is accepted: creation sets no upper limit
    // on the rate.
    engine_instance huge({}, 3e38f);
    EXPECT_EQ(huge.x.srate, static_cast<double>(3e38f));
}

TEST(Instance, CreationValuesAreClampedOrStoredAsGiven) {
    struct Case {
        const char *name;
        bounce_creation_args args;
        t_int voices, mode;
        double lo, hi;
    } cases[] = {
        {"nothing given", {}, 1, 0, -1.0, 1.0},
        {"voice count 0", {0, {}, {}, {}}, 1, 0, -1.0, 1.0},
        {"negative voice count", {-7, {}, {}, {}}, 1, 0, -1.0, 1.0},
        {"voice count 11", {11, {}, {}, {}}, 10, 0, -1.0, 1.0},
        {"voice count 1000", {1000, {}, {}, {}}, 10, 0, -1.0, 1.0},
        {"mode -3", {2, {}, {}, -3}, 2, 0, -1.0, 1.0},
        {"mode 5", {2, {}, {}, 5}, 2, 1, -1.0, 1.0},
        {"mode 1", {2, {}, {}, 1}, 2, 1, -1.0, 1.0},
        {"inverted bounds stay", {3, 0.5, 0.2, 0}, 3, 0, 0.5, 0.2},
    };
    // The fixture passes the arguments through bounce_clamp_creation, so this covers clamping and
    // creation together. Voice counts end up in 1..10 and modes in 0..1, while bounds are stored
    // without being ordered.
    for (const Case &c : cases) {
        engine_instance e(c.args);
        ASSERT_TRUE(e.created) << c.name;
        EXPECT_EQ(e.x.voice_count, c.voices) << c.name;
        EXPECT_EQ(e.x.mode, c.mode) << c.name;
        EXPECT_EQ(e.x.bound_lo, c.lo) << c.name;
        EXPECT_EQ(e.x.bound_hi, c.hi) << c.name;
    }
}

// Every allocation of creation may fail: creation then reports failure and leaves nothing
// allocated, whichever allocation it was.
TEST(Instance, EveryFailedAllocationIsCleanedUp) {
    // A first run without failures counts the allocations, then one run per index refuses just
    // that one. Ten voices make 29 allocations, so k goes from 0 to 28.
    for (int voices : {1, 3, 10}) {
        checked_heap probe;
        {
            bounce_state x{};
            ASSERT_TRUE(bounce_create(&x, bounce_clamp_creation({voices, {}, {}, {}}), 44100.0f,
                                      probe.allocator()));
            bounce_release(&x, probe.allocator());
        }
        // Releasing does not touch this counter, so it still holds the number creation made. A new
        // allocation in creation changes the total expected below.
        const int total = probe.allocations;
        EXPECT_EQ(total, 19 + voices);
        for (int k = 0; k < total; ++k) {
            checked_heap heap;
            heap.fail_at = k;
            // The state starts zeroed, and creation must leave it fit for release even when it
            // fails.
            bounce_state x{};
            EXPECT_FALSE(bounce_create(&x, bounce_clamp_creation({voices, {}, {}, {}}), 44100.0f,
                                       heap.allocator()))
                << voices << " voices, allocation " << k;
            EXPECT_TRUE(heap.live.empty()) << voices << " voices, allocation " << k;
            EXPECT_EQ(heap.mismatches, 0);
            // Nothing is left to free twice.
            bounce_release(&x, heap.allocator());
            // The heap counts a mismatch for any block it doesn't hold, a null pointer included,
            // so release after a failed creation must not hand back freed or never allocated
            // pointers.
            EXPECT_EQ(heap.mismatches, 0);
        }
    }
}

} // namespace
