// The engine's loop against the plain transcription in reference_engine.h, on random patches:
// outputs and every piece of motion and filter state must agree bit for bit. Set
// BOUNCE_TEST_SEED to replay a run; the seed is printed on failure.
#include "engine_fixture.h"
#include "reference_engine.h"
#include "test_seed.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>

namespace {

bool same_bits(const double *a, const double *b, size_t n) {
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// One of the thresholds given, exactly or one rounding step to either side.
double near_one_of(std::mt19937_64 &rng, std::initializer_list<double> thresholds) {
    const size_t i = std::uniform_int_distribution<size_t>(0, thresholds.size() - 1)(rng);
    const double at = thresholds.begin()[i];
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    case 0:
        return std::nextafter(at, -INFINITY);
    case 1:
        return std::nextafter(at, INFINITY);
    default:
        return at;
    }
}

// A random value of one of the kinds that matter: ordinary (uniform in lo .. hi), or one time in
// eight on one of the thresholds given.
double pick(std::mt19937_64 &rng, double lo, double hi,
            std::initializer_list<double> thresholds = {}) {
    if (thresholds.size() != 0 && std::bernoulli_distribution(0.125)(rng))
        return near_one_of(rng, thresholds);
    std::uniform_real_distribution<double> u(lo, hi);
    return u(rng);
}

// A stored gradient from a symmetry, sometimes on a symmetry threshold.
double gradient_of_symmetry(std::mt19937_64 &rng, double lo, double hi) {
    return 1.0 / std::clamp(pick(rng, lo, hi, {0.001, 0.999}), 0.001, 0.999);
}

struct patch {
    int voices;
    t_int mode;
    float srate;
    std::vector<std::vector<double>> signals; // per inlet; empty: not connected
    std::vector<double> hz, symm_grad, shape;
    std::vector<std::vector<double>> fm;
    std::vector<t_bool> dc;
    double lo, hi, fmax;
};

patch random_patch(std::mt19937_64 &rng, long frames) {
    patch p;
    p.voices = std::uniform_int_distribution<int>(1, 10)(rng);
    p.mode = std::uniform_int_distribution<int>(0, 1)(rng);
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 8000.0f};
    p.srate = rates[std::uniform_int_distribution<int>(0, 3)(rng)];
    const int n = p.voices;
    p.lo = pick(rng, -1.5, 0.2);
    // Sometimes exactly the least width above the lower bound.
    p.hi =
        std::bernoulli_distribution(0.1)(rng) ? p.lo - 0.01 : pick(rng, p.lo, 1.5, {p.lo + 0.0044});
    p.fmax = std::bernoulli_distribution(0.3)(rng) ? pick(rng, 5.0, 500.0) : 7500.0;
    // The range of a lone voice, for frequencies and gradients on the thresholds it sets.
    const double width = p.hi - p.lo;
    p.signals.resize(2 * n + 2);
    for (int k = 0; k < 2 * n + 2; ++k) {
        if (!std::bernoulli_distribution(0.3)(rng)) continue;
        const double base =
            k < 2 ? (k == 0 ? p.lo : p.hi)
                  : (k < n + 2 ? pick(rng, 1, 3000) : pick(rng, -0.1, 1.1, {0.001, 0.999}));
        const double depth = k < 2 ? 0.3 : (k < n + 2 ? pick(rng, 0, 2000) : pick(rng, 0, 0.6));
        const double rate = pick(rng, 0.0001, 0.05);
        for (long f = 0; f < frames; ++f)
            p.signals[k].push_back(base + depth * std::sin(rate * f));
    }
    for (int v = 0; v < n; ++v) {
        // Sometimes on the cap, or where the limiter's quotient width / (t * 4) is 2.
        const double hz = std::bernoulli_distribution(0.2)(rng)
                              ? pick(rng, 5000, 40000, {p.fmax * width, p.srate * width / 8.0})
                              : pick(rng, -100, 2000, {p.fmax * width});
        p.hz.push_back(hz);
        // Sometimes a gradient on a limit of the limiter, or where its division-free tests
        // decide (a margin of 1e-6 inside a limit).
        const double upper = width / ((hz / p.srate) * 4.0), inside = upper / 1.000001;
        p.symm_grad.push_back(
            std::bernoulli_distribution(0.15)(rng)
                ? near_one_of(rng, {upper, inside, upper / (upper - 1.0), inside / (inside - 1.0)})
                : gradient_of_symmetry(rng, -0.1, 1.1));
        p.shape.push_back(pick(rng, -1.0, 1.0));
        p.dc.push_back(std::bernoulli_distribution(0.3)(rng));
        p.fm.emplace_back();
        for (int i = 0; i < n; ++i)
            p.fm.back().push_back(std::bernoulli_distribution(0.2)(rng) ? pick(rng, -3, 3) : 0.0);
    }
    return p;
}

