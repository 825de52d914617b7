// The wavefront loop against the plain loop (bounce_perform_plain), bit for bit, on random
// patches built to reach its rare voice-frames: ranges at their least width, capped and floored
// frequencies, limited gradients, balls left beyond a bound that moved, DC blockers, frequency
// signals, blocks cut at random frames, stored values changed between blocks, blocks that go to
// the plain loop (matrices no kernel orders, non-finite values), symmetry and bound signals held
// for runs of frames, bound signals moving every frame, and the matrix. Every kernel the
// processor has.
// BOUNCE_TEST_SEED replays a run.
#include "engine_fixture.h"
#include "matrix_loop.h"
#include "sample_loop.h"
#include "test_seed.h"
#include "wavefront_loop.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <random>
#include <sstream>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct rng_t {
    std::mt19937 gen;
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(gen);
    }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool chance(double p) { return std::bernoulli_distribution(p)(gen); }
    double bad() {
        const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300};
        return values[integer(0, 4)];
    }
};

// A symmetry's gradient, now and then at the ends of the symmetry's range.
double gradient(rng_t &r) {
    if (r.chance(0.15)) return r.chance(0.5) ? 1000.0 : 1.001001001001001;
    return 1.0 / std::clamp(r.uniform(0.0, 1.0), 0.001, 0.999);
}

// A frequency: ordinary, high enough for the cap or the limiter, or below the floor.
double frequency(rng_t &r) {
    const int kind = r.integer(0, 9);
    if (kind < 6) return r.uniform(20.0, 2500.0);
    if (kind < 9) return r.uniform(3000.0, 30000.0);
    return r.uniform(-10.0, 0.002);
}

struct instance_pair {
    engine_instance fast, plain;
    instance_pair(int n, t_int mode, float srate)
        : fast({n, {}, {}, mode}, srate), plain({n, {}, {}, mode}, srate) {}
    template <class F> void both(F f) {
        f(fast.x);
        f(plain.x);
    }
};

// Stored values as a message would set them, for both instances alike.
void randomise_stored(rng_t &r, instance_pair &p, int n) {
    double lo = r.uniform(-1.2, 0.5);
    double hi = lo + (r.chance(0.3) ? r.uniform(0.0, 0.08) : r.uniform(0.3, 2.0));
    if (r.chance(0.08)) hi = lo - 0.01; // inverted: raised and kept
    if (r.chance(0.03)) lo = r.bad();
    const double fmax = r.chance(0.3) ? r.uniform(5.0, 800.0) : 7500.0;
    std::vector<double> hz(n), grad(n), shape(n);
    std::vector<t_bool> dc(n);
    for (int v = 0; v < n; ++v) {
        hz[v] = r.chance(0.02) ? r.bad() : frequency(r);
        grad[v] = gradient(r);
        shape[v] = r.chance(0.2) ? r.uniform(-0.09, 0.09) : r.uniform(-1.0, 1.0);
        dc[v] = r.chance(0.2);
    }
    p.both([&](bounce_state &x) {
        x.bound_lo = lo;
        x.bound_hi = hi;
        x.fmax = fmax;
        for (int v = 0; v < n; ++v) {
            x.hzFloat[v] = hz[v];
            x.grad[v] = grad[v];
            x.shape[v] = shape[v];
            x.dcblock_on[v] = dc[v];
        }
    });
}

// A change between blocks: one stored value, or a detour through the plain loop (the matrix, a
// symmetry signal, a bound signal) that the next change ends.
void change_something(rng_t &r, instance_pair &p, int n) {
    const int v = r.integer(0, n - 1);
    const int what = r.integer(0, 10);
    const double a = gradient(r), hz = frequency(r), bound = r.uniform(-1.2, 1.0);
    const double depth = r.uniform(-2.0, 2.0), shape = r.uniform(-1.0, 1.0);
    const bool flag = r.chance(0.5);
    const int detour = r.integer(0, 2);
    p.both([&](bounce_state &x) {
        x.fm_on = 0;
        x.symm_conn[v] = 0;
        x.bound_lo_conn = 0;
        switch (what) {
        case 0:
            x.grad[v] = a;
            break;
        case 1:
            x.hzFloat[v] = hz;
            break;
        case 2:
            x.bound_lo = bound;
            break;
        case 3:
            x.bound_hi = bound + 0.5;
            break;
        case 4:
            x.shape[v] = shape;
            break;
        case 5:
            x.dcblock_on[v] = flag;
            break;
        case 6:
            x.hz_conn[v] = flag;
            break;
        case 7:
            if (detour == 0) x.fm[v][(v + 1) % n] = depth, x.fm_on = 1;
            if (detour == 1) x.symm_conn[v] = 1;
            if (detour == 2) x.bound_lo_conn = 1;
            break;
        case 8:
            x.fmax = hz;
            break;
        default:
            x.ball_loc[v] = bound;
            break; // as if the bounds had jumped
        }
    });
}

