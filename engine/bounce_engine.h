// The oscillator engine in one include: the record, creation and release, the sample loop and
// both voice steps. Host-free; a binding supplies the header type, the allocator, the sample rate
// and the connection flags.
#pragma once

#include "bounce_record.h"
#include "instance.h"
#include "ptr_step.h"
#include "sample_loop.h"
#include "shaper_step.h"
#include "wavefront_loop.h"

// Below this many voices the shaper renders its samples after their motion: with few voices
// little other work hides the chain from a ball to its shaped sample (two dependent divisions).
// From about eight voices the extra pass costs more than it saves (measured: docs/performance.md).
constexpr t_int kShaperInlineVoices = 8;

// Renders one block with the voice step of the instance's mode, chosen once for the block.
template <class H>
void bounce_perform_plain(t_bounce<H> *x, t_double **ins, t_double **outs, long sampleframes) {
    if (x->mode == 0) {
        if (x->voice_count < kShaperInlineVoices) {
            bounce_perform64<bounce_shaper_move<H>, do_shaping<H>>(x, ins, outs, sampleframes);
        } else {
            bounce_perform64<bounce_shaper_voicecalc<H>>(x, ins, outs, sampleframes);
        }
    } else {
        bounce_perform64<bounce_ptr_voicecalc<H>>(x, ins, outs, sampleframes);
    }
}

// Renders one block: along the wavefront where it can, else in the plain loop.
template <class H>
void bounce_perform_block(t_bounce<H> *x, t_double **ins, t_double **outs, long sampleframes) {
    if (!bounce_wavefront_block(x, ins, outs, sampleframes))
        bounce_perform_plain(x, ins, outs, sampleframes);
}
