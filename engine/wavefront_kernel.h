// The wavefront kernel: one block of the chained balls, stepped along s = A f + v, the voices of
// one group (v mod A) together in vectors of V::W lanes, without a branch on a direction or a
// turn.
//
// Included only by the files that instantiate it (wavefront_sse2_*.cpp, wavefront_avx_*.cpp),
// each with its own vector type V from an unnamed namespace (lanes_sse2.h, lanes_avx.h), so every
// function here stays inside the file that compiled it for its instruction set. Nothing here calls
// an engine function: the rare voice-frames go back through the job's pointer.
//
// Why each selection is exact (every value finite, bounds and balls of modest magnitude, which
// the loop checks per block): a rising ball that does not turn lands at or below hi, a falling
// one at or above lo; a turned ball folds back by at most half the width (the limiter's bound),
// so it stays inside the far bound. After the step only one side of the clamp can act, the one
// that keeps the new direction, and min(hi, max(lo, q)) is the clamp. A voice-frame that breaks
// those premises is rare and goes to the plain code: its range narrowed to the least width, its
// frequency capped or floored, its gradient limited, or its ball already beyond the bound it
// moves to.
#pragma once

#include "limiter.h"
#include "motion_formulas.h"
#include "ptr_corner.h"
#include "shaper_curve.h"
#include "symmetry.h"
#include "wavefront_job.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

// One double as a lane type whose select reads one of two values from memory: a branch on the
// kind of each turn would be mispredicted about as often as it is taken. Internal, as each file
// that includes this header is built for its own instruction set.
struct scalar_pick {
    using vd = t_double;
    using mask = bool;
    static vd add(vd a, vd b) { return a + b; }
    static vd sub(vd a, vd b) { return a - b; }
    static vd mul(vd a, vd b) { return a * b; }
    static vd div(vd a, vd b) { return a / b; }
    static vd blend(mask m, vd a, vd b) {
        const vd pick[2] = {b, a};
        return pick[m];
    }
};

} // namespace