// The fast loop's kernels, each where the processor has it.
enum class kernel { sse2, wide, wide512 };
constexpr kernel kKernels[] = {kernel::sse2, kernel::wide, kernel::wide512};

bool kernel_available(kernel k) {
    return k == kernel::sse2 ||
           (k == kernel::wide ? wavefront_avx_available() : wavefront_avx512_available());
}

const char *kernel_name(kernel k) {
    return k == kernel::sse2 ? "SSE2" : k == kernel::wide ? "256-bit" : "256-bit, AVX-512VL";
}

void use_kernel(bounce_state &x, kernel k) {
    x.wavefront_sse2_only = k == kernel::sse2;
    x.wavefront_no_avx512 = k != kernel::wide512;
}

std::string where_of(std::uint64_t seed, int round, int n, t_int mode, kernel k, long block) {
    std::ostringstream s;
    s << "seed " << seed << ", round " << round << ", " << n << " voices, mode " << mode << ", "
      << kernel_name(k) << ", block " << block;
    return s.str();
}

bool same(const void *a, const void *b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

// Outputs and every piece of state the next block reads. A fold's position is compared only
// where one is kept: elsewhere nothing reads it.
bool compare(const bounce_state &a, const bounce_state &b, const block_buffers &fa,
             const block_buffers &pa, long frames, const std::string &where) {
    const int n = static_cast<int>(a.voice_count);
    bool ok = true;
    for (int v = 0; v < n; ++v) {
        if (!same(fa.out[v].data(), pa.out[v].data(), frames * sizeof(double))) {
            long f = 0;
            while (same(&fa.out[v][f], &pa.out[v][f], sizeof(double)))
                ++f;
            const std::string file = testing::TempDir() + "bounce_wavefront_mismatch.f64";
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char *>(fa.out[v].data()), frames * sizeof(double));
            ADD_FAILURE() << where << ": voice " << v << " differs first at frame " << f << " ("
                          << fa.out[v][f] << " against " << pa.out[v][f] << "); output in " << file;
            ok = false;
        }
        const bool fold_same = a.ptr_fold_dir[v] == b.ptr_fold_dir[v] &&
                               (a.ptr_fold_dir[v] == 0 || same(&a.ptr_fold[v], &b.ptr_fold[v], 8));
        if (!same(&a.ball_loc[v], &b.ball_loc[v], 8) || a.direction[v] != b.direction[v] ||
            !fold_same || !same(&a.dc_prev_in[v], &b.dc_prev_in[v], 8) ||
            !same(&a.dc_prev_out[v], &b.dc_prev_out[v], 8) ||
            !same(&a.hzFloat[v], &b.hzFloat[v], 8)) {
            ADD_FAILURE() << where << ": state of voice " << v << " differs (ball " << a.ball_loc[v]
                          << " / " << b.ball_loc[v] << ", direction " << a.direction[v] << " / "
                          << b.direction[v] << ", fold " << a.ptr_fold_dir[v] << " / "
                          << b.ptr_fold_dir[v] << ")";
            ok = false;
        }
    }
    if (!same(&a.bound_hi, &b.bound_hi, 8)) {
        ADD_FAILURE() << where << ": stored upper bound differs";
        ok = false;
    }
    return ok;
}

