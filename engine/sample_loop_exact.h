// The sample loop of mode 1 with exact contacts: the plain loop's frame and voice order, ranges,
// frequencies, gradients and sample store, with the exact voice step (ptr_exact_step.h), which
// takes the frequency before the cap and the outer range besides.
#pragma once

#include "ptr_exact_step.h"
#include "sample_loop.h"

inline void bounce_perform64_exact(bounce_state *x, t_double **ins, t_double **outs,
                                   long sampleframes) {
    const t_int n = x->voice_count;
    bounce_block_io io;
    bounce_motion m;
    bounce_block_setup(x, ins, outs, io, m);
    exact_motion em;
    for (t_int v = 0; v < n; ++v) {
        em.sent_count[v] = 0;
        // The plain step's kept fold is of no use here: each ball starts where it stands.
        m.fold_dir[v] = 0;
        em.rise[v] = x->exact_rise[v];
        em.fall[v] = x->exact_fall[v];
        // A ball that has made no exact step yet is foreseen at its stored frequency and
        // symmetry, uncapped.
        if (em.rise[v] == 0.0 && em.fall[v] == 0.0) {
            const t_double f = load_relaxed(*io.voice[v].hz);
            const t_double t = (f >= kMinFrequency ? f : kMinFrequency) / io.srate;
            const t_double a = load_relaxed(x->grad[v]);
            const t_double g = bounce_alimit(a, 2.0, t);
            em.rise[v] = (g + g) * t;
            em.fall[v] = (-g / (g - 1.0)) * 2.0 * t;
        }
    }
    for (long frame = 0; frame < sampleframes; ++frame) {
        const bounce_outer_range outer = bounce_frame_range(x, io, frame);
        const t_double fmax = load_relaxed(x->fmax);
        const bool fm_on = load_relaxed(x->fm_on) != 0;
        t_double this_lo = outer.lo;
        for (t_int v = 0; v < n; ++v) {
            const bounce_voice_frame f =
                bounce_derive_voice(x, m, io, v, frame, outer.hi, this_lo, fmax, fm_on);
            // The exact step caps the frequency along its own path: it takes it floored only.
            const t_double f0 = f.modulated >= kMinFrequency ? f.modulated : kMinFrequency;
            const t_double sample = bounce_ptr_exact_step(
                x, m, em, v, {outer.lo, outer.hi, f0, fmax, io.srate, f.grad});
            bounce_store_sample(x, io, v, frame, sample);
            const t_double ball = m.ball[v];
            this_lo = ball < outer.lo ? outer.lo : ball;
            if (io.voice[v].hz_step) store_relaxed(x->hzFloat[v], f.input);
        }
    }
    for (t_int v = 0; v < n; ++v) {
        x->exact_rise[v] = em.rise[v];
        x->exact_fall[v] = em.fall[v];
    }
    bounce_store_back(x, m);
}
