// The fast loop: the block of bounce_perform64, to the bit, stepped along the wavefront by a
// compiled kernel, for the patches its gate takes (wavefront_loop.cpp).
#pragma once

#include "bounce_record.h"
#include "wavefront_crossover.h"

// Starts the record's cache empty: the next block builds its constants.
void wavefront_forget(bounce_state *x);

// Renders the block and returns true, or returns false having changed nothing, when the block
// is one for bounce_perform64.
bool bounce_wavefront_block(bounce_state *x, t_double **ins, t_double **outs, long frames);

// Whether this build has a kernel at all; without one the plain loop renders every block.
bool wavefront_kernels_available();
// Whether the 256-bit kernels are built and the processor and the system support them, and
// whether their build for AVX-512VL is.
bool wavefront_avx_available();
bool wavefront_avx512_available();