TEST(WavefrontLoop, MatchesThePlainLoopThroughItsRareCases) {
    const std::uint64_t seed = bounce_test_seed();
    rng_t r{std::mt19937(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)))};
    long wavefront_blocks = 0, blocks = 0, held_blocks = 0, moving_blocks = 0;
    for (const kernel k : kKernels) {
        if (!kernel_available(k)) continue;
        const bool sse2 = k == kernel::sse2;
        for (int round = 0; round < 40; ++round) {
            // Fewer voices than the target's least keep the plain loop, and the 256-bit kernel
            // takes five or more.
            const t_int mode = r.integer(0, 1);
            const int least = static_cast<int>(wavefront_least_voices(mode));
            const int n =
                r.chance(0.05) ? least - 1 : r.integer(sse2 ? least : std::max(5, least), 10);
            const float rates[] = {44100.0f, 48000.0f, 96000.0f, 8000.0f};
            instance_pair p(n, mode, rates[r.integer(0, 3)]);
            use_kernel(p.fast.x, k);
            randomise_stored(r, p, n);
            const long max_block = r.chance(0.5) ? 8 : 300;
            const long frames = 1500;
            block_buffers bf(n, frames), bp(n, frames);
            // Frequency signals, sweeping through the cap and now and then not a number.
            for (int v = 0; v < n; ++v) {
                const bool connected = r.chance(0.35);
                p.both([&](bounce_state &x) { x.hz_conn[v] = connected; });
                const double base = frequency(r), depth = r.uniform(0.0, 3000.0);
                const double rate = r.uniform(0.0005, 0.05);
                for (long f = 0; f < frames; ++f) {
                    double s = base + depth * std::sin(rate * f);
                    if (r.chance(0.002)) s = r.bad();
                    bf.in[v + 2][f] = bp.in[v + 2][f] = s;
                }
                for (long f = 0; f < frames; ++f)
                    bf.in[n + 2 + v][f] = bp.in[n + 2 + v][f] = r.uniform(0.0, 1.0);
            }
            for (long f = 0; f < frames; ++f)
                bf.in[0][f] = bp.in[0][f] = r.uniform(-1.0, -0.5);
            // Symmetry and bound signals that hold each value for a run of frames: a block
            // within one run takes the fast loop, one across a change the plain loop.
            if (r.chance(0.5)) {
                const auto hold = [&](int inlet, double lo, double hi) {
                    for (long f = 0, left = 0; f < frames; ++f, --left) {
                        if (left == 0) {
                            left = r.integer(1, 400);
                            const double v = r.chance(0.05) ? r.bad() : r.uniform(lo, hi);
                            for (long g = f; g < frames && g < f + left; ++g)
                                bf.in[inlet][g] = bp.in[inlet][g] = v;
                        }
                    }
                };
                for (int v = 0; v < n; ++v) {
                    if (!r.chance(0.5)) continue;
                    p.both([&](bounce_state &x) { x.symm_conn[v] = 1; });
                    hold(n + 2 + v, -0.1, 1.1);
                }
                if (r.chance(0.4)) {
                    p.both([](bounce_state &x) { x.bound_lo_conn = 1; });
                    hold(0, -1.2, -0.4);
                }
                if (r.chance(0.4)) {
                    p.both([](bounce_state &x) { x.bound_hi_conn = 1; });
                    hold(1, -0.5, 1.2); // now and then below the lower bound: raised
                }
            }
            long done = 0;
            for (long block = 0; done < frames; ++block) {
                const long len =
                    std::min<long>(r.integer(0, static_cast<int>(max_block)), frames - done);
                auto fi = bf.ins_at(done), pi = bp.ins_at(done);
                auto fo = bf.outs_at(done), po = bp.outs_at(done);
                ++blocks;
                if (bounce_wavefront_block(&p.fast.x, fi.data(), fo.data(), len)) {
                    ++wavefront_blocks;
                    bool held = p.fast.x.bound_lo_conn || p.fast.x.bound_hi_conn;
                    for (int v = 0; v < n; ++v)
                        held = held || p.fast.x.symm_conn[v];
                    held_blocks += held;
                    bool moving = false;
                    for (int v = 0; v < n; ++v)
                        for (long f = 1; f < len && p.fast.x.symm_conn[v]; ++f)
                            moving = moving || fi[n + 2 + v][f] != fi[n + 2 + v][0];
                    moving_blocks += moving;
                } else {
                    bounce_render_block_plain(&p.fast.x, fi.data(), fo.data(), len);
                }
                bounce_render_block_plain(&p.plain.x, pi.data(), po.data(), len);
                block_buffers fa(n, len), pa(n, len);
                for (int v = 0; v < n; ++v) {
                    std::copy_n(fo[v], len, fa.out[v].begin());
                    std::copy_n(po[v], len, pa.out[v].begin());
                }
                if (!compare(p.fast.x, p.plain.x, fa, pa, len,
                             where_of(seed, round, n, mode, k, block)))
                    return;
                done += len;
                if (r.chance(0.3)) change_something(r, p, n);
                if (r.chance(0.05)) randomise_stored(r, p, n);
            }
        }
    }
    // Most blocks must have taken the wavefront, or this test would test nothing new; with
    // SIMD128 the shaper takes it from seven voices only, and two blocks in five must.
#if defined(__wasm_simd128__)
    EXPECT_GT(wavefront_blocks * 5, blocks * 2) << "seed " << seed;
#else
    EXPECT_GT(wavefront_blocks * 2, blocks) << "seed " << seed;
#endif
    EXPECT_GT(held_blocks, 0) << "seed " << seed;
    EXPECT_GT(moving_blocks, 0) << "seed " << seed;
}

// One depth of the matrix: mostly modest, now and then large enough to reach the cap, and now
// and then not a number or infinite.
double depth_of(rng_t &r) {
    if (r.chance(0.04)) return r.chance(0.5) ? kNaN : (r.chance(0.5) ? kInf : -kInf);
    return r.chance(0.2) ? r.uniform(-40.0, 40.0) : r.uniform(-0.6, 0.6);
}

