// Exact contacts in mode 1: the message's values, what it leaves alone (a lone voice, mode 0,
// every render with it off), that only the plain loop takes it, and the measure of chains beside
// their near-ideal (tests/support/chain_measure.h): windows restarted from the near-ideal's state,
// the long-run floor between the spectral lines, the pitch of 2-voice pairs.
#include "chain_measure.h"
#include "engine_fixture.h"
#include "sample_loop.h"
#include "wavefront_loop.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(PtrExactStep, MessageValues) {
    engine_instance e({3, {}, {}, 1});
    EXPECT_EQ(e.x.exact, 0) << "off at creation";
    const struct {
        double value;
        t_bool stored;
    } cases[] = {{1.0, 1},  {0.0, 0},   {-2.5, 1},  {0.001, 1}, {kNaN, 0},
                 {kInf, 0}, {-kInf, 0}, {1e300, 1}, {-0.0, 0}};
    for (const auto &c : cases) {
        bounce_store_exact(&e.x, 1.0);
        bounce_store_exact(&e.x, c.value);
        EXPECT_EQ(e.x.exact, c.stored) << c.value;
    }
}

// Renders n voices of the given mode with exact contacts as given, frequencies and symmetries
// per voice, in blocks of 64.
std::vector<double> render(int n, t_int mode, bool exact, const std::vector<double> &hz,
                           double symmetry, long frames, double lo = -1.0, double hi = 1.0) {
    engine_instance e({n, lo, hi, mode});
    for (int v = 0; v < n; ++v) {
        bounce_store_float(&e.x, 2 + v, hz[static_cast<size_t>(v)]);
        bounce_store_float(&e.x, 2 + n + v, symmetry);
    }
    bounce_store_exact(&e.x, exact ? 1.0 : 0.0);
    return render_blocks(e.x, frames, 64);
}

// A lone voice meets no neighbour: with fixed bounds its render is the plain step's to the bit,
// kept folds and high frequencies included. Mode 0 stores the flag and ignores it.
TEST(PtrExactStep, LeavesALoneVoiceAndMode0AsTheyWere) {
    const struct {
        int n;
        t_int mode;
        double hz, symmetry, lo, hi;
    } cases[] = {
        {1, 1, 440.0, 0.5, -1.0, 1.0},   {1, 1, 4016.0, 0.5, -1.0, 1.0},
        {1, 1, 12000.0, 0.3, 0.0, 1.0},  {1, 1, 97.0, 0.01, -10.0, 10.0},
        {1, 1, 30000.0, 0.9, -1.0, 1.0}, {3, 0, 220.0, 0.5, -1.0, 1.0},
        {10, 0, 700.0, 0.2, -1.0, 1.0},
    };
    for (const auto &c : cases) {
        const std::vector<double> hz(static_cast<size_t>(c.n), c.hz);
        EXPECT_TRUE(same_bits(render(c.n, c.mode, false, hz, c.symmetry, 20000, c.lo, c.hi),
                              render(c.n, c.mode, true, hz, c.symmetry, 20000, c.lo, c.hi)))
            << c.n << " voices, mode " << c.mode << " at " << c.hz << " Hz";
    }
}

// The wavefront loop refuses mode 1 with exact contacts, so the block render is the plain loop's;
// with them off it takes the block again.
TEST(PtrExactStep, OnlyThePlainLoopTakesIt) {
    for (int n : {3, 5, 10}) {
        engine_instance a({n, {}, {}, 1}), b({n, {}, {}, 1});
        for (bounce_state *x : {&a.x, &b.x}) {
            for (int v = 0; v < n; ++v)
                bounce_store_float(x, 2 + v, 110.0 * (v + 1));
            bounce_store_exact(x, 1.0);
        }
        block_buffers io(n, 64);
        EXPECT_FALSE(bounce_wavefront_block(&a.x, io.ins.data(), io.outs.data(), 64));
        std::vector<double> via_block, via_plain;
        for (int k = 0; k < 40; ++k) {
            bounce_render_block(&a.x, io.ins.data(), io.outs.data(), 64);
            for (auto &o : io.out)
                via_block.insert(via_block.end(), o.begin(), o.end());
            bounce_render_block_plain(&b.x, io.ins.data(), io.outs.data(), 64);
            for (auto &o : io.out)
                via_plain.insert(via_plain.end(), o.begin(), o.end());
        }
        EXPECT_TRUE(same_bits(via_block, via_plain)) << n << " voices";
        bounce_store_exact(&a.x, 0.0);
        // Where the fast loop takes mode 1 of stored values at this voice count.
        if (wavefront_kernels_available() && n >= kWavefrontLeastVoicesPtrStored) {
            EXPECT_TRUE(bounce_wavefront_block(&a.x, io.ins.data(), io.outs.data(), 64));
        }
    }
}

