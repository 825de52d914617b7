// The sample loop: ranges, frequency and gradient derivation, stored values kept current,
// block-size invariance and recovery from non-finite inputs.
#include "engine_fixture.h"
#include "sample_loop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// One frame of one voice over the stored range; returns how far the ball moved.
double one_frame_move(engine_instance &e, const std::vector<std::vector<double>> &inputs = {}) {
    const double before = e.x.ball_loc[0];
    render_blocks(e.x, 1, 1, inputs);
    return e.x.ball_loc[0] - before;
}

// Each case reads the frequency the loop really used from the ball's first step. Over a range of
// width 2 with gradient 2 the step is 2 * 2 * f0 / 44100. With fm_on the magnitude is taken, so
// -50 runs at 50; without it -50 falls to the floor of 0.001. 20000 is held at 7500 * 2 = 15000.
TEST(SampleLoop, FrequencyFloorCapAndModulationSign) {
    struct Case {
        const char *name;
        double hz;
        bool fm_on;
        double expected_f0;
    } cases[] = {
        {"negative frequency runs at the floor", -50.0, false, 0.001},
        {"modulation takes the magnitude", -50.0, true, 50.0},
        {"capped at fmax * width", 20000.0, false, 15000.0},
        {"NaN frequency runs at the floor", nan, false, 0.001},
        {"below the floor", 0.0005, false, 0.001},
    };
    for (const Case &c : cases) {
        engine_instance e;
        e.x.hzFloat[0] = c.hz;
        e.x.fm_on = c.fm_on;
        const double start = e.x.ball_loc[0];
        one_frame_move(e);
        // Equality is exact, so the expression keeps a fixed order: divide by the sample rate,
        // scale, then add the start. An algebraically equal form may differ in the last bit.
        EXPECT_EQ(e.x.ball_loc[0], (2.0 + 2.0) * (c.expected_f0 / 44100.0) + start) << c.name;
    }
}

// A symmetry is clamped to 0.001 .. 0.999 and then inverted: 0.25 gives 4, 0.0005 is raised to
// 0.001 and gives 1000, 0.9995 is lowered to 0.999 and gives 1.001001. The infinities end on the
// same two limits.
TEST(SampleLoop, SymmetrySignalToGradient) {
    struct Case {
        double symmetry, gradient;
    } cases[] = {
        {0.0005, 1000.0},
        {0.001, 1000.0},
        {0.9995, 1.001001001001001},
        {0.999, 1.001001001001001},
        {0.5, 2.0},
        {0.25, 4.0},
        {-inf, 1000.0},
        {inf, 1.001001001001001},
    };
    for (const Case &c : cases) {
        engine_instance e;
        // At 1 Hz the limit width / (t * 4) is 2 / (4 / 44100) = 22050, well above the largest
        // gradient here, 1000.
        e.x.hzFloat[0] = 1.0; // slow enough for the limiter to pass every gradient
        e.x.symm_conn[0] = 1;
        const double start = e.x.ball_loc[0];
        one_frame_move(e, {{}, {}, {}, {c.symmetry}});
        const double t = 1.0 / 44100.0;
        EXPECT_EQ(e.x.ball_loc[0], (c.gradient + c.gradient) * t + start) << c.symmetry;
    }
}

TEST(SampleLoop, InvertedStoredRangeIsRaisedAndKept) {
    // Three voices with both bounds at 0.5 have no room, so the upper bound is raised by 4 *
    // 0.0044 = 0.0176.
    engine_instance e({3, 0.5, 0.5, 0});
    render_blocks(e.x, 1, 1);
    EXPECT_EQ(e.x.bound_hi, 4.0 * 0.0044 + 0.5);
    EXPECT_EQ(e.x.bound_hi, 0.5176);
    // Two more blocks start from the raised bound, which must hold still and not creep upward
    // block by block.
    render_blocks(e.x, 10, 5);
    EXPECT_EQ(e.x.bound_hi, 0.5176);
}

TEST(SampleLoop, RangeExactlyTheLeastWidthIsNotRaised) {
    // The width is 0.0044 up to rounding. The check on bound_hi is exact, so even a rewrite that
    // moved it by one rounding step would fail.
    const double hi = 0.8, lo = hi - 0.0044;
    engine_instance e({1, lo, hi, 0});
    render_blocks(e.x, 4, 4);
    EXPECT_EQ(e.x.bound_hi, hi);
    EXPECT_GE(e.x.ball_loc[0], lo);
    EXPECT_LE(e.x.ball_loc[0], lo + 0.0044);
}