// The matrix for both instances: kind 0 the one entry from voice u to voice v, 1 a few entries,
// 2 every entry, 3 the entries that the kernels order in time (from at most two voices above
// each target).
void set_matrix(rng_t &r, instance_pair &p, int n, int kind, int u, int v) {
    double fm[kMaxVoices][kMaxVoices] = {};
    if (kind == 0) fm[u][v] = depth_of(r);
    for (int i = 0; i < n; ++i) {
        for (int t = 0; t < n; ++t) {
            if (kind == 1 && r.chance(0.15)) fm[i][t] = depth_of(r);
            if (kind == 2 || (kind == 3 && i - t <= 2 && r.chance(0.6))) fm[i][t] = depth_of(r);
        }
    }
    p.both([&](bounce_state &x) {
        x.fm_on = 1;
        for (int i = 0; i < n; ++i)
            for (int t = 0; t < n; ++t)
                x.fm[i][t] = fm[i][t];
    });
}

// The blocks with the matrix on that each fast path took.
struct matrix_counts {
    long wavefront = 0, serial = 0;
};

// Renders `frames` frames of both instances in blocks cut at random frames, the fast one through
// the wavefront or else the matrix's serial loop where they take the block, and compares each
// block; between blocks `between` changes both alike.
template <class F>
bool render_pair(rng_t &r, instance_pair &p, block_buffers &bf, block_buffers &bp, long frames,
                 long max_block, const std::string &where, matrix_counts &counts, F between) {
    const int n = static_cast<int>(p.fast.x.voice_count);
    long done = 0;
    for (long block = 0; done < frames; ++block) {
        const long len = std::min<long>(r.integer(0, static_cast<int>(max_block)), frames - done);
        auto fi = bf.ins_at(done), pi = bp.ins_at(done);
        auto fo = bf.outs_at(done), po = bp.outs_at(done);
        const bool fm_on = p.fast.x.fm_on != 0;
        if (bounce_wavefront_block(&p.fast.x, fi.data(), fo.data(), len)) {
            counts.wavefront += fm_on;
        } else if (bounce_matrix_block(&p.fast.x, fi.data(), fo.data(), len)) {
            counts.serial += 1;
        } else {
            bounce_render_block_plain(&p.fast.x, fi.data(), fo.data(), len);
        }
        bounce_render_block_plain(&p.plain.x, pi.data(), po.data(), len);
        block_buffers fa(n, len), pa(n, len);
        for (int v = 0; v < n; ++v) {
            std::copy_n(fo[v], len, fa.out[v].begin());
            std::copy_n(po[v], len, pa.out[v].begin());
        }
        if (!compare(p.fast.x, p.plain.x, fa, pa, len, where + ", block " + std::to_string(block)))
            return false;
        done += len;
        between();
    }
    return true;
}

// Frequency signals on some voices, sweeping through the cap and now and then not a number, and
// symmetry signals that hold each value for a run of frames (or move, which leaves the matrix's
// blocks to the plain loop).
void matrix_signals(rng_t &r, instance_pair &p, block_buffers &bf, block_buffers &bp, int n,
                    long frames) {
    for (int v = 0; v < n; ++v) {
        const bool hz = r.chance(0.3), symm = r.chance(0.2);
        p.both([&](bounce_state &x) {
            x.hz_conn[v] = hz;
            x.symm_conn[v] = symm;
        });
        const double base = frequency(r), depth = r.uniform(0.0, 3000.0);
        const double rate = r.uniform(0.0005, 0.05);
        const long run = r.chance(0.7) ? frames : 1;
        const double symmetry = r.uniform(0.0, 1.0);
        for (long f = 0; f < frames; ++f) {
            double s = base + depth * std::sin(rate * f);
            if (r.chance(0.002)) s = r.bad();
            bf.in[v + 2][f] = bp.in[v + 2][f] = s;
            bf.in[n + 2 + v][f] = bp.in[n + 2 + v][f] =
                f % run == 0 ? r.uniform(0.0, 1.0) : symmetry;
        }
    }
}