// Switching on and off while a chain plays, at every block, leaves every ball in its range and
// every sample finite; blocks of odd lengths.
TEST(PtrExactStep, SwitchedWhilePlaying) {
    const int n = 6;
    engine_instance e({n, {}, {}, 1});
    for (int v = 0; v < n; ++v) {
        bounce_store_float(&e.x, 2 + v, 90.0 * (v + 1) + 7.0 * v * v);
        bounce_store_float(&e.x, 2 + n + v, 0.2 + 0.1 * v);
    }
    block_buffers io(n, 97);
    for (int k = 0; k < 400; ++k) {
        bounce_store_exact(&e.x, (k / 3) % 2 ? 1.0 : 0.0);
        const long frames = 1 + (k * 37) % 97;
        bounce_render_block(&e.x, io.ins.data(), io.outs.data(), frames);
        for (int v = 0; v < n; ++v) {
            for (long f = 0; f < frames; ++f)
                ASSERT_TRUE(std::isfinite(io.out[static_cast<size_t>(v)][static_cast<size_t>(f)]));
            ASSERT_GE(e.x.ball_loc[v], v ? e.x.ball_loc[v - 1] : -1.0) << "block " << k;
            ASSERT_LE(e.x.ball_loc[v], 1.0) << "block " << k;
        }
    }
}

// Bad input while exact contacts are on: bounds and frequencies that are not finite or are huge,
// an inverted range, a ceiling at its least; once the input is good again, every sample is finite
// and every ball in its range.
TEST(PtrExactStep, BadInputLeavesNoLastingDamage) {
    const int n = 5;
    const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300, 0.0, 3.0};
    for (double value : bad) {
        engine_instance e({n, {}, {}, 1});
        bounce_store_exact(&e.x, 1.0);
        bounce_store_fmax(&e.x, 0.001);
        e.x.bound_lo_conn = e.x.bound_hi_conn = 1;
        for (int v = 0; v < n; ++v)
            e.x.hz_conn[v] = 1;
        block_buffers io(n, 64);
        for (int k = 0; k < 60; ++k) {
            const bool spoilt = k >= 10 && k < 20;
            if (k == 30) bounce_store_fmax(&e.x, 15000.0);
            for (long f = 0; f < 64; ++f) {
                io.in[0][static_cast<size_t>(f)] = spoilt && f % 3 == 0 ? value : -1.0;
                io.in[1][static_cast<size_t>(f)] = spoilt && f % 5 == 0 ? -value : 1.0;
                for (int v = 0; v < n; ++v)
                    io.in[static_cast<size_t>(2 + v)][static_cast<size_t>(f)] =
                        spoilt && (f + v) % 4 == 0 ? value : 150.0 * (v + 1);
            }
            bounce_render_block(&e.x, io.ins.data(), io.outs.data(), 64);
            if (k < 40) continue;
            for (int v = 0; v < n; ++v) {
                for (long f = 0; f < 64; ++f)
                    ASSERT_TRUE(
                        std::isfinite(io.out[static_cast<size_t>(v)][static_cast<size_t>(f)]))
                        << value << ", block " << k << ", voice " << v;
                ASSERT_GE(e.x.ball_loc[v], v ? e.x.ball_loc[v - 1] : -1.0) << value;
                ASSERT_LE(e.x.ball_loc[v], 1.0) << value;
            }
        }
    }
}

