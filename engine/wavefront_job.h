// What the wavefront loop (wavefront_loop.h) hands its compiled kernels: one block's voices,
// their constants and motion state, and the plain per-voice code for the rare voice-frames. A
// plain record of values and pointers, so that a kernel built for another instruction set sees
// no engine template and no inline function of the engine.
//
// The kernels step voice v of frame f at step s = A f + v, A = 2 or 3. Voice v at frame f needs
// only voice v-1 at frame f (step s - 1) and voices v, v+1 at frame f-1 (steps s - A, s - A + 1),
// so at each step the voices of one group (v mod A) are independent and are stepped together,
// several to a vector. Two groups keep the chain shortest; three fill 256-bit vectors better
// with nine or ten voices (four, three and three lanes, where two groups need two vectors each).
#pragma once

#include "bounce_types.h"

constexpr int kWavefrontMaxVoices = 10;
// Lanes of one group: at most five voices, padded for vectors of four.
constexpr int kWavefrontSlots = 8;
// With the matrix on, up to eight groups of two-lane vectors, one vector a group.
constexpr int kWavefrontMaxGroups = 8;
// The lanes of one field of the rows: two groups of eight, three or four of four, or up to eight
// of two.
constexpr int kWavefrontRowLanes = 16;
// The lanes of one group in the rows.
constexpr int wavefront_group_lanes(int groups) {
    return groups == 2 ? kWavefrontSlots : groups <= 4 ? 4 : 2;
}
// The fewest groups of a kernel with two-lane vectors that takes a matrix no two or three groups
// can order: two voices at most to a group, one vector, for any count of ten voices or fewer.
constexpr int kWavefrontLeastManyGroups = 5;

// The groups a kernel steps the voices in: three where 256-bit vectors then hold them in one
// vector a group (so a 256-bit kernel takes two groups only up to eight voices).
constexpr int wavefront_groups(int n, bool wide) {
    return wide && n >= 9 ? 3 : 2;
}

// What a voice's stored values make of the block's constants.
struct wavefront_voice_constants {
    t_double f0;       // stored frequency as stored (the cap compares it)
    t_double t;        // f0 / srate, f0 raised to the floor; with a signal, unused
    t_double grad;     // the gradient, which the limiter passes wherever the width allows
    t_double b;        // the falling slope -grad / (grad - 1)
    t_double ratio_up; // how an overshoot of the upper bound folds back down
    t_double ratio_dn; // how an undershoot of the lower bound folds back up
    // A width below least_width is rare: the limiter may act there (at t), a move may exceed the
    // width, or the least-width rule may widen the range. Below cap_width the cap acts: the
    // kernels then move the ball at the capped frequency, testing the limiter as
    // limit_k * 4t * limit_margin <= width; with a frequency signal they do so every frame.
    t_double least_width, cap_width;
    t_double limit_k, limit_margin;
    // Mode 1 with a stored frequency: the parts of each corner polynomial (ptr_correctmax,
    // ptr_correctmin) that depend only on the voice; the kernel adds the corner's bound.
    t_double up_denom, up_a2, up_at, up_c1;
    t_double dn_denom, dn_b2, dn_bt, dn_c1;
    // Mode 0: the waveshaper, or none (shaped == 0).
    const t_double *table;
    t_double maxph, norm;
    int shaped;
};

// The kernels' constants by lane: row[field][group][slot], slot k of group p being voice
// p + A k. A slot without a voice holds values that make its lane inert (see the kernel).
enum wavefront_field {
    wf_lo,
    wf_hi,
    wf_nottop, // all bits set unless the top voice: the voice below may send it up
    wf_voice,  // the voice number, +inf for no voice
    wf_g2t,    // (grad + grad) * t, the rising move
    wf_b2t,    // (b + b) * t, the falling move
    wf_gt,     // grad * t
    wf_bt,     // b * t
    wf_least,  // least_width
    wf_cap,    // cap_width
    wf_f0,     // the stored frequency
    wf_rup,
    wf_rdn,
    wf_grad, // with a signal: the parts of the moves and of the limiter's test
    wf_b,
    wf_lk4, // 4 limit_k
    wf_margin,
    wf_maxph, // mode 0
    wf_norm,
    wf_shaped,
    wf_amb, // mode 1: grad - b and b - grad, for the corners
    wf_bma,
    wf_up_at, // mode 1, stored frequency: the voice's part of a corner (wavefront_voice_constants)
    wf_up_c1,
    wf_up_denom,
    wf_up_a2,
    wf_dn_bt,
    wf_dn_c1,
    wf_dn_denom,
    wf_dn_b2,
    wf_apb, // mode 1: grad + b
    wf_pad, // all bits set where no voice: a NaN ceiling, for the kernels that read the bounds
    wf_fields
};