// The matrix on the fast paths against the plain loop: a single entry at every (from, to) of ten
// voices, then random patches with several entries, every entry, or those the kernels take,
// depths not a number or infinite, depths changed and the matrix switched off and on between
// blocks, with frequency and symmetry signals. Every kernel the processor has.
TEST(WavefrontLoop, MatchesThePlainLoopWithTheMatrix) {
    const std::uint64_t seed = bounce_test_seed();
    rng_t r{std::mt19937(static_cast<std::mt19937::result_type>(seed ^ (seed >> 40)))};
    matrix_counts counts;
    const auto where = [seed](const char *what, int n, t_int mode, kernel k) {
        return "seed " + std::to_string(seed) + ", " + what + ", " + std::to_string(n) +
               " voices, mode " + std::to_string(mode) + ", " + kernel_name(k);
    };
    for (const kernel k : kKernels) {
        if (!kernel_available(k)) continue;
        for (const t_int mode : {0, 1}) {
            constexpr int n = 10;
            for (int u = 0; u < n; ++u) {
                for (int v = 0; v < n; ++v) {
                    instance_pair p(n, mode, 44100.0f);
                    use_kernel(p.fast.x, k);
                    randomise_stored(r, p, n);
                    constexpr long frames = 200;
                    block_buffers bf(n, frames), bp(n, frames);
                    matrix_signals(r, p, bf, bp, n, frames);
                    set_matrix(r, p, n, 0, u, v);
                    const std::string at = where("single entry", n, mode, k) + ", from " +
                                           std::to_string(u) + " to " + std::to_string(v);
                    if (!render_pair(r, p, bf, bp, frames, 64, at, counts, [] {})) return;
                }
            }
        }
        for (int round = 0; round < 60; ++round) {
            const t_int mode = r.integer(0, 1);
            const int n = r.integer(static_cast<int>(wavefront_least_voices(mode)), 10);
            const float rates[] = {44100.0f, 48000.0f, 96000.0f, 8000.0f};
            instance_pair p(n, mode, rates[r.integer(0, 3)]);
            use_kernel(p.fast.x, k);
            randomise_stored(r, p, n);
            constexpr long frames = 1200;
            block_buffers bf(n, frames), bp(n, frames);
            matrix_signals(r, p, bf, bp, n, frames);
            const int kind = r.integer(1, 3);
            set_matrix(r, p, n, kind, 0, 0);
            const auto between = [&] {
                if (r.chance(0.15)) {
                    const int i = r.integer(0, n - 1), t = r.integer(0, n - 1);
                    const double d = r.chance(0.3) ? 0.0 : depth_of(r);
                    p.both([&](bounce_state &x) { x.fm[i][t] = d; });
                }
                if (r.chance(0.1)) {
                    const t_bool on = !p.fast.x.fm_on;
                    p.both([&](bounce_state &x) { x.fm_on = on; });
                }
                if (r.chance(0.1)) change_something(r, p, n), set_matrix(r, p, n, kind, 0, 0);
            };
            if (!render_pair(r, p, bf, bp, frames, r.chance(0.5) ? 8 : 300,
                             where("random matrix", n, mode, k), counts, between))
                return;
        }
    }
    // Both fast paths must have taken the matrix, or this test tested nothing new.
    EXPECT_GT(counts.wavefront, 0) << "seed " << seed;
    EXPECT_GT(counts.serial, 0) << "seed " << seed;
}

// The run in blocks of random lengths, the fast instance through the fast loop where it takes
// the block, each block's outputs and states compared.
bool render_in_random_blocks(rng_t &r, instance_pair &p, block_buffers &bf, block_buffers &bp,
                             long frames, std::uint64_t seed, int round, kernel k, long &blocks,
                             long &wavefront_blocks) {
    const int n = static_cast<int>(p.fast.x.voice_count);
    long done = 0;
    for (long block = 0; done < frames; ++block) {
        const long len = std::min<long>(r.integer(1, 128), frames - done);
        auto fi = bf.ins_at(done), pi = bp.ins_at(done);
        auto fo = bf.outs_at(done), po = bp.outs_at(done);
        ++blocks;
        if (bounce_wavefront_block(&p.fast.x, fi.data(), fo.data(), len))
            ++wavefront_blocks;
        else
            bounce_render_block_plain(&p.fast.x, fi.data(), fo.data(), len);
        bounce_render_block_plain(&p.plain.x, pi.data(), po.data(), len);
        block_buffers fa(n, len), pa(n, len);
        for (int v = 0; v < n; ++v) {
            std::copy_n(fo[v], len, fa.out[v].begin());
            std::copy_n(po[v], len, pa.out[v].begin());
        }
        if (!compare(p.fast.x, p.plain.x, fa, pa, len,
                     where_of(seed, round, n, p.fast.x.mode, k, block)))
            return false;
        done += len;
    }
    return true;
}

