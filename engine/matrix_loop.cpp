// The modulation matrix's serial loop (matrix_loop.h): the plain loop's order and arithmetic, with
// the work that does not depend on the balls done once per block.
#include "matrix_loop.h"
#include "ptr_step.h"
#include "relaxed.h"
#include "sample_loop.h"
#include "shaper_step.h"

namespace {

// The block's matrix: each voice's nonzero depths (a NaN depth counts as nonzero) and the balls
// they scale, in the order the sum adds them; and the voices' stored gradients.
struct matrix_block {
    t_int count[kMaxVoices];
    t_int from[kMaxVoices][kMaxVoices];
    t_double depth[kMaxVoices][kMaxVoices];
    t_double grad[kMaxVoices];
    t_double fmax;
};

void matrix_read(bounce_state *x, matrix_block &mb) {
    const t_int n = x->voice_count;
    for (t_int v = 0; v < n; ++v) {
        t_int count = 0;
        for (t_int i = 0; i < n; ++i) {
            const t_double depth = load_relaxed(x->fm[i][v]);
            if (depth == 0) continue;
            mb.from[v][count] = i;
            mb.depth[v][count] = depth;
            ++count;
        }
        mb.count[v] = count;
        mb.grad[v] = load_relaxed(x->grad[v]);
    }
    mb.fmax = load_relaxed(x->fmax);
}

// Voice v's range, modulated frequency and gradient for this frame, as bounce_derive_voice makes
// them with the matrix on.
[[gnu::always_inline]] inline bounce_voice_frame
matrix_derive_voice(bounce_state *x, const bounce_motion &m, const bounce_block_io &io,
                    const matrix_block &mb, t_int v, long frame, t_double outer_hi,
                    t_double this_lo) {
    const bounce_block_io::voice_io &vio = io.voice[v];
    t_double this_hi = outer_hi;
    if (m.ball[v + 1] < this_hi) this_hi = m.ball[v + 1];
    if (this_lo >= this_hi - kMinRangeWidth) [[unlikely]] {
        this_hi = this_lo + kMinRangeWidth;
    }
    const t_double width = this_hi - this_lo;
    const t_double input = load_relaxed(vio.hz[frame * vio.hz_step]);
    t_double sum = 1.0;
    for (t_int e = 0; e < mb.count[v]; ++e)
        sum = sum + mb.depth[v][e] * m.ball[mb.from[v][e]];
    const t_double modulated = bounce_fabs(sum * input);
    t_double f0 = modulated;
    const t_double cap = mb.fmax * width;
    if (f0 > cap) [[unlikely]] {
        f0 = cap;
    } else if (!(f0 >= kMinFrequency)) [[unlikely]] {
        f0 = kMinFrequency;
    }
    const t_double t = f0 / io.srate;
    const t_double a = vio.symm ? symmetry_gradient<lane_double>(vio.symm[frame]) : mb.grad[v];
    return {this_lo, this_hi, bounce_alimit_remembered(x->memo[v], a, width, t),
            t,       input,   modulated};
}

// bounce_perform64 with the matrix on, the voice step and the deferred render as there.
template <auto voicemode, auto render = nullptr>
void matrix_perform(bounce_state *x, t_double **ins, t_double **outs, long frames,
                    const matrix_block &mb) {
    constexpr bool deferred = render != nullptr;
    const t_int n = x->voice_count;
    bounce_block_io io;
    bounce_motion m;
    bounce_block_setup(x, ins, outs, io, m);
    bounce_staged_frame staged[deferred ? kRenderRun : 1][kMaxVoices];
    const long run = deferred ? kRenderRun : frames;
    for (long start = 0; start < frames; start += run) {
        const long end = frames - start < run ? frames : start + run;
        for (long frame = start; frame < end; ++frame) {
            const bounce_outer_range outer = bounce_frame_range(x, io, frame);
            t_double this_lo = outer.lo;
            for (t_int v = 0; v < n; ++v) {
                const bounce_voice_frame f =
                    matrix_derive_voice(x, m, io, mb, v, frame, outer.hi, this_lo);
                const t_double sample = voicemode(x, m, v, f.lo, f.hi, f.grad, f.t);
                if constexpr (deferred) {
                    staged[frame - start][v] = {sample, f.lo, f.hi};
                } else {
                    bounce_store_sample(x, io, v, frame, sample);
                }
                const t_double ball = m.ball[v];
                this_lo = ball < outer.lo ? outer.lo : ball;
            }
        }
        if constexpr (deferred) bounce_render_staged<render>(x, io, staged, n, start, end);
    }
    // A voice goes on at its signal's last value.
    for (t_int v = 0; v < n && frames > 0; ++v)
        if (io.voice[v].hz_step)
            store_relaxed(x->hzFloat[v], load_relaxed(io.voice[v].hz[frames - 1]));
    bounce_store_back(x, m);
}

} // namespace

bool bounce_matrix_block(bounce_state *x, t_double **ins, t_double **outs, long frames) {
    if (!load_relaxed(x->fm_on)) return false;
    // Exact contacts are the plain loop's alone.
    if (x->mode != 0 && x->voice_count >= 2 && load_relaxed(x->exact)) return false;
    matrix_block mb;
    matrix_read(x, mb);
    if (x->mode == 0) {
        if (x->voice_count < kShaperInlineVoices) {
            matrix_perform<bounce_shaper_move, do_shaping>(x, ins, outs, frames, mb);
        } else {
            matrix_perform<bounce_shaper_voicecalc>(x, ins, outs, frames, mb);
        }
    } else {
        matrix_perform<bounce_ptr_voicecalc>(x, ins, outs, frames, mb);
    }
    return true;
}