// The signal of -2 lies below the lower bound of -1 and has to be raised while rendering. Unlike a
// raised stored bound, the result is not written back, so bound_hi keeps its 1.0.
TEST(SampleLoop, RaisedSignalBoundIsNotStored) {
    engine_instance e({2, {}, {}, 0});
    e.x.bound_hi_conn = 1;
    render_blocks(e.x, 8, 8, {{}, {-2.0}});
    EXPECT_EQ(e.x.bound_hi, 1.0);
}

// fm[i][v] is the depth with which ball i modulates voice v. For voice 1 the factor is 1 + 2 *
// 0.25 + 0.5 * -0.5 = 1.25, so -200 becomes -250 and the result is 250.
TEST(SampleLoop, ModulationSumIncludesEveryNonzeroDepth) {
    engine_instance e({3, {}, {}, 0});
    e.x.ball_loc[0] = 0.25;
    e.x.ball_loc[1] = -0.5;
    e.x.ball_loc[2] = 0.75;
    e.x.fm[0][1] = 2.0;
    e.x.fm[1][1] = 0.5; // the voice's own ball counts
    e.x.fm[2][1] = 0.0;
    bounce_motion m{};
    m.count = 3;
    for (int v = 0; v < 3; ++v)
        m.ball[v] = e.x.ball_loc[v];
    EXPECT_EQ(bounce_fmcalc(&e.x, m, 1, -200.0),
              std::fabs(((1.0 + 2.0 * 0.25) + 0.5 * -0.5) * -200.0));
    // NaN is not equal to zero, so this depth must enter the sum and make the result NaN instead
    // of being skipped.
    e.x.fm[2][1] = nan; // counts as nonzero
    EXPECT_TRUE(std::isnan(bounce_fmcalc(&e.x, m, 1, 200.0)));
}

// With two voices, inlets 2 and 3 carry the frequencies, so the ramp drives voice 1. Its last
// value, 330, is written back to hzFloat; voice 0 has no signal and keeps 100.
TEST(SampleLoop, StoredFrequencyFollowsTheSignalAndStaysAfterDisconnection) {
    engine_instance e({2, {}, {}, 0});
    e.x.hz_conn[1] = 1;
    std::vector<double> ramp = {300.0, 310.0, 320.0, 330.0};
    render_blocks(e.x, 4, 4, {{}, {}, {}, ramp});
    EXPECT_EQ(e.x.hzFloat[1], 330.0);
    EXPECT_EQ(e.x.hzFloat[0], 100.0);
    // Disconnected, the voice runs on at 330 Hz.
    e.x.hz_conn[1] = 0;
    const double start = e.x.ball_loc[1];
    const t_int dir = e.x.direction[1];
    render_blocks(e.x, 1, 1);
    // The straight-line formula holds only for a rising ball that did not turn in this frame, so
    // the position is compared only if the direction was 1 before and after.
    if (dir == 1 && e.x.direction[1] == 1) {
        EXPECT_EQ(e.x.ball_loc[1], (2.0 + 2.0) * (330.0 / 44100.0) + start);
    }
    EXPECT_EQ(e.x.hzFloat[1], 330.0);
}

TEST(SampleLoop, EmptyBlockChangesNothing) {
    engine_instance e({3, {}, {}, 1});
    e.x.dcblock_on[0] = 1;
    std::vector<double> balls(e.x.ball_loc, e.x.ball_loc + 3);
    block_buffers b(3, 1);
    // A marker value: a block of length 0 must not write even the first output sample.
    b.out[0][0] = 7.0;
    bounce_render_block(&e.x, b.ins.data(), b.outs.data(), 0);
    EXPECT_EQ(std::vector<double>(e.x.ball_loc, e.x.ball_loc + 3), balls);
    EXPECT_EQ(b.out[0][0], 7.0);
    EXPECT_EQ(e.x.dc_prev_in[0], 0.0);
}