// Symmetry signals on every voice that move slowly, as a modulator sweeps them, over ranges and
// frequencies where the gradient limiter acts on many frames: the kernels step most of those
// frames themselves. The sweeps reach both ends of the symmetry's range and beyond, hold now and
// then, and carry a value that is not finite now and then; held ones run under the matrix in
// some rounds, whose modulated frequencies the limiter then reads.
TEST(WavefrontLoop, MatchesThePlainLoopWhereTheLimiterActsOnSymmetrySignals) {
    const std::uint64_t seed = bounce_test_seed() + 1;
    rng_t r{std::mt19937(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)))};
    long wavefront_blocks = 0, blocks = 0;
    for (const kernel k : kKernels) {
        if (!kernel_available(k)) continue;
        for (int round = 0; round < 24; ++round) {
            const t_int mode = r.integer(0, 1);
            const int least = static_cast<int>(wavefront_least_voices(mode));
            const int n = r.integer(k == kernel::sse2 ? least : std::max(5, least), 10);
            instance_pair p(n, mode, r.chance(0.5) ? 44100.0f : 8000.0f);
            use_kernel(p.fast.x, k);
            randomise_stored(r, p, n);
            const double narrow = r.uniform(0.05, 1.0); // a range the balls crowd
            p.both([&](bounce_state &x) {
                x.bound_lo = -narrow;
                x.bound_hi = narrow;
                x.bound_lo_conn = x.bound_hi_conn = 0;
                x.fm_on = 0;
                if (mode == 1) x.exact = 0;
            });
            const long frames = 1200;
            block_buffers bf(n, frames), bp(n, frames);
            const bool moving = r.chance(0.7);
            for (int v = 0; v < n; ++v) {
                const bool hz = r.chance(0.3);
                const double f0 = r.uniform(100.0, 3000.0);
                p.both([&](bounce_state &x) {
                    x.symm_conn[v] = 1;
                    x.hz_conn[v] = hz;
                    x.hzFloat[v] = f0;
                });
                const double ends[] = {0.0, 0.0005, 0.001, 0.999, 0.9995, 1.0, 1.2, -0.2};
                const double centre = r.chance(0.2) ? ends[r.integer(0, 7)] : r.uniform(0.0, 1.0);
                const double depth = moving ? r.uniform(0.0, 0.3) : 0.0;
                const double rate = r.uniform(0.0005, 0.01);
                for (long f = 0; f < frames; ++f) {
                    double s = centre + depth * std::sin(rate * f);
                    if (r.chance(0.002)) s = r.bad();
                    bf.in[n + 2 + v][f] = bp.in[n + 2 + v][f] = s;
                    bf.in[v + 2][f] = bp.in[v + 2][f] = f0 + 200.0 * std::sin(rate * f);
                }
            }
            if (!moving && r.chance(0.5)) set_matrix(r, p, n, 3, 0, 0);
            if (!render_in_random_blocks(r, p, bf, bp, frames, seed, round, k, blocks,
                                         wavefront_blocks))
                return;
        }
    }
    EXPECT_GT(wavefront_blocks * 2, blocks) << "seed " << seed;
}

// Gradients other than 2 on every voice, stored or from symmetry signals that hold, stored
// frequencies, ranges the balls crowd: the limiter acts on many frames of the upper voices, which
// the kernels of stored values then step in the vector.
TEST(WavefrontLoop, MatchesThePlainLoopWhereTheLimiterActsOnStoredGradients) {
    const std::uint64_t seed = bounce_test_seed() + 2;
    rng_t r{std::mt19937(static_cast<std::mt19937::result_type>(seed ^ (seed >> 29)))};
    long wavefront_blocks = 0, blocks = 0;
    for (const kernel k : kKernels) {
        if (!kernel_available(k)) continue;
        for (int round = 0; round < 16; ++round) {
            const t_int mode = r.integer(0, 1);
            const int least = static_cast<int>(wavefront_least_voices(mode));
            const int n = r.integer(k == kernel::sse2 ? least : std::max(5, least), 10);
            instance_pair p(n, mode, r.chance(0.5) ? 44100.0f : 8000.0f);
            use_kernel(p.fast.x, k);
            randomise_stored(r, p, n);
            const double narrow = r.uniform(0.05, 1.0);
            p.both([&](bounce_state &x) {
                x.bound_lo = -narrow;
                x.bound_hi = narrow;
                x.bound_lo_conn = x.bound_hi_conn = 0;
                x.fm_on = 0;
                if (mode == 1) x.exact = 0;
            });
            const long frames = 1200;
            block_buffers bf(n, frames), bp(n, frames);
            for (int v = 0; v < n; ++v) {
                const bool signal = r.chance(0.5);
                const double symmetry = r.uniform(0.05, 0.95), f0 = r.uniform(100.0, 3000.0);
                const double a = 1.0 / symmetry;
                p.both([&](bounce_state &x) {
                    x.symm_conn[v] = signal;
                    x.hz_conn[v] = 0;
                    x.hzFloat[v] = f0;
                    x.grad[v] = a;
                });
                for (long f = 0; f < frames; ++f)
                    bf.in[n + 2 + v][f] = bp.in[n + 2 + v][f] = symmetry;
            }
            if (!render_in_random_blocks(r, p, bf, bp, frames, seed, round, k, blocks,
                                         wavefront_blocks))
                return;
        }
    }
    EXPECT_GT(wavefront_blocks * 2, blocks) << "seed " << seed;
}

