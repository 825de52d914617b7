// Denormals with flush-to-zero and denormals-are-zero clear, as a host may leave them: a ball that
// cannot move (at 3e38 Hz a frame's step vanishes) gives a constant that the DC blocker decays;
// after sixty seconds at 44.1 kHz no subnormal may be left in its state, the balls or the output.
// Perform also leaves the floating-point control state as it found it.
#include "plugin_harness.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define BOUNCE_HAVE_CONTROL_WORD 1
#elif defined(__aarch64__)
// FPCR is the control word there: the same tests, with its flush-to-zero and default-NaN bits.
#define BOUNCE_HAVE_CONTROL_WORD 1
#endif

namespace robustness {
namespace {

using standin::make_float;
using standin::make_long;

#if defined(BOUNCE_HAVE_CONTROL_WORD) && defined(__aarch64__)
unsigned control_word() {
    unsigned long r;
    __asm__ volatile("mrs %0, fpcr" : "=r"(r));
    return static_cast<unsigned>(r);
}
void set_control_word(unsigned r) {
    __asm__ volatile("msr fpcr, %0" : : "r"(static_cast<unsigned long>(r)));
}
constexpr unsigned kFlushToZero = 1u << 24;
constexpr unsigned kDenormalsAreZero = 1u << 25; // default NaN: AArch64 flushes inputs with FZ
constexpr unsigned kControlBits = ~0u;           // the status flags are in FPSR
#elif defined(BOUNCE_HAVE_CONTROL_WORD)
unsigned control_word() {
    return _mm_getcsr();
}
void set_control_word(unsigned r) {
    _mm_setcsr(r);
}
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x0040;
// The exception flags (bits 0-5) are sticky status, set by any inexact operation; everything
// above them is control.
constexpr unsigned kControlBits = ~0x3Fu;
#endif

TEST_F(Robust, DcBlockerDecayLeavesNoSubnormal) {
#ifdef BOUNCE_HAVE_CONTROL_WORD
    const unsigned saved = control_word();
    set_control_word(saved & ~(kFlushToZero | kDenormalsAreZero));
#endif
    const long frames_total = 60L * 44100L;
    constexpr int kVs = 64;
    for (t_int mode : {0, 1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        standin::reset();
        standin::capture_console(true);
        standin::set_sample_rate(3e38);
        t_object *x = standin::new_instance(
            bounce_class(), {make_long(2), make_float(-1), make_float(1), make_long(mode)});
        ASSERT_NE(x, nullptr);
        standin::send(x, 0, "dc", {make_long(1), make_long(1)});
        running r(x, {}, kVs);
        ASSERT_TRUE(r.started);
        const std::vector<double> start(rec(x)->ball_loc, rec(x)->ball_loc + r.n);

        long subnormal_outputs = 0, first_subnormal = -1;
        bool control_kept = true;
        for (long done = 0; done < frames_total; done += kVs) {
#ifdef BOUNCE_HAVE_CONTROL_WORD
            const unsigned before = control_word();
#endif
            ASSERT_TRUE(standin::perform(x, kVs));
#ifdef BOUNCE_HAVE_CONTROL_WORD
            control_kept = control_kept && ((control_word() ^ before) & kControlBits) == 0;
#endif
            for (int v = 0; v < r.n; ++v) {
                for (int f = 0; f < kVs; ++f) {
                    if (is_subnormal(r.out(v)[f]) && subnormal_outputs++ == 0)
                        first_subnormal = done + f;
                }
            }
        }
        const record *e = rec(x);
        for (int v = 0; v < r.n; ++v) {
            // The fixture holds: the ball never moved, and the blocker decayed all the way.
            EXPECT_EQ(e->ball_loc[v], start[v]) << "voice " << v + 1;
            EXPECT_EQ(e->dc_prev_out[v], 0.0) << "voice " << v + 1;
            EXPECT_FALSE(is_subnormal(e->dc_prev_in[v])) << "voice " << v + 1;
            EXPECT_FALSE(is_subnormal(e->dc_prev_out[v])) << "voice " << v + 1;
            EXPECT_FALSE(is_subnormal(e->ball_loc[v])) << "voice " << v + 1;
            EXPECT_FALSE(is_subnormal(r.out(v)[kVs - 1])) << "voice " << v + 1;
        }
        EXPECT_TRUE(control_kept) << "perform changed the floating-point control bits";
        EXPECT_EQ(subnormal_outputs, 0) << "first at frame " << first_subnormal;
        standin::free_instance(x);
    }
#ifdef BOUNCE_HAVE_CONTROL_WORD
    set_control_word(saved);
#endif
}

// Perform leaves the control state as it found it, whatever that is: flush modes on or off, any
// rounding direction.
TEST_F(Robust, PerformKeepsTheFloatingPointControlState) {
#ifndef BOUNCE_HAVE_CONTROL_WORD
    GTEST_SKIP() << "no MXCSR or FPCR on this processor";
#else
    const unsigned saved = control_word();
    const int saved_round = std::fegetround();
    t_object *x = standin::new_instance(
        bounce_class(), {make_long(3), make_float(-1), make_float(1), make_long(1)});
    ASSERT_NE(x, nullptr);
    standin::send(x, 0, "dc", {make_long(1), make_long(0), make_long(1)});
    standin::send(x, 0, "fm", {make_long(1), make_long(2), make_float(0.7)});
    running r(x, {0, 1, 0, 1, 0, 0, 1, 0}, 64);
    ASSERT_TRUE(r.started);
    r.fill_ordinary(64);
    const unsigned flush_modes[] = {0, kFlushToZero, kDenormalsAreZero,
                                    kFlushToZero | kDenormalsAreZero};
    const int roundings[] = {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO};
    for (unsigned flush : flush_modes) {
        for (int rounding : roundings) {
            std::fesetround(rounding);
            set_control_word((control_word() & ~(kFlushToZero | kDenormalsAreZero)) | flush);
            const unsigned before = control_word();
            ASSERT_TRUE(standin::perform(x, 64));
            const unsigned after = control_word();
            std::fesetround(saved_round);
            set_control_word(saved);
            EXPECT_EQ(after & kControlBits, before & kControlBits)
                << std::hex << "flush bits " << flush << ", rounding " << rounding;
        }
    }
    standin::free_instance(x);
#endif
}

} // namespace
} // namespace robustness
