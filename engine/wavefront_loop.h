// The fast loop: the block of bounce_perform64, to the bit, stepped along the wavefront by a
// compiled kernel, for the patches its gate takes (wavefront_loop.cpp).
#pragma once

#include "bounce_record.h"
#include "wavefront_crossover.h"
#include "wavefront_kernels.h" // which kernels this build and processor have

// Starts the record's cache empty: the next block builds its constants.
void wavefront_forget(bounce_state *x);

// Renders the block and returns true, or returns false having changed nothing, when the block
// is one for bounce_perform64.
bool bounce_wavefront_block(bounce_state *x, t_double **ins, t_double **outs, long frames);
