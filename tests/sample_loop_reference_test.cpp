// The engine's loop against the plain transcription in reference_engine.h, on random patches:
// outputs and every piece of motion and filter state must agree bit for bit. Set
// BOUNCE_TEST_SEED to replay a run; the seed is printed on failure.
#include "engine_fixture.h"
#include "reference_engine.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace {

unsigned test_seed() {
    const char *env = std::getenv("BOUNCE_TEST_SEED");
    return env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : std::random_device{}();
}

bool same_bits(const double *a, const double *b, size_t n) {
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// A random value of one of the kinds that matter: ordinary, extreme, or exactly on a threshold.
double pick(std::mt19937 &rng, double lo, double hi) {
    std::uniform_real_distribution<double> u(lo, hi);
    return u(rng);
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

patch random_patch(std::mt19937 &rng, long frames) {
    patch p;
    p.voices = std::uniform_int_distribution<int>(1, 10)(rng);
    p.mode = std::uniform_int_distribution<int>(0, 1)(rng);
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 8000.0f};
    p.srate = rates[std::uniform_int_distribution<int>(0, 3)(rng)];
    const int n = p.voices;
    p.lo = pick(rng, -1.5, 0.2);
    p.hi = std::bernoulli_distribution(0.1)(rng) ? p.lo - 0.01 : pick(rng, p.lo, 1.5);
    p.fmax = std::bernoulli_distribution(0.3)(rng) ? pick(rng, 5.0, 500.0) : 7500.0;
    p.signals.resize(2 * n + 2);
    for (int k = 0; k < 2 * n + 2; ++k) {
        if (!std::bernoulli_distribution(0.3)(rng)) continue;
        const double base = k < 2 ? (k == 0 ? p.lo : p.hi) : (k < n + 2 ? pick(rng, 1, 3000) : pick(rng, -0.1, 1.1));
        const double depth = k < 2 ? 0.3 : (k < n + 2 ? pick(rng, 0, 2000) : pick(rng, 0, 0.6));
        const double rate = pick(rng, 0.0001, 0.05);
        for (long f = 0; f < frames; ++f) p.signals[k].push_back(base + depth * std::sin(rate * f));
    }
    for (int v = 0; v < n; ++v) {
        p.hz.push_back(std::bernoulli_distribution(0.2)(rng) ? pick(rng, 5000, 40000) : pick(rng, -100, 2000));
        p.symm_grad.push_back(1.0 / std::clamp(pick(rng, -0.1, 1.1), 0.001, 0.999));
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

void compare_state(const t_bounce<> &a, const t_bounce<> &b, const std::string &where) {
    const size_t n = static_cast<size_t>(a.voice_count);
    EXPECT_TRUE(same_bits(a.ball_loc, b.ball_loc, n)) << where << ": ball positions";
    EXPECT_EQ(std::memcmp(a.direction, b.direction, n * sizeof(t_int)), 0) << where << ": directions";
    EXPECT_TRUE(same_bits(a.dc_prev_in, b.dc_prev_in, n)) << where << ": DC state";
    EXPECT_TRUE(same_bits(a.dc_prev_out, b.dc_prev_out, n)) << where << ": DC state";
    EXPECT_TRUE(same_bits(a.hzFloat, b.hzFloat, n)) << where << ": stored frequencies";
    EXPECT_TRUE(same_bits(&a.bound_hi, &b.bound_hi, 1)) << where << ": stored upper bound";
}

TEST(SampleLoopReference, RandomPatchesMatchThePlainTranscription) {
    const unsigned seed = test_seed();
    std::mt19937 rng(seed);
    const long frames = 2048;
    for (int round = 0; round < 60; ++round) {
        const patch p = random_patch(rng, frames);
        engine_instance fast({p.voices, {}, {}, p.mode}, p.srate), plain({p.voices, {}, {}, p.mode}, p.srate);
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
            std::vector<double *> fi, pi, fo, po;
            for (auto &b : bf.in) fi.push_back(b.data() + done);
            for (auto &b : bp.in) pi.push_back(b.data() + done);
            for (auto &b : bf.out) fo.push_back(b.data() + done);
            for (auto &b : bp.out) po.push_back(b.data() + done);
            bounce_perform_block(&fast.x, fi.data(), fo.data(), len);
            reference::perform_block(&plain.x, pi.data(), po.data(), len);
            done += len;
            // Change a stored parameter between blocks, as a message would.
            const int v = std::uniform_int_distribution<int>(0, n - 1)(rng);
            const double g = 1.0 / std::clamp(pick(rng, 0.0, 1.0), 0.001, 0.999);
            const double hz = pick(rng, 1, 5000);
            for (auto *e : {&fast, &plain}) {
                e->x.grad[v] = g;
                e->x.hzFloat[v] = hz;
            }
        }
        const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round) +
                                  ", " + std::to_string(n) + " voices, mode " + std::to_string(p.mode);
        for (int v = 0; v < n; ++v) {
            if (!same_bits(bf.out[v].data(), bp.out[v].data(), frames)) {
                const std::string file = testing::TempDir() + "bounce_reference_mismatch.f64";
                std::ofstream(file, std::ios::binary)
                    .write(reinterpret_cast<const char *>(bf.out[v].data()), frames * sizeof(double));
                ADD_FAILURE() << where << ": voice " << v << " differs; engine output in " << file;
            }
        }
        compare_state(fast.x, plain.x, where);
        if (HasFailure()) return;
    }
}

} // namespace