// A patch with signals on some inlets, modulation, DC blockers and shaping.
void set_up_busy_patch(engine_instance &e) {
    // These flags pair with the inlets busy_inputs fills: for three voices, inlet 0 is the lower
    // bound, 2 the frequency of voice 0 and 7 = 3 + 2 + 2 the symmetry of voice 2. Change both
    // functions together, or a signal goes unread.
    e.x.hz_conn[0] = 1;
    e.x.symm_conn[2] = 1;
    e.x.bound_lo_conn = 1;
    e.x.hzFloat[1] = 333.0;
    e.x.hzFloat[2] = 1234.5;
    e.x.grad[1] = 3.0;
    e.x.fm[0][2] = 0.7;
    e.x.fm[2][1] = -1.3;
    e.x.fm_on = 1;
    e.x.dcblock_on[1] = 1;
    e.x.shape[0] = -0.6;
    e.x.shape[2] = 0.9;
}

std::vector<std::vector<double>> busy_inputs(long frames) {
    // Three voices have 2 * 3 + 2 = 8 inlets. The symmetry signal runs from 0.05 to 0.95 and so
    // stays inside the clamp.
    std::vector<std::vector<double>> in(8);
    for (long f = 0; f < frames; ++f) {
        in[0].push_back(-0.9 + 0.2 * std::sin(f * 0.003));
        in[2].push_back(200.0 + 150.0 * std::sin(f * 0.01));
        in[7].push_back(0.5 + 0.45 * std::sin(f * 0.0021));
    }
    return in;
}

TEST(SampleLoop, OutputDoesNotDependOnBlockSize) {
    const long frames = 3000;
    const auto inputs = busy_inputs(frames);
    for (t_int mode : {0, 1}) {
        std::vector<double> reference;
        for (long block : {1L, 7L, 37L, 64L}) {
            // Each block size needs a fresh instance, since balls, directions and filter state
            // carry over between blocks. The first size, 1, supplies the reference for the others.
            engine_instance e({3, {}, {}, mode});
            set_up_busy_patch(e);
            const auto out = render_blocks(e.x, frames, block, inputs);
            if (reference.empty()) {
                reference = out;
                continue;
            }
            ASSERT_EQ(out.size(), reference.size());
            // memcmp demands equal bits, so it also tells 0.0 from -0.0. The size check above
            // keeps it from reading past a shorter vector.
            EXPECT_EQ(std::memcmp(out.data(), reference.data(), out.size() * sizeof(double)), 0)
                << "mode " << mode << ", block " << block;
        }
    }
}