void apply(engine_instance &e, const patch &p) {
    const int n = p.voices;
    e.x.bound_lo = p.lo;
    e.x.bound_hi = p.hi;
    e.x.fmax = p.fmax;
    e.x.bound_lo_conn = !p.signals[0].empty();
    e.x.bound_hi_conn = !p.signals[1].empty();
    bool any_fm = false;
    for (int v = 0; v < n; ++v) {
        e.x.hz_conn[v] = !p.signals[v + 2].empty();
        e.x.symm_conn[v] = !p.signals[n + 2 + v].empty();
        e.x.hzFloat[v] = p.hz[v];
        e.x.grad[v] = p.symm_grad[v];
        e.x.shape[v] = p.shape[v];
        e.x.dcblock_on[v] = p.dc[v];
        for (int i = 0; i < n; ++i) {
            e.x.fm[v][i] = p.fm[v][i];
            any_fm = any_fm || p.fm[v][i] != 0;
        }
    }
    e.x.fm_on = any_fm;
}

void compare_state(const bounce_state &a, const bounce_state &b, const std::string &where) {
    const size_t n = static_cast<size_t>(a.voice_count);
    EXPECT_TRUE(same_bits(a.ball_loc, b.ball_loc, n)) << where << ": ball positions";
    EXPECT_EQ(std::memcmp(a.direction, b.direction, n * sizeof(t_int)), 0)
        << where << ": directions";
    EXPECT_TRUE(same_bits(a.dc_prev_in, b.dc_prev_in, n)) << where << ": DC state";
    EXPECT_TRUE(same_bits(a.dc_prev_out, b.dc_prev_out, n)) << where << ": DC state";
    EXPECT_TRUE(same_bits(a.hzFloat, b.hzFloat, n)) << where << ": stored frequencies";
    EXPECT_TRUE(same_bits(&a.bound_hi, &b.bound_hi, 1)) << where << ": stored upper bound";
}

TEST(SampleLoopReference, RandomPatchesMatchThePlainTranscription) {
    const std::uint64_t seed = bounce_test_seed();
    std::mt19937_64 rng(seed);
    const long frames = 2048;
    for (int round = 0; round < 60; ++round) {
        const patch p = random_patch(rng, frames);
        engine_instance fast({p.voices, {}, {}, p.mode}, p.srate),
            plain({p.voices, {}, {}, p.mode}, p.srate);
        apply(fast, p);
        apply(plain, p);
        const int n = p.voices;
        block_buffers bf(n, frames), bp(n, frames);
        for (size_t k = 0; k < p.signals.size(); ++k) {
            if (p.signals[k].empty()) continue;
            bf.in[k] = p.signals[k];
            bp.in[k] = p.signals[k];
        }
        std::uniform_int_distribution<long> block_len(0, 300);
        long done = 0;
        while (done < frames) {
            const long len = std::min(block_len(rng), frames - done);
            auto fi = bf.ins_at(done), pi = bp.ins_at(done);
            auto fo = bf.outs_at(done), po = bp.outs_at(done);
            bounce_render_block(&fast.x, fi.data(), fo.data(), len);
            reference::perform_block(&plain.x, pi.data(), po.data(), len);
            done += len;
            // Change a stored parameter between blocks, as a message would.
            const int v = std::uniform_int_distribution<int>(0, n - 1)(rng);
            const double g = gradient_of_symmetry(rng, 0.0, 1.0);
            const double hz = pick(rng, 1, 5000);
            for (auto *e : {&fast, &plain}) {
                e->x.grad[v] = g;
                e->x.hzFloat[v] = hz;
            }
        }
        const std::string where = bounce_seed_note() + ", round " + std::to_string(round) + ", " +
                                  std::to_string(n) + " voices, mode " + std::to_string(p.mode);
        for (int v = 0; v < n; ++v) {
            if (!same_bits(bf.out[v].data(), bp.out[v].data(), frames)) {
                const std::string file = testing::TempDir() + "bounce_reference_mismatch.f64";
                std::ofstream(file, std::ios::binary)
                    .write(reinterpret_cast<const char *>(bf.out[v].data()),
                           frames * sizeof(double));
                ADD_FAILURE() << where << ": voice " << v << " differs; engine output in " << file;
            }
        }
        compare_state(fast.x, plain.x, where);
        if (HasFailure()) return;
    }
}

} // namespace