namespace wavefront {

// Constants, not calls: a file built for another instruction set must emit no shared function.
constexpr t_double kInf = std::numeric_limits<t_double>::infinity();
constexpr t_double kNaN = std::numeric_limits<t_double>::quiet_NaN();
constexpr t_double kMaxFinite = std::numeric_limits<t_double>::max();
// What a lane without a voice reads as its frequency: any value that is never rare.
constexpr t_double kPaddingFrequency = 1.0;
// The least width of the loop (kWavefrontLeastWidth): 0.0044 with a margin for rounding.
constexpr t_double kLeastWidth = 0.0044 * 1.000001;
constexpr t_double kLeastFrequency = 0.001;
constexpr int kTableLast = 2047;
// The limiter's margins (limiter.h, wavefront_loop.cpp).
constexpr t_double kLimiterMargin = 1.000001, kTightLimiterMargin = 1.0 + 0x1p-50;
// What a lane without a voice reads as its gradient: any value that is never rare.
constexpr t_double kPaddingGradient = 2.0;

// MODE 0 shaper, 1 PTR; IN: what is read per frame, 0 nothing (stored values), 1 the frequencies
// (some voice has a frequency signal), 2 the frequencies, the gradients and the outer bounds
// (some voice has a moving symmetry signal), 3 the outer bounds (a bound signal moves), 4 the
// frequencies and the outer bounds, 5 the frequencies modulated by the matrix, 6 nothing, for
// gradients other than 2 (LIM below); A: the groups (2 or 3, more for some matrices); N0, N1, N2:
// vectors of each group (N0 the most).
template <class V, int MODE, int IN, int A, int N0, int N1, int N2> struct kernel {
    static constexpr bool SIG = IN == 1 || IN == 2 || IN == 4 || IN == 5, SYM = IN == 2,
                          BND = IN >= 2 && IN <= 4, FM = IN == 5;
    // The lanes only the limiter makes rare stepped within the step (limit_in_step): where
    // symmetries away from one half make them common. Elsewhere the code it adds to the step
    // costs more than it saves.
    static constexpr bool LIM = IN == 2 || IN == 6;
    using vd = typename V::vd;
    static constexpr int W = V::W;
    static constexpr int NV = N0;
    // More than three groups only with the matrix, two-lane vectors, one to a group.
    static_assert(A == 2 || A == 3 || (FM && A <= kWavefrontMaxGroups && W == 2 && N0 == 1));
    static constexpr int vectors(int p) { return p == 0 ? N0 : p == 1 ? N1 : N2; }
    // Vector index 1..NV holds lanes (j - 1) * W .. j * W - 1 of a group; 0 and NV + 1 are the
    // edges that the neighbour shifts read: below voice 0 is -inf, above the top voice NaN.
    static constexpr int NX = NV + 2;
    // Mode 1 computes each corner in the step for every lane and keeps it where the lane
    // turned, where three groups fill the 256-bit vectors (nine or ten voices: measured faster
    // there) and the slopes are the rows'. Otherwise it records the turns and computes their
    // corners, one by one, after every K steps of a group, which costs by the turn rather than
    // by the lane: with a moving symmetry each lane's corner parts would take a division a step.
    static constexpr bool CI = MODE == 1 && W == 4 && A == 3 && !SYM;
    static constexpr bool ST = MODE == 1 && !CI;
    // Steps of one group per turn history word (W bits a step). Mode 0 shapes after every 16
    // steps, which bounds its staged samples.
    static constexpr int K = ST ? 64 / W : 16;
    // The staging of another mode takes one entry.
    static constexpr int K0 = MODE == 0 ? K : 1, K1 = ST ? K : 1;
    static_assert(NV * W <= kWavefrontSlots);
    static constexpr int S = wavefront_group_lanes(A);
    static_assert(NV * W <= S && A * S <= kWavefrontRowLanes);

    wavefront_job &job;
    const wavefront_cache &cache;
    long frames;
    int n;
    // Motion state, by group and vector. fold is NaN where no fold is kept; fold_rising is the
    // direction it was kept for, compared with the voice's direction when it next steps. A lane
    // without a voice has a NaN ball, which fails every test (it never turns, is never rare and
    // stays NaN) and which min() passes over when the top voice takes its ceiling; its constants
    // (+inf bounds) make its width NaN too.
    // Local to run(), so that the compiler may keep it in registers across the steps.
    struct motion {
        vd ball[A][NX], rising[A][NX], fold[A][NX], fold_rising[A][NX];
    };
    // Per-lane addresses: lane l of vector j writes frame h - lane at out + 8 h, h = s div A.
    std::uintptr_t out_at[A][NX][W];
    const t_double *hz_at[A][NX][W]; // a frequency signal, or the stored value (mask 0)
    long hz_mask[A][NX][W];
    // With SYM: the lanes of a vector with a frequency signal, as bits; the stored frequencies
    // (padding where no voice) and their t before the cap.
    static constexpr int HA = SYM ? A : 1, HX = SYM ? NX : 1;
    int hz_lanes[HA][HX];
    alignas(32) t_double hz_stored[HA][HX][W];
    alignas(32) t_double t_stored[HA][HX][W];
    // With SYM: a symmetry signal, or the stored gradient (mask 0, and lane bits clear).
    const t_double *symm_at[A][NX][W];
    long symm_mask[A][NX][W];
    alignas(32) t_double symm_lanes[A][NX][W];
    // Staged corners: the turns of the last steps of each group, and the bound each turned at.
    std::uint64_t hist_turn[A][NX];
    alignas(32) t_double staged_bound[A][K1][NV * W];
    alignas(32) t_double staged_rising[A][K1][NV * W]; // the direction before
    // Staged corners: each step's t where it is not the block's (with a signal, or capped; else
    // 0).
    alignas(32) t_double staged_t[A][K1][NV * W];
    // With SYM: each step's slopes, for its corners.
    static constexpr int KS = SYM ? K1 : 1;
    alignas(32) t_double staged_a[A][KS][NV * W];
    alignas(32) t_double staged_b[A][KS][NV * W];
    // Mode 0: each step's positions and phases, shaped after K steps of a group (in line, the
    // chain from a ball to its shaped sample, two divisions and a table read long, holds up the
    // motion), and the lanes each step leaves to that pass.
    alignas(32) t_double staged_pos[A][K0][NV * W];
    alignas(32) t_double staged_mid[A][K0][NV * W];
    alignas(32) t_double staged_half[A][K0][NV * W];
    alignas(32) t_double staged_ph[A][K0][NV * W];
    int staged_lanes[A][K0][NX];
    int valid_lanes[A][NX]; // the lanes of a vector that hold a voice, as bits
    // With FM: the balls as each group's step h leaves them, the whole vector at row h mod kRing
    // in the lanes of the rows (lane k of a group at frame h - k; the row before the block's
    // first step holds the balls before the block); the lanes of a vector that the matrix
    // modulates, and those whose balls it reads, as bits; and for each entry of each voice the
    // lane of its ball and that lane's lag k less one where the ball is the frame before's.
    static constexpr int kRing = 16;
    static constexpr int kRingRows = FM ? kRing : 1;
    alignas(32) t_double ring[kRingRows][kWavefrontRowLanes];
    int fm_lanes[A][NX], fm_sources[A][NX];
    // With FM: the vectors that move at their stored constants (moves_of); the group whose
    // balls in the same lanes are the one entry of each modulated lane, else -1, with the
    // lanes' depths (0 elsewhere) and the modulated lanes as masks.
    bool fm_stored[A][NX];
    bool fm_rows_f0[A][NX]; // no lane with a frequency signal: the inputs are the rows' f0
    int fm_same_lane[A][NX];
    alignas(32) t_double fm_depths[FM ? A : 1][NX][W];
    alignas(32) t_double fm_lane_masks[FM ? A : 1][NX][W];
    int fm_lane[FM ? kWavefrontMaxVoices : 1][kWavefrontMaxVoices];
    long fm_lag[FM ? kWavefrontMaxVoices : 1][kWavefrontMaxVoices];
    // With FM: all bits set in lane l of lane_mask[l], to put a lane's sum into its vector
    // without a store that a vector load would have to wait for.
    alignas(32) t_double lane_mask[FM ? W : 1][W];
    long count[A];
    long last_frame[A]; // h of the group's last step

    const t_double *const rows; // job.rows, in a member no store can alias

    kernel(wavefront_job &j) : job(j), cache(*j.cache), frames(j.frames), n(j.n), rows(j.rows) {}

    static int voice_of(int p, int j, int l) { return p + A * ((j - 1) * W + l); }
    // A constant of vector j (1..NV) of group p.
    [[gnu::always_inline]] inline vd c(wavefront_field f, int p, int j) const {
        return V::load(&rows[f * kWavefrontRowLanes + p * S + (j - 1) * W]);
    }

    // With FM: voice v's lane bits (modulated, read by a sum) and whether its vector may move at
    // the stored constants or read its input from the rows.
    void setup_matrix_lane(int v, int p, int j, int l) {
        const wavefront_matrix &fm = *job.fm;
        const wavefront_voice &wv = job.voice[v];
        if (fm.count[v] > 0) fm_lanes[p][j] |= 1 << l;
        // |1 f| is f unless f is negative; a NaN goes to the floor either way.
        if (fm.count[v] > 0 || wv.hz || cache.signal[v] || cache.voice[v].f0 < 0.0)
            fm_stored[p][j] = false;
        if (wv.hz) fm_rows_f0[p][j] = false;
        for (int t = 0; t < n; ++t)
            for (int e = 0; e < fm.count[t]; ++e)
                if (fm.from[t][e] == v) fm_sources[p][j] |= 1 << l;
    }

    // With SYM: each vector's stored frequencies and their t before the cap, divided once a block.
    void setup_stored_t() {
        for (int p = 0; p < A; ++p) {
            for (int j = 0; j < NX; ++j) {
                for (int l = 0; l < W; ++l)
                    hz_stored[p][j][l] = *hz_at[p][j][l];
                V::store(t_stored[p][j], free_t(V::load(hz_stored[p][j])));
            }
        }
    }

    void setup(motion &m) {
        // Every lane starts as padding; then each voice fills its own lane.
        alignas(32) t_double bl[A][NX][W], rs[A][NX][W], fo[A][NX][W], fr[A][NX][W];
        for (int p = 0; p < A; ++p) {
            for (int j = 0; j < NX; ++j) {
                for (int l = 0; l < W; ++l) {
                    // Lane W - 1 of vector 0 of the last group is voice -1: it must read -inf.
                    bl[p][j][l] = p == A - 1 && j == 0 ? -kInf : kNaN;
                    rs[p][j][l] = fr[p][j][l] = 0.0;
                    fo[p][j][l] = kNaN;
                    out_at[p][j][l] = 0;
                    if constexpr (SIG) {
                        hz_mask[p][j][l] = 0;
                        hz_at[p][j][l] = &kPaddingFrequency;
                    }
                    if constexpr (SYM) {
                        symm_mask[p][j][l] = 0;
                        symm_at[p][j][l] = &kPaddingGradient;
                        symm_lanes[p][j][l] = 0.0;
                    }
                }
                valid_lanes[p][j] = 0;
                if constexpr (SYM) hz_lanes[p][j] = 0;
                if constexpr (FM) {
                    fm_lanes[p][j] = fm_sources[p][j] = 0;
                    fm_stored[p][j] = fm_rows_f0[p][j] = true;
                }
                hist_turn[p][j] = 0;
            }
            count[p] = 0;
            last_frame[p] = 0;
        }
        for (int v = 0; v < n; ++v) {
            const int p = v % A, k = v / A, j = k / W + 1, l = k % W;
            const wavefront_voice &wv = job.voice[v];
            bl[p][j][l] = wv.ball;
            rs[p][j][l] = V::mask_value(wv.direction == 1);
            if (wv.fold_dir != 0) {
                fo[p][j][l] = wv.fold;
                fr[p][j][l] = V::mask_value(wv.fold_dir == 1);
            }
            out_at[p][j][l] = reinterpret_cast<std::uintptr_t>(wv.out) -
                              static_cast<std::uintptr_t>(k) * sizeof(t_double);
            valid_lanes[p][j] |= 1 << l;
            if constexpr (FM) setup_matrix_lane(v, p, j, l);
            if constexpr (SIG) {
                hz_mask[p][j][l] = wv.hz ? -1 : 0;
                hz_at[p][j][l] = wv.hz ? wv.hz : &cache.voice[v].f0;
                if constexpr (SYM) hz_lanes[p][j] |= wv.hz ? 1 << l : 0;
            }
            if constexpr (SYM) {
                symm_mask[p][j][l] = wv.symm ? -1 : 0;
                symm_at[p][j][l] = wv.symm ? wv.symm : &cache.voice[v].grad;
                symm_lanes[p][j][l] = V::mask_value(wv.symm != nullptr);
            }
        }
        if constexpr (SYM) setup_stored_t();
        if constexpr (FM) setup_ring(bl);
        // A lane without a voice writes where lane 0 does, before it, so lane 0's value wins.
        for (int p = 0; p < A; ++p) {
            for (int j = 1; j <= NV; ++j) {
                for (int l = 1; l < W; ++l) {
                    if (!(valid_lanes[p][j] >> l & 1)) out_at[p][j][l] = out_at[p][j][0];
                }
            }
        }
        for (int p = 0; p < A; ++p) {
            for (int j = 0; j < NX; ++j) {
                m.ball[p][j] = V::load(bl[p][j]);
                m.rising[p][j] = V::load(rs[p][j]);
                m.fold[p][j] = V::load(fo[p][j]);
                m.fold_rising[p][j] = V::load(fr[p][j]);
            }
        }
    }

    // With FM: every row of the ring set (a lane that has not started reads some ball, whose
    // frequency is then unused), each voice's ball before the block where its frame -1 lies, and
    // where each entry's ball lies.
    template <class B> void setup_ring(const B &bl) {
        for (int r = 0; r < kRing; ++r)
            for (int i = 0; i < kWavefrontRowLanes; ++i)
                ring[r][i] = 0.0;
        for (int l = 0; l < W; ++l)
            for (int i = 0; i < W; ++i)
                lane_mask[l][i] = V::mask_value(i == l);
        for (int v = 0; v < n; ++v) {
            const int p = v % A, k = v / A;
            ring[(k - 1) & (kRing - 1)][p * S + k] = bl[p][k / W + 1][k % W];
        }
        const wavefront_matrix &fm = *job.fm;
        for (int p = 0; p < A; ++p) {
            for (int j = 0; j < NX; ++j) {
                fm_same_lane[p][j] = fm_lanes[p][j] ? -2 : -1;
                for (int l = 0; l < W; ++l)
                    fm_depths[p][j][l] = fm_lane_masks[p][j][l] = 0.0;
            }
        }
        for (int v = 0; v < n; ++v) {
            const int p = v % A, k = v / A, j = k / W + 1, l = k % W;
            if (fm.count[v] == 0) continue;
            const int u = fm.from[v][0], q = u % A;
            int &from = fm_same_lane[p][j];
            from = fm.count[v] == 1 && u / A == k && (from == -2 || from == q) ? q : -1;
            fm_depths[p][j][l] = fm.depth[v][0];
            fm_lane_masks[p][j][l] = V::mask_value(true);
        }
        bool ring_read = false;
        for (int p = 0; p < A; ++p) {
            for (int j = 0; j < NX; ++j) {
                if (fm_same_lane[p][j] == -2) fm_same_lane[p][j] = -1;
                ring_read = ring_read || (fm_lanes[p][j] && fm_same_lane[p][j] < 0);
            }
        }
        // No sum reads the ring: no step need store into it.
        if (!ring_read)
            for (int p = 0; p < A; ++p)
                for (int j = 0; j < NX; ++j)
                    fm_sources[p][j] = 0;
        for (int v = 0; v < n; ++v) {
            for (int e = 0; e < fm.count[v]; ++e) {
                const int u = fm.from[v][e];
                fm_lane[v][e] = u % A * S + u / A;
                fm_lag[v][e] = u / A - (u >= v ? 1 : 0);
            }
        }
    }

    // Vector j of group q, for a q known only at run time.
    template <int Q = 0>
    [[gnu::always_inline]] inline vd group_balls(const motion &m, int q, int j) const {
        if constexpr (Q + 1 < A) {
            if (q != Q) return group_balls<Q + 1>(m, q, j);
        }
        return m.ball[Q][j];
    }

    // With FM: each lane's frequency input modulated, |sum * input|, the sum made as the plain
    // loop makes it, 1 plus each depth times its ball in the voices' order: the voices below at
    // the lane's frame, the others at the frame before.
    template <int P>
    [[gnu::always_inline]] inline vd modulated(const motion &m, int j, long h, vd input) const {
        const vd magnitude = V::set1(-0.0);
        if (!fm_lanes[P][j]) return V::andnot(magnitude, V::mul(V::set1(1.0), input));
        if (fm_same_lane[P][j] >= 0) {
            // One entry a lane, each from the same lane of one group: that group's balls as
            // the motion holds them now are the frames the sum reads.
            const vd one = V::set1(1.0);
            const vd ball = group_balls(m, fm_same_lane[P][j], j);
            const vd sum = V::add(one, V::mul(V::load(fm_depths[P][j]), ball));
            const vd lanes = V::load(fm_lane_masks[P][j]);
            return V::andnot(magnitude, V::mul(V::blend(lanes, sum, one), input));
        }
        vd sum = V::set1(1.0);
        for (int lanes = fm_lanes[P][j]; lanes; lanes &= lanes - 1) {
            const int l = __builtin_ctz(static_cast<unsigned>(lanes));
            const int v = voice_of(P, j, l);
            const long f = h - ((j - 1) * W + l);
            const wavefront_matrix &fm = *job.fm;
            t_double s = 1.0;
            for (int e = 0; e < fm.count[v]; ++e)
                s = s + fm.depth[v][e] * ring[(f + fm_lag[v][e]) & (kRing - 1)][fm_lane[v][e]];
            sum = V::blend(V::load(lane_mask[l]), V::set1(s), sum);
        }
        return V::andnot(magnitude, V::mul(sum, input));
    }

    // With FM: the vector's new balls into the ring at the step's row. A lane that has not
    // started holds the ball before the block; one that has finished writes where no lane reads
    // again.
    template <int P> [[gnu::always_inline]] inline void ring_store(int j, long h, vd balls) {
        V::store(&ring[h & (kRing - 1)][P * S + (j - 1) * W], balls);
    }

    // The phase half of the waveshaper, in the step: the midpoint, the half width and the phase
    // (pos - midpoint) * maxph / half.
    [[gnu::always_inline]] inline void phase(int p, int j, vd pos, vd lo, vd hi, vd &mid, vd &half,
                                             vd &ph) const {
        const shaper_phase<V> at = shaper_phase_at<V>(pos, lo, hi, c(wf_maxph, p, j));
        mid = at.mid;
        half = at.half;
        ph = at.ph;
    }

    // The rest, after a run of steps, when the chains of many steps can overlap.
    [[gnu::always_inline]] inline vd shape(int p, int j, vd pos, vd mid, vd half, vd ph) const {
        const vd sign_bit = V::set1(-0.0);
        const vd mag = V::andnot(sign_bit, ph);
        const vd finite = V::le(mag, V::set1(kMaxFinite));
        // The reach puts a NaN or an infinity on the last entry: no lane reads outside the table.
        const vd clamped = shaper_reach<V>(mag, V::set1(static_cast<t_double>(kTableLast)));
        vd whole, lower, upper;
        V::gather_pairs(cache.table + p * S + (j - 1) * W, clamped, whole, lower, upper);
        const vd frac = V::sub(clamped, whole);
        const vd shaped = shaper_curve<V>(frac, lower, upper, c(wf_norm, p, j));
        const vd result = shaper_output<V>(mid, half, shaped, ph);
        return V::blend(V::and_(finite, c(wf_shaped, p, j)), result, pos);
    }

    // Mode 1: the parts of each lane's corner (ptr_corner.h) for the bound it moves to: the
    // upper one for a rising ball, the lower one for a falling one. With a stored frequency they
    // come from the rows.
    using corner_parts = ptr_corner_parts<V>;

    // A lane's slopes and what the motion derives from them (amb = a - b, bma = b - a, apb = a +
    // b; 4 limit_k and the margin of the limiter's test; the fold-back ratios at the upper and the
    // lower bound): per frame from a symmetry signal, or from the rows, read where they are used
    // so that they hold no register in between.
    // A value_slopes holds the fold-back ratio of its lane's direction only (the one the step
    // reads): one division where the rows hold both.
    struct value_slopes {
        vd a_, b_, amb_, bma_, apb_, lk4_, margin_, ratio_;
        [[gnu::always_inline]] vd a() const { return a_; }
        [[gnu::always_inline]] vd b() const { return b_; }
        [[gnu::always_inline]] vd amb() const { return amb_; }
        [[gnu::always_inline]] vd bma() const { return bma_; }
        [[gnu::always_inline]] vd apb() const { return apb_; }
        [[gnu::always_inline]] vd lk4() const { return lk4_; }
        [[gnu::always_inline]] vd margin() const { return margin_; }
        [[gnu::always_inline]] vd ratio(vd) const { return ratio_; }
    };
    struct row_slopes {
        const t_double *at; // the lane vector's place in the first field of the rows
        [[gnu::always_inline]] vd row(wavefront_field f) const {
            return V::load(at + f * kWavefrontRowLanes);
        }
        [[gnu::always_inline]] vd a() const { return row(wf_grad); }
        [[gnu::always_inline]] vd b() const { return row(wf_b); }
        [[gnu::always_inline]] vd amb() const { return row(wf_amb); }
        [[gnu::always_inline]] vd bma() const { return row(wf_bma); }
        [[gnu::always_inline]] vd apb() const { return row(wf_apb); }
        [[gnu::always_inline]] vd lk4() const { return row(wf_lk4); }
        [[gnu::always_inline]] vd margin() const { return row(wf_margin); }
        [[gnu::always_inline]] vd ratio(vd r0) const {
            return V::blend(r0, row(wf_rup), row(wf_rdn));
        }
    };
    using lane_slopes = std::conditional_t<SYM, value_slopes, row_slopes>;
    [[gnu::always_inline]] inline row_slopes stored_slopes(int p, int j) const {
        return {&rows[p * S + (j - 1) * W]};
    }
    // The slopes of gradient input a for lanes moving in direction r0, with the divisions of
    // the plain loop's memos: limit_k = a / (a - 1) is -b to the bit (a quotient's rounding is
    // symmetric in its sign), and the fold-back ratio of each lane's direction is one division
    // of the operands it picks.
    [[gnu::always_inline]] static value_slopes slopes_of(vd a, vd r0) {
        const vd one = V::set1(1.0), two = V::set1(2.0), sign_bit = V::set1(-0.0);
        const vd am1 = V::sub(a, one);
        const vd b = V::div(V::xor_(a, sign_bit), am1);
        const vd above = V::lt(two, a);
        const vd k = V::blend(above, a, V::blend(V::eq(a, two), one, V::xor_(b, sign_bit)));
        // Rising: b / a (mode 1) or -1 / (a - 1) (mode 0); falling: a / b.
        const vd up_num = MODE == 0 ? V::set1(-1.0) : b;
        const vd up_den = MODE == 0 ? am1 : a;
        const vd ratio = V::div(V::blend(r0, up_num, a), V::blend(r0, up_den, b));
        return {a,
                b,
                V::sub(a, b),
                V::sub(b, a),
                V::add(a, b),
                V::mul(k, V::set1(4.0)),
                V::blend(above, V::set1(kTightLimiterMargin), V::set1(kLimiterMargin)),
                ratio};
    }
    [[gnu::always_inline]] inline corner_parts stored_parts(int p, int j, vd r0) const {
        return {V::blend(r0, c(wf_up_denom, p, j), c(wf_dn_denom, p, j)),
                V::blend(r0, c(wf_up_a2, p, j), c(wf_dn_b2, p, j)),
                V::blend(r0, c(wf_up_at, p, j), c(wf_dn_bt, p, j)),
                V::blend(r0, c(wf_up_c1, p, j), c(wf_dn_c1, p, j))};
    }
    // The same at t cycles per frame.
    template <class G>
    [[gnu::always_inline]] static corner_parts parts_at(const G &g, vd r0, vd t) {
        return ptr_corner_parts_at<V>(V::blend(r0, g.a(), g.b()), V::blend(r0, g.bma(), g.amb()),
                                      g.apb(), t);
    }

    // The corner of each lane, as if it turned at bound.
    template <class G>
    [[gnu::always_inline]] static vd corner_at(const G &g, const corner_parts &k, vd r0, vd pos,
                                               vd bound) {
        return ptr_corner_at<V>(k, V::blend(r0, g.bma(), g.amb()), V::blend(r0, g.amb(), g.bma()),
                                r0, pos, bound);
    }

    // The lanes of one vector that a rare voice-frame takes through the plain code: the range and
    // the state before the step in; the state after it, the sample and the redirects out.
    struct rare_lanes {
        alignas(32) t_double lo[W], hi[W], ball[W], rising[W], fold[W], fold_rising[W], grad[W];
        alignas(32) t_double f0_in[W];
        alignas(32) t_double new_ball[W], new_rising[W], new_fold[W], sample[W], up[W], dn[W];
        alignas(32) t_double rare[W];
    };

    [[gnu::noinline]] static void fix_rare(wavefront_job &job, int p, int j, long s, int lanes,
                                           rare_lanes &r) {
        for (int l = 0; l < W; ++l) {
            if (!(lanes >> l & 1)) continue;
            wavefront_rare_io io;
            io.v = voice_of(p, j, l);
            io.frame = (s - io.v) / A;
            io.lo = r.lo[l];
            io.hi = r.hi[l];
            io.ball = r.ball[l];
            io.direction = V::is_set(r.rising[l]) ? 1 : -1;
            const bool kept = r.fold[l] == r.fold[l];
            io.fold = kept ? r.fold[l] : 0.0;
            io.fold_dir = kept ? (V::is_set(r.fold_rising[l]) ? 1 : -1) : 0;
            io.grad_in = r.grad[l];
            io.f0_in = FM ? r.f0_in[l] : 0.0;
            job.rare(job.context, job, io);
            r.new_ball[l] = io.ball;
            r.new_rising[l] = V::mask_value(io.direction == 1);
            r.new_fold[l] = io.fold_dir != 0 ? io.fold : kNaN;
            r.sample[l] = io.sample;
            r.up[l] = V::mask_value(io.redirect_up);
            r.dn[l] = V::mask_value(io.redirect_down);
        }
    }

    // The moves at t cycles per frame, and the lanes where the limiter may act at t or the
    // least-width rule apply (added to rare).
    // The move is (slope + slope) t, and off = slope t the distance from the bound ahead at
    // which mode 1 turns, for each lane's direction: the plain step's products, as
    // (grad + grad) t and grad t rising, (b + b) t and b t falling. The limiter's threshold is
    // (4 limit_k) t m, which is limit_k (4t) m exactly.
    template <class G>
    [[gnu::always_inline]] static void moves_at(const G &g, vd r0, vd t, vd width, vd &move,
                                                vd &off, vd &rare) {
        const vd limit = limiter_threshold<V>(g.lk4(), t, g.margin());
        rare = V::or_(rare, V::lt(width, V::max(limit, V::set1(kLeastWidth))));
        const vd slope = V::blend(r0, g.a(), g.b());
        move = motion_move<V>(slope, t);
        off = motion_half<V>(slope, t);
    }

    // What one vector of lanes carries through a step: its range, its moves, the results of its
    // motion and its sample. The parts of step() fill it in turn; inlined, it stays in registers.
    template <class G> struct lane_step_of {
        vd b0, r0, lo, hi, width, rare;
        vd move, gt, bt; // the move, and each direction's distance of an early turn
        G g;
        corner_parts parts;
        vd f_old, pos, bound, nb, nr, nf;
        vd u, d, hu, hd; // turns up and down; those the kernel's corners take
        vd sample, corner, active;
        vd f0_in; // with FM: the modulated frequency
        vd t;     // with a frequency signal: the step's t
        int rare_lanes_set;
    };
    using lane_step = lane_step_of<lane_slopes>;

    // One step, s = A h + P, of the voices of group P. MASKED: the block's first or last steps,
    // where some voices have not started or have finished.
    template <int P, bool MASKED> [[gnu::always_inline]] inline void step(motion &m, long h) {
        constexpr int NP = vectors(P);
        const long s = A * h + P;
        const vd zero = V::zero();
        // The edges of the redirects are zero: no voice below 0, none above the top one.
        vd up[NX], dn[NX];
        up[0] = zero;
        for (int j = NP + 1; j < NX; ++j)
            up[j] = dn[j] = zero;
        const int slot = static_cast<int>(count[P] & (K - 1));
        vd first, last;
        if constexpr (MASKED) {
            first = V::set1(static_cast<t_double>(s));
            last = V::set1(static_cast<t_double>(s - A * (frames - 1)));
        }
#pragma GCC unroll 4
        for (int j = 1; j <= NP; ++j) {
            if constexpr (MASKED) {
                // A vector whose voices have all not started, or all finished, only keeps its
                // turn history in step.
                const long lowest = voice_of(P, j, 0), highest = voice_of(P, j, W - 1);
                if (!(lowest <= s && highest >= s - A * (frames - 1))) {
                    up[j] = dn[j] = zero;
                    if constexpr (MODE == 0) staged_lanes[P][slot][j] = 0;
                    if constexpr (ST) hist_turn[P][j] <<= W;
                    continue;
                }
            }
            lane_step w;
            range_of<P>(m, j, h, w);
            moves_of<P, MASKED>(m, j, h, slot, w);
            motion_of<P>(m, j, w);
            w.active = zero;
            if constexpr (MASKED) {
                w.active = V::and_(V::le(c(wf_voice, P, j), first), V::le(last, c(wf_voice, P, j)));
                w.rare = V::and_(w.rare, w.active);
                w.u = V::and_(w.u, w.active);
                w.d = V::and_(w.d, w.active);
            }
            rare_of<P>(m, j, s, slot, w);
            commit<P, MASKED>(m, j, w, up[j], dn[j]);
            if constexpr (FM) {
                if (fm_sources[P][j]) ring_store<P>(j, h, w.nb);
            }
            put_sample<P, MASKED>(j, h, slot, w);
        }
        redirect<P>(m, up, dn);
        if constexpr (MODE == 0 || ST) {
            last_frame[P] = h;
            ++count[P];
            if ((count[P] & (K - 1)) == 0) flush<P>();
        }
    }

    // The lane's range: its floor the voice below (group P - 1, one lane along around the
    // groups) or the outer bound, its ceiling the voice above or the outer bound. With BND the
    // outer bounds are the lane's frame's (lane l of vector j is at frame h - (j - 1) W - l), and
    // a lane without a voice takes a NaN ceiling, which keeps its width NaN: never rare.
    template <int P>
    [[gnu::always_inline]] inline void range_of(const motion &m, int j, long h,
                                                lane_step &w) const {
        constexpr int PB = P == 0 ? A - 1 : P - 1;
        constexpr int PA = P == A - 1 ? 0 : P + 1;
        w.b0 = m.ball[P][j];
        w.r0 = m.rising[P][j];
        const vd below = P == 0 ? V::shr(m.ball[PB][j - 1], m.ball[PB][j]) : m.ball[PB][j];
        const vd above = P == A - 1 ? V::shl(m.ball[PA][j], m.ball[PA][j + 1]) : m.ball[PA][j];
        if constexpr (BND) {
            const long at = (j - 1) * W - h;
            w.lo = V::max(V::loadu(job.bound_lo + at), below);
            w.hi = V::min(above, V::or_(V::loadu(job.bound_hi + at), c(wf_pad, P, j)));
        } else {
            w.lo = V::max(c(wf_lo, P, j), below);
            w.hi = V::min(above, c(wf_hi, P, j));
        }
        w.width = V::sub(w.hi, w.lo);
        // The least width holds a margin above 0.0044 (set by the loop), so a range that the
        // least-width rule would widen is rare without a test of its own.
        w.rare = V::zero();
    }

    // With SYM: each lane's gradient input at its frame, from its symmetry signal as the plain
    // loop makes it (held to the symmetry's range, then 1 / s), or its stored gradient.
    template <bool MASKED>
    [[gnu::always_inline]] inline vd symmetry_input(int p, int j, long h) const {
        const vd s = lane_frames<MASKED>(symm_at[p][j], symm_mask[p][j], j, h);
        return V::blend(V::load(symm_lanes[p][j]), symmetry_gradient<V>(s), s);
    }

    // Each lane's sample at its own frame (lane l of vector j is at frame h - ((j - 1) W + l)),
    // from a signal (mask all ones) or a stored value (mask 0: offset 0 in every frame).
    template <bool MASKED>
    [[gnu::always_inline]] inline vd lane_frames(const t_double *const (&at)[W],
                                                 const long (&mask)[W], int j, long h) const {
        const t_double *in[W];
#pragma GCC unroll 4
        for (int l = 0; l < W; ++l) {
            const long f = h - ((j - 1) * W + l);
            long offset = f & mask[l];
            // A lane that has not started or has finished reads frame 0.
            if (MASKED && (f < 0 || f >= frames)) offset = 0;
            in[l] = at[l] + offset;
        }
        return V::gather_at(in);
    }

    // The moves at the block's frequency, or at the frame's: capped where the width is below
    // the cap's, raised to the floor where not at least 0.001 (a NaN included).
    // The t of frequency input f at width: raised to the floor where not at least 0.001 (a NaN
    // included), capped where fmax * width is below it.
    [[gnu::always_inline]] inline vd frame_t(vd input, vd width) const {
        return capped_t(input, free_t(input), width);
    }
    [[gnu::always_inline]] inline vd free_t(vd input) const {
        const vd floored =
            V::blend(V::nge(input, V::set1(kLeastFrequency)), V::set1(kLeastFrequency), input);
        return V::div(floored, V::set1(job.srate));
    }
    // The t of frequency input f whose t uncapped is t, at width.
    [[gnu::always_inline]] inline vd capped_t(vd input, vd t, vd width) const {
        const vd cap = V::mul(V::set1(job.fmax), width);
        const vd capped = V::lt(cap, input);
        if (V::movemask(capped)) t = V::blend(capped, V::div(cap, V::set1(job.srate)), t);
        return t;
    }

    template <int P, bool MASKED>
    [[gnu::always_inline]] inline void moves_of(const motion &m, int j, long h, int slot,
                                                lane_step &w) {
        if constexpr (FM) {
            // The matrix's sum is 1 for a vector of voices it does not modulate, so at stored
            // frequencies that |1 f| leaves as they are its moves are the stored ones.
            if (fm_stored[P][j]) {
                stored_moves<P>(j, slot, w);
                w.f0_in = V::andnot(V::set1(-0.0), c(wf_f0, P, j));
                return;
            }
        }
        if constexpr (SIG) {
            // The frequency from the input alone, so that its division need not wait for
            // the balls; a capped lane (the cap depends on the width) divides again.
            const auto from_input = [&]() __attribute__((always_inline)) {
                vd input;
                if (FM && fm_rows_f0[P][j]) {
                    input = c(wf_f0, P, j);
                } else {
                    input = lane_frames<MASKED>(hz_at[P][j], hz_mask[P][j], j, h);
                }
                if constexpr (FM) {
                    input = modulated<P>(m, j, h, input);
                    w.f0_in = input;
                }
                return frame_t(input, w.width);
            };
            vd t;
            if constexpr (SYM) {
                // A vector with no frequency signal takes its inputs and their t from the block,
                // divided once. Only a moving symmetry's kernels read the frequencies per frame
                // without one; in the others the test would only cost.
                t = hz_lanes[P][j]
                        ? from_input()
                        : capped_t(V::load(hz_stored[P][j]), V::load(t_stored[P][j]), w.width);
            } else {
                t = from_input();
            }
            w.t = t;
            if constexpr (SYM) {
                w.g = slopes_of(symmetry_input<MASKED>(P, j, h), w.r0);
                // A symmetry that is not a number is the plain code's to limit.
                w.rare = V::or_(w.rare, V::neq(w.g.a(), w.g.a()));
                if constexpr (ST) {
                    V::store(&staged_a[P][slot][(j - 1) * W], w.g.a());
                    V::store(&staged_b[P][slot][(j - 1) * W], w.g.b());
                }
            } else {
                w.g = stored_slopes(P, j);
            }
            // Only the moving direction's turn test counts: gt rising, bt falling.
            moves_at(w.g, w.r0, t, w.width, w.move, w.gt, w.rare);
            w.bt = w.gt;
            if constexpr (CI) w.parts = parts_at(w.g, w.r0, t);
            if constexpr (ST) V::store(&staged_t[P][slot][(j - 1) * W], t);
        } else {
            stored_moves<P>(j, slot, w);
        }
    }

    // The moves at the stored frequency, from the rows' constants; a lane that the width caps
    // takes the cap's.
    template <int P>
    [[gnu::always_inline]] inline void stored_moves(int j, int slot, lane_step &w) {
        const vd zero = V::zero();
        w.g = stored_slopes(P, j);
        if constexpr (CI) w.parts = stored_parts(P, j, w.r0);
        w.move = V::blend(w.r0, c(wf_g2t, P, j), c(wf_b2t, P, j));
        w.gt = c(wf_gt, P, j);
        w.bt = c(wf_bt, P, j);
        w.rare = V::lt(w.width, c(wf_least, P, j));
        const vd capped = V::lt(w.width, c(wf_cap, P, j));
        if (V::movemask(capped)) {
            const vd f0 = V::blend(capped, V::mul(V::set1(job.fmax), w.width), c(wf_f0, P, j));
            const vd t = V::div(f0, V::set1(job.srate));
            vd move_c, off_c, rare_c = zero;
            moves_at(w.g, w.r0, t, w.width, move_c, off_c, rare_c);
            w.move = V::blend(capped, move_c, w.move);
            w.gt = V::blend(capped, off_c, w.gt);
            w.bt = V::blend(capped, off_c, w.bt);
            w.rare = V::blend(capped, rare_c, w.rare);
            // The corners of the capped lanes need their t.
            if constexpr (ST) V::store(&staged_t[P][slot][(j - 1) * W], V::blend(capped, t, zero));
            if constexpr (CI) {
                const corner_parts own = parts_at(w.g, w.r0, t);
                w.parts.denom = V::blend(capped, own.denom, w.parts.denom);
                w.parts.sq = V::blend(capped, own.sq, w.parts.sq);
                w.parts.off = V::blend(capped, own.off, w.parts.off);
                w.parts.c1 = V::blend(capped, own.c1, w.parts.c1);
            }
        } else if constexpr (ST) {
            V::store(&staged_t[P][slot][(j - 1) * W], zero);
        }
    }

    // The motion: the move from the kept fold or the ball, the turn tests (half a frame early in
    // mode 1), the fold-back at a turn and the clamp.
    template <int P, class S>
    [[gnu::always_inline]] inline void motion_of(const motion &m, int j, S &w) const {
        const vd zero = V::zero();
        auto &fold_rising = m.fold_rising;
        auto &fold = m.fold;
        vd start = w.b0;
        w.f_old = V::set1(kNaN); // mode 0 keeps no fold
        if constexpr (MODE == 1) {
            w.f_old = fold[P][j];
            const vd match = V::andnot(V::xor_(fold_rising[P][j], w.r0), V::ord(w.f_old, w.f_old));
            start = V::blend(match, w.f_old, w.b0);
        }
        w.pos = V::add(w.move, start);
        vd turn_up, turn_dn;
        if constexpr (MODE == 1) {
            // Half a frame early: the corner falls inside this frame's window.
            turn_up = ptr_turns_up<V>(w.pos, w.hi, w.gt);
            turn_dn = ptr_turns_down<V>(w.pos, w.lo, w.bt);
        } else {
            turn_up = shaper_turns_up<V>(w.pos, w.hi);
            turn_dn = shaper_turns_down<V>(w.pos, w.lo);
        }
        w.u = V::and_(turn_up, w.r0);
        w.d = V::andnot(w.r0, turn_dn);
        const vd turn = V::or_(w.u, w.d);
        w.rare = V::or_(w.rare, V::blend(w.r0, V::lt(w.hi, start), V::lt(start, w.lo)));
        w.bound = V::blend(w.r0, w.hi, w.lo);
        const vd folded = motion_fold<V>(w.pos, w.bound, w.g.ratio(w.r0));
        const vd q = V::blend(turn, folded, w.pos);
        w.nb = V::min(w.hi, V::max(w.lo, q));
        w.nr = V::xor_(w.r0, turn);
        w.nf = zero;
        if constexpr (MODE == 1) {
            // A fold is kept where the clamp acts on a turned ball; elsewhere NaN.
            const vd keep = V::and_(turn, V::neq(w.nb, q));
            w.nf = V::or_(q, V::andnot(keep, V::ones()));
        }
        w.sample = w.pos;
        w.corner = w.pos;
        if constexpr (CI) w.corner = corner_at(w.g, w.parts, w.r0, w.pos, w.bound);
    }

    // The lanes of x (its ball, direction and range) that break a premise of the step other than
    // the limiter's: the least width, a gradient a that is not a number, the ball beyond the
    // bound it moves to.
    template <int P>
    [[gnu::always_inline]] inline vd limiter_premises_broken(const motion &m, int j,
                                                             const lane_step_of<value_slopes> &x,
                                                             vd a) const {
        vd start = x.b0;
        if constexpr (MODE == 1) {
            const vd f = m.fold[P][j];
            const vd match = V::andnot(V::xor_(m.fold_rising[P][j], x.r0), V::ord(f, f));
            start = V::blend(match, f, x.b0);
        }
        return V::or_(V::or_(V::lt(x.width, V::set1(kLeastWidth)), V::neq(a, a)),
                      V::blend(x.r0, V::lt(x.hi, start), V::lt(start, x.lo)));
    }

    // The motion of x at the gradient the plain limiter gives a at t, with the slopes the plain
    // step derives from it; of the lanes of take, those the vector may keep.
    template <int P>
    [[gnu::always_inline]] inline vd limited_motion(const motion &m, int j,
                                                    lane_step_of<value_slopes> &x, vd a, vd t,
                                                    vd take) const {
        x.rare = V::zero();
        x.g = slopes_of(bounce_alimit_lanes<V>(a, x.width, t), x.r0);
        const vd slope = V::blend(x.r0, x.g.a(), x.g.b());
        x.move = motion_move<V>(slope, t);
        x.gt = x.bt = motion_half<V>(slope, t);
        if constexpr (CI) x.parts = parts_at(x.g, x.r0, t);
        // A fold runs back at most the other direction's move. Where either move may exceed the
        // width (the limiter gives 2 below an upper limit of 2), a fold may pass the far bound.
        const vd most = V::max(x.g.a(), V::xor_(x.g.b(), V::set1(-0.0)));
        take =
            V::and_(take, V::le(V::mul(motion_move<V>(most, t), V::set1(kLimiterMargin)), x.width));
        motion_of<P>(m, j, x);
        if constexpr (ST && !SYM) take = V::andnot(V::or_(x.u, x.d), take);
        return take;
    }

    // With a moving symmetry in mode 1: the taken lanes' limited slopes staged for their corners.
    template <int P>
    [[gnu::always_inline]] inline void stage_limited(int slot, int j, vd take,
                                                     const lane_step_of<value_slopes> &x) {
        t_double *const a_at = &staged_a[P][slot][(j - 1) * W];
        t_double *const b_at = &staged_b[P][slot][(j - 1) * W];
        V::store(a_at, V::blend(take, x.g.a(), V::load(a_at)));
        V::store(b_at, V::blend(take, x.g.b(), V::load(b_at)));
    }

    // Of the rare lanes of r, those that break no premise but the limiter's, stepped in the
    // vector at the gradient the plain limiter gives them and with the slopes the plain step
    // derives from it: their results into r, and they are rare no more. Mode 1's staged corners
    // of a gradient without a moving symmetry read their slopes from the rows, so there a lane
    // that turns stays rare. The lanes still rare. From memory, so that the step's values and
    // the motion keep to registers.
    template <int P>
    [[gnu::noinline, gnu::cold]] int limit_rare(int j, long h, int lanes, rare_lanes &r) {
        motion m; // only this vector's fold is read
        m.fold[P][j] = V::load(r.fold);
        m.fold_rising[P][j] = V::load(r.fold_rising);
        lane_step_of<value_slopes> x;
        x.b0 = V::load(r.ball);
        x.r0 = V::load(r.rising);
        x.lo = V::load(r.lo);
        x.hi = V::load(r.hi);
        x.width = V::sub(x.hi, x.lo);
        const vd a = V::load(r.grad);
        const vd rare = V::load(r.rare);
        vd take = V::andnot(limiter_premises_broken<P>(m, j, x, a), rare);
        if (!V::movemask(take)) return lanes;
        // With the matrix, the frequency as the step modulated it.
        const vd t = FM ? frame_t(V::load(r.f0_in), x.width) : lane_t<P>(j, h, x.width);
        take = limited_motion<P>(m, j, x, a, t, take);
        if (!V::movemask(take)) return lanes;
        if constexpr (ST && SYM) stage_limited<P>(static_cast<int>(count[P] & (K - 1)), j, take, x);
        // In the kernel's corners a taken lane's turn has its corner here.
        if constexpr (CI) x.sample = V::blend(V::or_(x.u, x.d), x.corner, x.sample);
        const auto put = [take](t_double *at, vd value) {
            V::store(at, V::blend(take, value, V::load(at)));
        };
        put(r.new_ball, x.nb);
        put(r.new_rising, x.nr);
        put(r.new_fold, x.nf);
        put(r.sample, x.sample);
        put(r.up, x.u);
        put(r.dn, x.d);
        V::store(r.rare, V::andnot(take, rare));
        return V::movemask(V::andnot(take, rare));
    }

    // The rare lanes that break no premise but the limiter's, stepped in the vector in the step
    // itself, as limit_rare steps them: a symmetry away from one half makes them common (the
    // upper voices' ranges are narrow for their moves), and a call with its state through
    // memory lengthens the chain from one group's balls to the next. They are rare no more.
    template <int P>
    [[gnu::always_inline]] inline void limit_in_step(const motion &m, int j, long h, int slot,
                                                     lane_step &w) {
        const vd a = w.g.a();
        lane_step_of<value_slopes> x;
        x.b0 = w.b0;
        x.r0 = w.r0;
        x.lo = w.lo;
        x.hi = w.hi;
        x.width = w.width;
        vd take = V::andnot(limiter_premises_broken<P>(m, j, x, a), w.rare);
        if (!V::movemask(take)) return;
        const vd t = SIG ? w.t : lane_t<P>(j, h, w.width);
        take = limited_motion<P>(m, j, x, a, t, take);
        if (!V::movemask(take)) return;
        if constexpr (ST && SYM) stage_limited<P>(slot, j, take, x);
        w.nb = V::blend(take, x.nb, w.nb);
        w.nr = V::blend(take, x.nr, w.nr);
        w.nf = V::blend(take, x.nf, w.nf);
        w.sample = V::blend(take, x.sample, w.sample);
        w.corner = V::blend(take, x.corner, w.corner);
        w.u = V::blend(take, x.u, w.u);
        w.d = V::blend(take, x.d, w.d);
        w.rare = V::andnot(take, w.rare);
    }

    // Each lane's t at its frame: the frame's with a signal (as the step stored it); else the
    // stored frequency's, raised to the floor, or the cap's where the width caps it.
    template <int P> [[gnu::always_inline]] inline vd lane_t(int j, long h, vd width) const {
        if constexpr (SIG) {
            // A lane that has not started or has finished is never rare.
            return frame_t(lane_frames<true>(hz_at[P][j], hz_mask[P][j], j, h), width);
        } else {
            const vd f0 = c(wf_f0, P, j);
            const vd floored =
                V::blend(V::nge(f0, V::set1(kLeastFrequency)), V::set1(kLeastFrequency), f0);
            const vd capped = V::lt(width, c(wf_cap, P, j));
            const vd f = V::blend(capped, V::mul(V::set1(job.fmax), width), floored);
            return V::div(f, V::set1(job.srate));
        }
    }

    // The rare lanes through the plain code, in place of what the vector made of them.
    template <int P>
    [[gnu::always_inline]] inline void rare_of(const motion &m, int j, long s, int slot,
                                               lane_step &w) {
        const auto &fold_rising = m.fold_rising;
        w.hu = w.u;
        w.hd = w.d;
        w.rare_lanes_set = 0;
        if constexpr (LIM) {
            if (!V::movemask(w.rare)) [[likely]]
                return;
            limit_in_step<P>(m, j, s / A, slot, w);
            w.hu = w.u;
            w.hd = w.d;
        }
        if (const int lanes = V::movemask(w.rare)) {
            rare_lanes r;
            V::store(r.lo, w.lo);
            V::store(r.hi, w.hi);
            V::store(r.ball, w.b0);
            V::store(r.rising, w.r0);
            V::store(r.fold, w.f_old);
            V::store(r.fold_rising, fold_rising[P][j]);
            V::store(r.grad, w.g.a());
            if constexpr (FM) V::store(r.f0_in, w.f0_in);
            V::store(r.new_ball, w.nb);
            V::store(r.new_rising, w.nr);
            V::store(r.new_fold, w.nf);
            V::store(r.sample, w.sample);
            V::store(r.up, w.u);
            V::store(r.dn, w.d);
            V::store(r.rare, w.rare);
            const int left = limit_rare<P>(j, s / A, lanes, r);
            w.rare_lanes_set = left;
            if (left) fix_rare(job, P, j, s, left, r);
            w.nb = V::load(r.new_ball);
            w.nr = V::load(r.new_rising);
            w.nf = V::load(r.new_fold);
            w.sample = V::load(r.sample);
            w.u = V::load(r.up);
            w.d = V::load(r.dn);
            // The turns whose corners the kernel still makes: a lane the limiter's vector step
            // took has its corner already where the step makes them, else its own slopes'.
            const vd off = CI ? w.rare : V::load(r.rare);
            w.hu = V::andnot(off, w.u);
            w.hd = V::andnot(off, w.d);
        }
    }

    // The lane's new state into the motion, its turns out for the redirects.
    template <int P, bool MASKED>
    [[gnu::always_inline]] inline void commit(motion &m, int j, lane_step &w, vd &up, vd &dn) {
        auto &ball = m.ball;
        auto &rising = m.rising;
        auto &fold = m.fold;
        auto &fold_rising = m.fold_rising;
        if constexpr (MASKED) {
            w.nb = V::blend(w.active, w.nb, w.b0);
            w.nr = V::blend(w.active, w.nr, w.r0);
            if constexpr (MODE == 1) {
                w.nf = V::blend(w.active, w.nf, w.f_old);
                fold_rising[P][j] = V::blend(w.active, w.nr, fold_rising[P][j]);
            }
        } else if constexpr (MODE == 1) {
            fold_rising[P][j] = w.nr;
        }
        ball[P][j] = w.nb;
        rising[P][j] = w.nr;
        if constexpr (MODE == 1) fold[P][j] = w.nf;
        up = w.u;
        dn = w.d;
        // Mode 1: a turn that the plain code did not take puts out its corner.
        if constexpr (CI) w.sample = V::blend(V::or_(w.hu, w.hd), w.corner, w.sample);
    }

    // The lane's sample: stored, or staged for the shaping pass (mode 0) or for its corner (mode
    // 1, staged corners).
    template <int P, bool MASKED>
    [[gnu::always_inline]] inline void put_sample(int j, long h, int slot, const lane_step &w) {
        alignas(32) t_double out[W];
        V::store(out, w.sample);
        if constexpr (MODE == 0) {
            // The rare lanes' samples are final; the others wait for the shaping pass.
            if (w.rare_lanes_set) {
                for (int l = 0; l < W; ++l) {
                    if (w.rare_lanes_set >> l & 1)
                        reinterpret_cast<t_double *>(out_at[P][j][l])[h] = out[l];
                }
            }
            vd mid, half, ph;
            phase(P, j, w.nb, w.lo, w.hi, mid, half, ph);
            V::store(&staged_pos[P][slot][(j - 1) * W], w.nb);
            V::store(&staged_mid[P][slot][(j - 1) * W], mid);
            V::store(&staged_half[P][slot][(j - 1) * W], half);
            V::store(&staged_ph[P][slot][(j - 1) * W], ph);
            const int lanes = MASKED ? V::movemask(w.active) : valid_lanes[P][j];
            staged_lanes[P][slot][j] = lanes & ~w.rare_lanes_set;
        } else if constexpr (MASKED) {
            // A lane that has not started or has finished writes to a scratch value: no
            // branch on a pattern that moves with every step.
            const int lanes = V::movemask(w.active);
            t_double scratch;
#pragma GCC unroll 4
            for (int l = 0; l < W; ++l) {
                t_double *const at = reinterpret_cast<t_double *>(out_at[P][j][l]) + h;
                *(lanes >> l & 1 ? at : &scratch) = out[l];
            }
        } else {
            store_valid(P, j, h, out);
        }
        if constexpr (ST) {
            V::store(&staged_bound[P][slot][(j - 1) * W], w.bound);
            V::store(&staged_rising[P][slot][(j - 1) * W], w.r0);
            hist_turn[P][j] =
                hist_turn[P][j] << W | static_cast<unsigned>(V::movemask(V::or_(w.hu, w.hd)));
        }
    }

    // The redirects of step P's turns onto the neighbouring groups.
    template <int P>
    [[gnu::always_inline]] inline void redirect(motion &m, const vd *up, const vd *dn) const {
        constexpr int PB = P == 0 ? A - 1 : P - 1;
        constexpr int PA = P == A - 1 ? 0 : P + 1;
        constexpr int NPA = vectors(PA), NPB = vectors(PB);
        auto &rising = m.rising;
        // A turn at the upper bound sends the voice above up (never the top voice), one at the
        // lower bound the voice below down. Each lands before its voice steps next. With two
        // groups both may reach a voice in one step: the voice below stepped later in the plain
        // order, so its redirect wins. With three the voice above redirected it a step earlier.
#pragma GCC unroll 4
        for (int j = 1; j <= NPA; ++j) {
            const vd from_below = P == A - 1 ? V::shr(up[j - 1], up[j]) : up[j];
            vd keep = rising[PA][j];
            if constexpr (A == 2) {
                const vd from_above = P == 0 ? V::shl(dn[j], dn[j + 1]) : dn[j];
                keep = V::andnot(from_above, keep);
            }
            rising[PA][j] = V::or_(V::and_(from_below, c(wf_nottop, PA, j)), keep);
        }
        if constexpr (A >= 3) {
#pragma GCC unroll 4
            for (int j = 1; j <= NPB; ++j) {
                const vd from_above = P == 0 ? V::shl(dn[j], dn[j + 1]) : dn[j];
                rising[PB][j] = V::andnot(from_above, rising[PB][j]);
            }
        }
    }

    // The samples of a vector. A lane without a voice writes where lane 0 does, before it, so
    // lane 0's value wins: no branch on the voice count.
    [[gnu::always_inline]] inline void store_valid(int p, int j, long h,
                                                   const t_double *out) const {
#pragma GCC unroll 4
        for (int l = W - 1; l >= 0; --l)
            reinterpret_cast<t_double *>(out_at[p][j][l])[h] = out[l];
    }

    // Mode 0: the samples of the steps staged since the last flush, shaped and stored.
    template <int P> void shape_staged() {
        constexpr int NP = vectors(P);
        const long steps = ((count[P] - 1) & (K - 1)) + 1;
        for (long i = 0; i < steps; ++i) {
            const long h = last_frame[P] - (steps - 1 - i);
#pragma GCC unroll 4
            for (int j = 1; j <= NP; ++j) {
                const vd sample = shape(P, j, V::load(&staged_pos[P][i][(j - 1) * W]),
                                        V::load(&staged_mid[P][i][(j - 1) * W]),
                                        V::load(&staged_half[P][i][(j - 1) * W]),
                                        V::load(&staged_ph[P][i][(j - 1) * W]));
                alignas(32) t_double out[W];
                V::store(out, sample);
                const int lanes = staged_lanes[P][i][j];
                if (lanes == valid_lanes[P][j]) {
                    store_valid(P, j, h, out);
                } else {
                    for (int l = 0; l < W; ++l) {
                        if (lanes >> l & 1)
                            reinterpret_cast<t_double *>(out_at[P][j][l])[h] = out[l];
                    }
                }
            }
        }
    }

    // The corner polynomials of the turns recorded since the last flush, each in place of the
    // raw position stored for its frame: ptr_correctmax at the upper bound, ptr_correctmin at
    // the lower one, the same operations in the same order. With a stored frequency the voice's
    // part of them is in the rows already.
    template <int P> void flush() {
        if constexpr (MODE == 0) {
            shape_staged<P>();
        } else if constexpr (ST) {
            corners<P>();
        }
    }

    template <int P> void corners() {
        constexpr int NP = vectors(P);
        constexpr unsigned kLogW = W == 4 ? 2 : 1;
        constexpr long kRowStride = kWavefrontRowLanes; // one field to the next
        static_assert(wf_b == wf_grad + 1 && wf_bma == wf_amb + 1 && wf_dn_bt == wf_up_at + 4 &&
                      wf_dn_c1 == wf_up_c1 + 4 && wf_dn_denom == wf_up_denom + 4 &&
                      wf_dn_b2 == wf_up_a2 + 4);
        const unsigned long c_last = static_cast<unsigned long>(count[P] - 1);
        const long h_last = last_frame[P];
        for (int j = 1; j <= NP; ++j) {
            const t_double *const bounds = &staged_bound[P][0][(j - 1) * W];
            const t_double *const own_t = &staged_t[P][0][(j - 1) * W];
            const t_double *const dirs = &staged_rising[P][0][(j - 1) * W];
            const t_double *const row = rows + P * S + (j - 1) * W;
            std::uint64_t word = hist_turn[P][j];
            // A stored vector's corners take the rows' parts unless the width capped it.
            bool frame_ts = SIG;
            if constexpr (FM) frame_ts = !fm_stored[P][j];
            while (word) {
                const unsigned bit = static_cast<unsigned>(__builtin_ctzll(word));
                word &= word - 1;
                const unsigned ago = bit >> kLogW, l = bit & (W - 1);
                const unsigned long staged = ((c_last - ago) & (K - 1)) * (NV * W) + l;
                const t_double bound = bounds[staged];
                const t_double t = own_t[staged];
                // The turn's kind picks each constant by its place among the rows, without a
                // branch: the upper bound's corner for a rising ball, the lower one's else.
                const long falling = !V::is_set(dirs[staged]);
                t_double *const at = reinterpret_cast<t_double *>(out_at[P][j][l]) + (h_last - ago);
                const t_double *const r = row + l;
                const t_double p = *at;
                // The turn's slope change and its negation: b - a and a - b at the upper
                // bound, the other way round at the lower one.
                t_double turn = r[(wf_bma - falling) * kRowStride];
                t_double back = r[(wf_amb + falling) * kRowStride];
                ptr_corner_parts<scalar_pick> k;
                if constexpr (SYM) {
                    // The step's own slopes, as the vector made them.
                    const t_double a = (&staged_a[P][0][(j - 1) * W])[staged];
                    const t_double b = (&staged_b[P][0][(j - 1) * W])[staged];
                    const t_double in_out[2][2] = {{a, b - a}, {b, a - b}};
                    turn = in_out[falling][1];
                    back = in_out[1 - falling][1];
                    k = ptr_corner_parts_at<scalar_pick>(in_out[falling][0], turn, a + b, t);
                } else if (frame_ts || t != 0.0) {
                    // The corner's own t.
                    k = ptr_corner_parts_at<scalar_pick>(r[(wf_grad + falling) * kRowStride], turn,
                                                         r[wf_apb * kRowStride], t);
                } else {
                    const t_double *const stored = r + 4 * falling * kRowStride;
                    k = {stored[wf_up_denom * kRowStride], stored[wf_up_a2 * kRowStride],
                         stored[wf_up_at * kRowStride], stored[wf_up_c1 * kRowStride]};
                }
                *at = ptr_corner_at<scalar_pick>(k, turn, back, !falling, p, bound);
            }
            hist_turn[P][j] = 0;
        }
    }

    // Step s, any of two or three groups.
    template <bool MASKED> [[gnu::always_inline]] inline void step_any(motion &m, long s) {
        const long h = s / A;
        switch (s - A * h) {
        case 0:
            return step<0, MASKED>(m, h);
        case 1:
            return step<1, MASKED>(m, h);
        default:
            if constexpr (A == 3) step<A - 1, MASKED>(m, h);
        }
    }

    // More than three groups: the step of group p, and the steps of every group from P on.
    template <bool MASKED, int P = 0> void step_group(motion &m, long h, int p) {
        if constexpr (P < A) {
            if (p == P) return step<P, MASKED>(m, h);
            step_group<MASKED, P + 1>(m, h, p);
        }
    }
    template <int P = 0> [[gnu::always_inline]] inline void step_groups(motion &m, long h) {
        if constexpr (P < A) {
            step<P, false>(m, h);
            step_groups<P + 1>(m, h);
        }
    }
    template <int P = 0> void flush_groups() {
        if constexpr (P < A) {
            if (count[P] & (K - 1)) flush<P>();
            flush_groups<P + 1>();
        }
    }

    // More than three groups: each group's step h masked only where some voice of it lies
    // outside the block, before h = its voices - 1 or after frames - 1, since the ramp of the
    // block's first and last n - 1 steps would mask most of them for nothing.
    void run_edges(motion &m, long steps) {
        long full_from[A];
        long latest = 0;
        for (int p = 0; p < A; ++p) {
            const long voices = (n - p + A - 1) / A;
            full_from[p] = voices > 0 ? voices - 1 : frames;
            latest = full_from[p] > latest ? full_from[p] : latest;
        }
        const auto edge = [&](long s) {
            const long h = s / A;
            const int p = static_cast<int>(s - A * h);
            if (h >= full_from[p] && h <= frames - 1) {
                step_group<false>(m, h, p);
            } else {
                step_group<true>(m, h, p);
            }
        };
        long s = 0;
        for (; s < steps && (s % A != 0 || s / A < latest); ++s)
            edge(s);
        for (long h = s / A; h <= frames - 1 && s + A <= steps; s += A, ++h)
            step_groups(m, h);
        for (; s < steps; ++s)
            edge(s);
    }

    void run() {
        motion m;
        setup(m);
        const long steps = A * (frames - 1) + n;
        if constexpr (A > 3) {
            run_edges(m, steps);
        } else {
            // Every voice is active from step n - 1 to step A (frames - 1).
            const long steady_from = n - 1 < steps ? n - 1 : steps;
            const long steady_to =
                A * (frames - 1) + 1 > steady_from ? A * (frames - 1) + 1 : steady_from;
            long s = 0;
            for (; s < steady_from; ++s)
                step_any<true>(m, s);
            for (; s < steady_to && s % A != 0; ++s)
                step_any<false>(m, s);
            for (long h = s / A; s + A <= steady_to; s += A, ++h) {
                step<0, false>(m, h);
                step<1, false>(m, h);
                if constexpr (A == 3) step<2, false>(m, h);
            }
            for (; s < steady_to; ++s)
                step_any<false>(m, s);
            for (; s < steps; ++s)
                step_any<true>(m, s);
        }
        if constexpr ((MODE == 0 || ST) && A > 3) {
            flush_groups();
        } else if constexpr (MODE == 0 || ST) {
            if (count[0] & (K - 1)) flush<0>();
            if (count[1] & (K - 1)) flush<1>();
            if constexpr (A == 3) {
                if (count[2] & (K - 1)) flush<2>();
            }
        }
        alignas(32) t_double bl[A][NX][W], rs[A][NX][W], fo[A][NX][W], fr[A][NX][W];
        for (int p = 0; p < A; ++p) {
            for (int j = 1; j <= NV; ++j) {
                V::store(bl[p][j], m.ball[p][j]);
                V::store(rs[p][j], m.rising[p][j]);
                V::store(fo[p][j], m.fold[p][j]);
                V::store(fr[p][j], m.fold_rising[p][j]);
            }
        }
        for (int v = 0; v < n && v < kWavefrontMaxVoices; ++v) {
            const int p = v % A, k = v / A, j = k / W + 1, l = k % W;
            wavefront_voice &wv = job.voice[v];
            wv.ball = bl[p][j][l];
            wv.direction = V::is_set(rs[p][j][l]) ? 1 : -1;
            if (MODE == 1) {
                const bool kept = fo[p][j][l] == fo[p][j][l];
                if (kept) wv.fold = fo[p][j][l];
                wv.fold_dir = kept ? (V::is_set(fr[p][j][l]) ? 1 : -1) : 0;
            }
        }
    }
};

// One kernel, on a stack frame of its own: only the one running takes stack.
template <class V, int MODE, int IN, int A, int N0, int N1, int N2 = 0>
[[gnu::noinline]] void run_kernel(wavefront_job &job) {
    kernel<V, MODE, IN, A, N0, N1, N2>(job).run();
}

// The kernel of one mode and frequency source, sized for the job's voice count and groups.
template <class V, int MODE, int IN> void run(wavefront_job &job) {
    constexpr int W = V::W;
    if constexpr (W == 4) {
        // Up to eight voices in two groups of one vector; nine or ten in three
        // (wavefront_groups).
        if (job.groups == 3) return run_kernel<V, MODE, IN, 3, 1, 1, 1>(job);
        return run_kernel<V, MODE, IN, 2, 1, 1>(job);
    } else {
        // With the matrix, more groups where two or three cannot order it: one vector each.
        if constexpr (IN == 5) {
            switch (job.groups) {
            case 5:
                return run_kernel<V, MODE, IN, 5, 1, 1, 1>(job);
            case 6:
                return run_kernel<V, MODE, IN, 6, 1, 1, 1>(job);
            case 7:
                return run_kernel<V, MODE, IN, 7, 1, 1, 1>(job);
            case 8:
                return run_kernel<V, MODE, IN, 8, 1, 1, 1>(job);
            default:
                break;
            }
        }
        // Called through a table: the WebAssembly linker's optimiser inlines every function
        // that has one caller, noinline or not, and the five kernels in one function compiled
        // to 10 to 15 % more instructions in the engines' code (ten voices, Node).
        using kernel_fn = void (*)(wavefront_job &);
        static constexpr kernel_fn kernels[] = {
            run_kernel<V, MODE, IN, 2, 1, 1>, run_kernel<V, MODE, IN, 2, 2, 1>,
            run_kernel<V, MODE, IN, 2, 2, 2>, run_kernel<V, MODE, IN, 2, 3, 2>,
            run_kernel<V, MODE, IN, 2, 3, 3>};
        const int even = (job.n + 1) / 2, odd = job.n / 2;
        int which = 4;
        switch ((even + W - 1) / W * 4 + (odd + W - 1) / W) {
        case 1 * 4 + 1:
            which = 0;
            break;
        case 2 * 4 + 1:
            which = 1;
            break;
        case 2 * 4 + 2:
            which = 2;
            break;
        case 3 * 4 + 2:
            which = 3;
            break;
        }
        kernels[which](job);
    }
}

} // namespace wavefront