// A bound signal of one of several shapes over the run: a slow sweep, a jump every frame, a ramp
// across the whole range (so that the bounds cross each other and the balls), or runs of held
// values between moving stretches; now and then a non-finite or far-off sample.
void bound_signal(rng_t &r, std::vector<t_double> &in, std::vector<t_double> &in2, double lo,
                  double hi) {
    const long frames = static_cast<long>(in.size());
    const int shape = r.integer(0, 3);
    const double base = r.uniform(lo, hi), depth = r.uniform(0.0, hi - lo);
    const double rate = r.uniform(0.0002, 0.05), to = r.uniform(-1.2, 1.2);
    const double bad_chance = r.chance(0.3) ? 0.002 : 0.0;
    double held = base;
    long left = 0;
    for (long f = 0; f < frames; ++f) {
        double s;
        if (shape == 0) {
            s = base + depth * std::sin(rate * f);
        } else if (shape == 1) {
            s = r.uniform(lo, hi);
        } else if (shape == 2) {
            s = base + (to - base) * f / frames;
        } else {
            if (left == 0) {
                left = r.integer(1, 200);
                held = r.chance(0.5) ? kNaN : r.uniform(lo, hi); // NaN: this run moves
            }
            --left;
            s = held == held ? held : base + depth * std::sin(rate * f);
        }
        if (r.chance(bad_chance)) s = r.chance(0.5) ? r.bad() : 1.0e5;
        in[f] = in2[f] = s;
    }
}

TEST(WavefrontLoop, MatchesThePlainLoopWithMovingBounds) {
    const std::uint64_t seed = bounce_test_seed();
    rng_t r{std::mt19937(static_cast<std::mt19937::result_type>(seed ^ (seed >> 33) ^ 0x5eed))};
    long moving_fast = 0, moving_blocks = 0, parted = 0;
    for (const kernel k : kKernels) {
        if (!kernel_available(k)) continue;
        const bool sse2 = k == kernel::sse2;
        for (int round = 0; round < 30; ++round) {
            const t_int mode = r.integer(0, 1);
            const int least = static_cast<int>(wavefront_least_voices(mode));
            const int n = r.integer(sse2 ? least : std::max(5, least), 10);
            instance_pair p(n, mode, r.chance(0.5) ? 44100.0f : 8000.0f);
            use_kernel(p.fast.x, k);
            randomise_stored(r, p, n);
            const long frames = 2400;
            const long max_blocks[] = {8, 64, 300, 1100};
            const long max_block = max_blocks[r.integer(0, 3)];
            block_buffers bf(n, frames), bp(n, frames);
            // One bound or both; the other stored, whose raise later frames read back.
            const int which = r.integer(0, 2);
            const bool lo_conn = which != 1, hi_conn = which != 0;
            p.both([&](bounce_state &x) {
                x.bound_lo_conn = lo_conn;
                x.bound_hi_conn = hi_conn;
            });
            bound_signal(r, bf.in[0], bp.in[0], -1.2, 0.3);
            bound_signal(r, bf.in[1], bp.in[1], -0.6, 1.2);
            // Frequency and symmetry signals on some voices, the symmetries moving or held; in
            // two rounds of five neither, so that only the bounds are read per frame.
            const bool signals = r.chance(0.6);
            for (int v = 0; v < n; ++v) {
                const bool hz = signals && r.chance(0.3), symm = signals && r.chance(0.2);
                p.both([&](bounce_state &x) {
                    x.hz_conn[v] = hz;
                    x.symm_conn[v] = symm;
                });
                const double base = frequency(r), held = r.uniform(0.0, 1.0);
                const bool moving = r.chance(0.5);
                for (long f = 0; f < frames; ++f) {
                    bf.in[v + 2][f] = bp.in[v + 2][f] = base + 200.0 * std::sin(0.01 * f);
                    bf.in[n + 2 + v][f] = bp.in[n + 2 + v][f] =
                        moving ? 0.5 + 0.45 * std::sin(0.003 * f + v) : held;
                }
            }
            long done = 0;
            for (long block = 0; done < frames; ++block) {
                const long len =
                    std::min<long>(r.integer(0, static_cast<int>(max_block)), frames - done);
                auto fi = bf.ins_at(done), pi = bp.ins_at(done);
                auto fo = bf.outs_at(done), po = bp.outs_at(done);
                bool moving = false;
                for (int inlet = 0; inlet < 2; ++inlet)
                    for (long f = 1; f < len && (inlet == 0 ? lo_conn : hi_conn); ++f)
                        moving = moving || !same(&fi[inlet][f], &fi[inlet][0], 8);
                moving_blocks += moving;
                if (bounce_wavefront_block(&p.fast.x, fi.data(), fo.data(), len)) {
                    moving_fast += moving;
                    parted += len > kWavefrontBoundFrames;
                } else {
                    bounce_render_block_plain(&p.fast.x, fi.data(), fo.data(), len);
                }
                bounce_render_block_plain(&p.plain.x, pi.data(), po.data(), len);
                block_buffers fa(n, len), pa(n, len);
                for (int v = 0; v < n; ++v) {
                    std::copy_n(fo[v], len, fa.out[v].begin());
                    std::copy_n(po[v], len, pa.out[v].begin());
                }
                if (!compare(p.fast.x, p.plain.x, fa, pa, len,
                             where_of(seed, round, n, mode, k, block) + ", moving bounds"))
                    return;
                done += len;
                // Now and then a stored value changes, or the balls jump.
                if (r.chance(0.2)) {
                    change_something(r, p, n);
                    p.both([&](bounce_state &x) { x.bound_lo_conn = lo_conn; });
                }
            }
        }
    }
    // Most blocks with a moving bound must take the kernels (some hold a non-finite sample).
    EXPECT_GT(moving_fast * 3, moving_blocks * 2) << "seed " << seed;
    EXPECT_GT(parted, 0) << "seed " << seed;
}