// After a block with a non-finite value on any input, once every input is finite again, every
// ball is inside the outer range (raised as the loop raises it) and every output is finite.
TEST(SampleLoop, RecoversFromNonFiniteInputs) {
    // The order matters twice: the values index names[], and those from lo_signal on are the
    // signal cases that get their inlets connected below. Extend both lists together.
    enum Where {
        lo_stored,
        hi_stored,
        hz_stored,
        grad_stored,
        fm_depth,
        lo_signal,
        hi_signal,
        hz_signal,
        symm_signal
    };
    const char *names[] = {"stored lower bound", "stored upper bound", "stored frequency",
                           "stored gradient",    "modulation depth",   "lower bound signal",
                           "upper bound signal", "frequency signal",   "symmetry signal"};
    const int voices = 3;
    const long block = 32;
    for (t_int mode : {0, 1}) {
        for (int where = lo_stored; where <= symm_signal; ++where) {
            for (double bad : {nan, inf, -inf}) {
                engine_instance e({voices, {}, {}, mode});
                for (int v = 0; v < voices; ++v)
                    e.x.dcblock_on[v] = 1;
                e.x.fm[1][0] = 0.5;
                e.x.fm_on = 1;
                std::vector<std::vector<double>> inputs(2 * voices + 2);
                inputs[0] = {-1.0};
                inputs[1] = {1.0};
                for (int v = 0; v < voices; ++v)
                    inputs[v + 2] = {200.0 + 50 * v};
                for (int v = 0; v < voices; ++v)
                    inputs[voices + 2 + v] = {0.4};
                // In the stored cases the flags stay off, because a connected signal would take
                // the place of the stored value under test.
                if (where >= lo_signal) {
                    e.x.bound_lo_conn = e.x.bound_hi_conn = 1;
                    for (int v = 0; v < voices; ++v)
                        e.x.hz_conn[v] = e.x.symm_conn[v] = 1;
                }
                // Puts the bad value in one place, or with restore set ignores value and writes a
                // finite one. Per-voice cases hit voice 1: inlet 3 is its frequency and voices + 3
                // = 6 its symmetry. The modulation case instead spoils the depth from ball 1 into
                // voice 0.
                auto set_bad = [&](double value, bool restore) {
                    switch (where) {
                    case lo_stored:
                        e.x.bound_lo = restore ? -1.0 : value;
                        break;
                    case hi_stored:
                        e.x.bound_hi = restore ? 1.0 : value;
                        break;
                    case hz_stored:
                        e.x.hzFloat[1] = restore ? 300.0 : value;
                        break;
                    case grad_stored:
                        e.x.grad[1] = restore ? 2.0 : value;
                        break;
                    case fm_depth:
                        e.x.fm[1][0] = restore ? 0.5 : value;
                        break;
                    case lo_signal:
                        inputs[0] = {restore ? -1.0 : value};
                        break;
                    case hi_signal:
                        inputs[1] = {restore ? 1.0 : value};
                        break;
                    case hz_signal:
                        inputs[3] = {restore ? 300.0 : value};
                        break;
                    case symm_signal:
                        inputs[voices + 3] = {restore ? 0.4 : value};
                        break;
                    }
                };
                // Three phases on one instance: a finite block to get the state moving, a block
                // with the bad value, then four finite blocks. Only the last phase is checked;
                // output during the bad block may be anything.
                render_blocks(e.x, block, block, inputs);
                set_bad(bad, false);
                render_blocks(e.x, block, block, inputs);
                set_bad(0.0, true);
                const auto out = render_blocks(e.x, 4 * block, block, inputs);
                const std::string what = std::string(names[where]) + " = " + std::to_string(bad) +
                                         ", mode " + std::to_string(mode);
                for (size_t i = 0; i < out.size(); ++i)
                    ASSERT_TRUE(std::isfinite(out[i])) << what << ", sample " << i;
                for (int v = 0; v < voices; ++v) {
                    EXPECT_GE(e.x.ball_loc[v], -1.0) << what;
                    EXPECT_LE(e.x.ball_loc[v], 1.0 + voices * 0.0044) << what;
                }
                // The loop can store a raised upper bound, and restoring the lower bound does not
                // touch bound_hi. A non-finite value stored there during the bad block would
                // therefore outlive the fault.
                EXPECT_TRUE(std::isfinite(e.x.bound_hi)) << what;
            }
        }
    }
}

} // namespace

namespace {

// A bound that has passed a ball (the initial layout lies below creation bounds of 0..1, or the
// lower bound jumps) gives no spike in PTR mode: every sample stays within the span of the
// bounds and the balls' own positions.
TEST(SampleLoop, PtrOutputHasNoSpikeWhenABoundPassesABall) {
    struct Case {
        const char *name;
        double lo, hi, jump_lo; // jump_lo: the lower bound after frame 64 (NaN: no jump)
    } cases[] = {
        {"creation bounds above the layout", -0.8, 0.9, nan},
        {"creation bounds 0 .. 1", 0.0, 1.0, nan},
        {"lower bound jumps to 2", -1.0, 1.0, 2.0},
        {"lower bound jumps to -0.2", -1.0, 1.0, -0.2},
    };
    for (const Case &c : cases) {
        for (int voices : {2, 5, 10}) {
            engine_instance e({voices, c.lo, c.hi, 1});
            auto out = render_blocks(e.x, 64, 64);
            // The allowed span is at least -1 .. 1, whatever the creation bounds, because the
            // balls may start outside those bounds.
            double top = std::max(c.hi, 1.0), bottom = std::min(c.lo, -1.0);
            if (!std::isnan(c.jump_lo)) {
                e.x.bound_lo = c.jump_lo;
                const auto later = render_blocks(e.x, 512, 64);
                out.insert(out.end(), later.begin(), later.end());
                // A jump to 2 passes the stored upper bound of 1, so the range is raised above the
                // new lower bound: for 10 voices up to 2 + 11 * 0.0044 = 2.0484. A jump to -0.2
                // leaves top at 1.
                top = std::max(top, c.jump_lo + (voices + 1) * 0.0044);
            }
            for (size_t i = 0; i < out.size(); ++i) {
                ASSERT_GE(out[i], bottom - 0.05)
                    << c.name << ", " << voices << " voices, sample " << i;
                ASSERT_LE(out[i], top + 0.05)
                    << c.name << ", " << voices << " voices, sample " << i;
            }
        }
    }
}

} // namespace
