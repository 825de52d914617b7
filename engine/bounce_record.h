// The instance record of the oscillator: every piece of engine state of one instance. A binding
// places it after its host's own header; the engine never sees that header. Per-voice state lives
// in parallel arrays indexed by voice (0 = the lowest ball), allocated at creation with sizes fixed
// by the voice count.
#pragma once

#include "bounce_types.h"
#include "memo.h"

constexpr int kMaxVoices = 10;

// Room for the fast loop's constants of its last block (wavefront_cache, which only the fast
// loop sees; its file checks that they fit on every build).
constexpr std::size_t kWavefrontCacheBytes = 6400;
constexpr int kTableSize = 2048;

// The fields keep the order and alignment the record was designed with. Eight of them are part
// of the record as designed but are not read by the optimised loop, which works from locals:
// slx4, hz, symm, gradb, aOverb, bOvera, out and curr_v. The loop still sets hz, symm, out and
// curr_v once per block: dropping those stores saved under 1 % of instructions, and no time.
// A new stored field that changes what a block renders must join the fast loop's gate, or its
// cache key where a kernel takes it (wavefront_loop.cpp).
struct bounce_state {
    // Fields that the message threads share with the audio thread are 8-byte aligned so that
    // every access is a whole atomic one, on 32-bit builds too (see relaxed.h).
    alignas(8) t_double srate;    // sample rate in Hz
    alignas(8) t_double slx4;     // 4 / srate
    alignas(8) t_double fmax;     // frequency ceiling per unit of range width, Hz
    alignas(8) t_double bound_lo; // stored outer bounds, used while inlets 0 and 1 carry no signal
    alignas(8) t_double bound_hi;
    t_double **hz;     // per voice, for the block: the frequency signal, or &hzFloat[v]
    t_double *hzFloat; // per voice: stored frequency, Hz
    t_double **symm;   // per voice, for the block: the symmetry signal, or null
    t_double *grad;    // per voice: stored gradient (1 / symmetry)
    t_double *gradb;   // per voice: companions of grad, kept for the symmetry handler
    t_double *aOverb;
    t_double *bOvera;
    t_double *ball_loc;   // per voice: ball position
    t_int *direction;     // per voice: +1 rising, -1 falling
    t_double **fm;        // fm[i][v]: depth by which ball i modulates the frequency of voice v
    t_double *shape;      // per voice: waveshaping amount
    t_double **out;       // per voice, for the block: the output vector
    t_double *sin;        // quarter-period sine table, kTableSize entries
    t_double *sinh;       // hyperbolic sine over the same arguments
    t_bool *dcblock_on;   // per voice: DC blocker on
    t_double *dc_prev_in; // per voice: DC blocker state
    t_double *dc_prev_out;
    t_int *hz_conn;      // per voice: a signal feeds the frequency inlet
    t_int *symm_conn;    // per voice: a signal feeds the symmetry inlet
    t_int bound_lo_conn; // a signal feeds inlet 0
    t_int bound_hi_conn; // a signal feeds inlet 1
    t_int mode;          // 0 shaper, 1 PTR
    t_int voice_count;   // 1 .. kMaxVoices
    t_int curr_v;        // voice_count after every block: the loop hands each step its voice
    t_bool fm_on;        // the modulation matrix is applied

    // Mode 1: an early turn's fold-back that landed beyond the bound it turned at, kept unclamped
    // with the direction it was kept for (0: none kept). The voice's next step starts from it
    // while the direction still matches, so the corner stays where it fell between two frames.
    alignas(8) t_double ptr_fold[kMaxVoices];
    t_int ptr_fold_dir[kMaxVoices];
    // Mode 1 with exact contacts (the message "exact"): on while nonzero; off at creation.
    t_bool exact;
    // Each ball's rising and falling move per frame at its last exact step, from which the ball
    // below foresees it (ptr_exact_step.h). The audio thread alone touches them.
    alignas(8) t_double exact_rise[kMaxVoices];
    alignas(8) t_double exact_fall[kMaxVoices];

    // The loop's own working memory, after the fields above: remembered divisions per voice,
    // and the rate they were made at. Only the audio thread touches it.
    bounce_voice_memo memo[kMaxVoices];
    t_double memo_srate;
    // The fast loop's constants of the last block (wavefront_loop.cpp). Only the audio thread
    // touches them.
    alignas(8) unsigned char wavefront[kWavefrontCacheBytes];
    // Set by tests and benchmarks only: the wavefront loop keeps to its SSE2 kernel, or to the
    // 256-bit one built without AVX-512VL.
    t_bool wavefront_sse2_only;
    t_bool wavefront_no_avx512;
};