// An engine record placed `offset` bytes past a 32-byte boundary, as a host's allocator may place
// it: scsynth puts a unit right after its synth's controls, at 4-byte boundaries.
constexpr std::size_t kPlacementSpan = 32; // the widest vector the kernels load

struct placed_instance {
    checked_heap heap;
    std::vector<unsigned char> space;
    bounce_state *x = nullptr;

    placed_instance(int n, t_int mode, std::size_t offset)
        : space(sizeof(bounce_state) + 2 * kPlacementSpan) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(space.data());
        const std::size_t base = (kPlacementSpan - at % kPlacementSpan) % kPlacementSpan;
        x = new (space.data() + base + offset) bounce_state{};
        EXPECT_TRUE(
            bounce_create(x, bounce_clamp_creation({n, {}, {}, mode}), 44100.0, heap.allocator()));
    }
    ~placed_instance() {
        bounce_release(x, heap.allocator());
        EXPECT_TRUE(heap.live.empty());
    }
};

TEST(WavefrontLoop, RendersTheSameWhereverTheRecordLies) {
    // A record at 4 mod 8 is below its type's alignment, which the undefined-behaviour checker
    // reports by design; there the binding moves the record onto its alignment.
#if defined(BOUNCE_CHECKS_ALIGNMENT)
    constexpr std::size_t kStep = alignof(bounce_state);
#else
    constexpr std::size_t kStep = 4;
#endif
    constexpr long kFrames = 192;
    for (const kernel k : kKernels) {
        if (!kernel_available(k)) continue;
        for (const int n : {3, 5, 10}) {
            for (const t_int mode : {0, 1}) {
                // The voice counts that take the fast loop on this target.
                if (n < wavefront_least_voices(mode)) continue;
                // The reference: the plain loop on a record where the compiler put it.
                engine_instance plain({n, {}, {}, mode});
                block_buffers bp(n, kFrames);
                for (int v = 0; v < n; ++v) {
                    plain.x.hzFloat[v] = 110.0 * (v + 1);
                    plain.x.shape[v] = 0.5;
                }
                plain.x.hz_conn[1] = 1; // a frequency signal on one voice
                for (long f = 0; f < kFrames; ++f)
                    bp.in[3][f] = 300.0 + f;
                bounce_render_block_plain(&plain.x, bp.ins.data(), bp.outs.data(), kFrames);
                for (std::size_t offset = 0; offset < kPlacementSpan; offset += kStep) {
                    placed_instance p(n, mode, offset);
                    bounce_state &x = *p.x;
                    use_kernel(x, k);
                    for (int v = 0; v < n; ++v) {
                        x.hz_conn[v] = x.symm_conn[v] = 0;
                        x.hzFloat[v] = 110.0 * (v + 1);
                        x.shape[v] = 0.5;
                    }
                    x.bound_lo_conn = x.bound_hi_conn = 0;
                    x.hz_conn[1] = 1;
                    block_buffers bf(n, kFrames);
                    bf.in = bp.in;
                    // Two blocks: the first builds the cached rows, the second reads them back.
                    for (const long start : {0L, kFrames / 2}) {
                        auto fi = bf.ins_at(start), fo = bf.outs_at(start);
                        ASSERT_TRUE(bounce_wavefront_block(&x, fi.data(), fo.data(), kFrames / 2))
                            << "offset " << offset;
                    }
                    for (int v = 0; v < n; ++v)
                        ASSERT_TRUE(
                            same(bf.out[v].data(), bp.out[v].data(), kFrames * sizeof(double)))
                            << "offset " << offset << ", " << n << " voices, mode " << mode << ", "
                            << kernel_name(k) << ", voice " << v;
                }
            }
        }
    }
}

} // namespace