// The rows of a cache at a 32-byte boundary of its storage:
// rows + f * kWavefrontRowLanes + p * wavefront_group_lanes(A) + k.
constexpr int kWavefrontRowDoubles = wf_fields * kWavefrontRowLanes;

// The constants of the last block, kept in the instance and rebuilt only when a value they come
// from changes its bits. The kernels read the rows with aligned vector loads, so the rows start
// where their storage, counted in bytes, reaches a 32-byte boundary: the record may sit at any
// address a host's allocator gives, 4-byte boundaries included (scsynth places a unit right
// after its controls), and no fixed slack of whole doubles could reach the boundary from there.
constexpr int kWavefrontRowAlign = 32;
struct wavefront_cache {
    bool valid;
    int n, mode, groups;
    t_double lo, hi, fmax, srate;
    t_double f0[kWavefrontMaxVoices], grad[kWavefrontMaxVoices], shape[kWavefrontMaxVoices];
    bool signal[kWavefrontMaxVoices];
    wavefront_voice_constants voice[kWavefrontMaxVoices];
    unsigned char row_storage[kWavefrontRowDoubles * sizeof(t_double) + kWavefrontRowAlign - 1];
    const t_double *table[kWavefrontRowLanes]; // mode 0: each lane's table, as the rows
};

// The modulation matrix of a block, read once at its start: each voice's nonzero depths (a NaN
// depth counts as nonzero) and the voices whose balls they scale, in the order the sum adds them.
// A voice reads the balls below it at the same frame and the others at the frame before, so along
// s = A f + v every ball it reads is ready where no entry comes from more than A - 1 voices above
// its target.
struct wavefront_matrix {
    int count[kWavefrontMaxVoices];
    int from[kWavefrontMaxVoices][kWavefrontMaxVoices];
    t_double depth[kWavefrontMaxVoices][kWavefrontMaxVoices];
};

// One voice for one block.
struct wavefront_voice {
    const t_double *hz;   // the frequency signal, or null: the stored frequency holds
    const t_double *symm; // a symmetry signal that moves within the block, or null
    t_double *out;
    // Motion state, in at the block's start and out at its end.
    t_double ball, fold;
    t_int direction, fold_dir;
};

// One rare voice-frame handed to the plain code: the range before the least-width rule, the state
// before the step; back come the state after it, the sample, and the neighbours it redirects.
struct wavefront_rare_io {
    int v;
    long frame;
    t_double lo, hi;
    t_double ball, fold;
    t_int direction, fold_dir;
    t_double grad_in; // the gradient input of the voice-frame: stored, or from its symmetry
    t_double f0_in;   // with the matrix on: the modulated frequency, before the cap and the floor
    t_double sample;
    bool redirect_up, redirect_down;
};

// The outer bounds of each frame, made from the block's bound signals or stored values as the
// plain loop makes them, for the kernels that read them per frame. Stored backwards, frame f at
// lo[-f], so that the lanes of a vector (frames h, h - 1, ...) read one vector in ascending
// order; the edge steps read up to kWavefrontBoundEdge frames past either end of the block, which
// hold finite values their lanes discard.
constexpr long kWavefrontBoundFrames = 256; // a longer block runs in parts of this many frames
constexpr long kWavefrontBoundEdge = kWavefrontSlots;
struct wavefront_bound_frames {
    t_double lo[kWavefrontBoundFrames + 2 * kWavefrontBoundEdge];
    t_double hi[kWavefrontBoundFrames + 2 * kWavefrontBoundEdge];
};

struct wavefront_job {
    int n; // 2 .. 10 voices
    int mode;
    int groups; // A, as the cache's rows were made for
    long frames;
    bool hz_signals;    // some voice has a frequency signal
    bool symm_signals;  // some voice has a symmetry signal that moves within the block
    bool bound_signals; // a bound signal moves within the block
    bool asymmetric;    // some voice's block gradient is not 2 (its limiter acts in wider ranges)
    // Frame f's outer bounds at bound_lo[-f] and bound_hi[-f] (wavefront_bound_frames), for the
    // kernels that read them.
    const t_double *bound_lo, *bound_hi;
    t_double fmax, srate;
    const wavefront_matrix *fm; // the matrix, or null where it is off
    const wavefront_cache *cache;
    const t_double *rows; // the cache's rows, 32-byte aligned
    wavefront_voice voice[kWavefrontMaxVoices];
    void (*rare)(void *context, const wavefront_job &job, wavefront_rare_io &io);
    void *context;
};
