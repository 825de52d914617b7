// The plain loop's block: the sample loop with the voice step of the instance's mode, chosen once
// per block, so that each mode's loop calls its step directly.
#include "sample_loop.h"
#include "ptr_step.h"
#include "sample_loop_exact.h"
#include "shaper_step.h"

void bounce_render_block_plain(bounce_state *x, t_double **ins, t_double **outs, long frames) {
    if (x->mode == 0) {
        if (x->voice_count < kShaperInlineVoices) {
            bounce_perform64<bounce_shaper_move, do_shaping>(x, ins, outs, frames);
        } else {
            bounce_perform64<bounce_shaper_voicecalc>(x, ins, outs, frames);
        }
    } else if (x->voice_count >= 2 && load_relaxed(x->exact)) {
        // A lone voice has no neighbour to meet: its exact path is the plain step's.
        bounce_perform64_exact(x, ins, outs, frames);
    } else {
        bounce_perform64<bounce_ptr_voicecalc>(x, ins, outs, frames);
    }
}