// Symmetric chains, windows of 3 ms (132 frames) restarted from 12 states of the near-ideal
// (257 times the rate, exact contacts off) 5 ms apart from 0.1 s: the median signal-to-error
// ratio, mode 1 with exact contacts against mode 1 without.
TEST(PtrExactStep, ChainsMatchTheirNearIdeal) {
    const struct {
        std::vector<double> hz;
        double least_exact_db, most_plain_db;
    } cases[] = {
        {{110, 165, 220}, 75.0, 45.0},
        {{100, 150, 200, 250, 300}, 70.0, 40.0},
        {{50, 100, 150, 200, 250, 300, 350, 400, 450, 500}, 60.0, 35.0},
    };
    std::vector<long> starts;
    for (int k = 0; k < 12; ++k)
        starts.push_back(4410 + 220 * k);
    for (const auto &c : cases) {
        const chain::patch p{c.hz};
        const chain::near_ideal ideal =
            chain::render_near_ideal(p, 257, starts.back() + 200, starts);
        const double exact = chain::restarted_ser(p, chain::method::exact, ideal, starts, {132})[0];
        const double plain = chain::restarted_ser(p, chain::method::ptr, ideal, starts, {132})[0];
        EXPECT_GE(exact, c.least_exact_db) << c.hz.size() << " voices";
        EXPECT_LE(plain, c.most_plain_db) << c.hz.size() << " voices";
    }
}

// The long run, 2^15 frames restarted from the near-ideal's state at 0.1 s: the median bin
// between the lines below 2 kHz of the voices' sum. With exact contacts it lies no more than 3 dB
// above the near-ideal's (it may lie below, where the near-ideal's own timing errors fill the
// gaps); without, well above.
TEST(PtrExactStep, LongRunFloorBetweenTheLines) {
    const std::vector<std::vector<double>> chains = {
        {110, 165, 220}, {50, 100, 150, 200, 250, 300, 350, 400, 450, 500}};
    const long skip = 4410, length = 1L << 15;
    for (const auto &hz : chains) {
        const chain::patch p{hz};
        const int n = static_cast<int>(hz.size());
        const chain::near_ideal ideal = chain::render_near_ideal(p, 129, skip + length, {skip});
        const std::vector<double> ref = chain::mix_spectrum(ideal.samples, n, skip, length);
        const std::vector<bool> keep = chain::between_lines(ref, chain::kRate, length);
        const double scale = *std::max_element(ref.begin(), ref.end());
        const double ref_db = chain::median_between_db(ref, keep, scale);
        double db[2];
        for (int exact = 0; exact < 2; ++exact) {
            const std::vector<double> out = chain::restarted_run(
                p, exact ? chain::method::exact : chain::method::ptr, ideal, length);
            db[exact] =
                chain::median_between_db(chain::mix_spectrum(out, n, 0, length), keep, scale) -
                ref_db;
        }
        EXPECT_LE(db[1], 3.0) << n << " voices, exact";
        EXPECT_GE(db[0], 20.0) << n << " voices, without";
    }
}

// 2-voice pairs over 0.5 s from creation, their period against the near-ideal's (exact contacts
// at 65 times the rate, which agrees with the plain loop at 4097 times within 0.11 cent).
TEST(PtrExactStep, TwoVoicePairsPlayInTune) {
    const double pairs[][2] = {{110, 165}, {220, 330}, {300, 500}, {1000, 1500}};
    const long frames = 22050, skip = 4410;
    const int r = 65;
    for (const auto &pair : pairs) {
        const chain::patch p{{pair[0], pair[1]}};
        const chain::near_ideal fine =
            chain::render_near_ideal(p, r, frames, {}, chain::method::exact);
        const double ideal = chain::period_frames(fine.samples, 2, skip);
        chain::instance x(p, chain::method::exact, chain::kRate);
        std::vector<double> out;
        x.render(frames, out);
        const double cents = 1200.0 * std::log2(ideal / chain::period_frames(out, 2, skip));
        EXPECT_LT(std::fabs(cents), 1.0) << pair[0] << "/" << pair[1] << ": " << cents << " cents";
    }
}

} // namespace
