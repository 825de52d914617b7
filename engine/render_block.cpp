// The block render of the engine's door: the fast loop where its gate takes the block, else the
// matrix's serial loop where the matrix is on, else the plain loop with the voice step of the
// instance's mode.
#include "bounce_engine.h"
#include "matrix_loop.h"
#include "sample_loop.h"
#include "wavefront_loop.h"

void bounce_render_block(bounce_state *x, t_double **ins, t_double **outs, long frames) {
    if (!bounce_wavefront_block(x, ins, outs, frames) && !bounce_matrix_block(x, ins, outs, frames))
        bounce_render_block_plain(x, ins, outs, frames);
}
