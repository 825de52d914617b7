// The modulation matrix's serial loop: the block of bounce_perform64, to the bit, for the matrices
// that the fast loop's kernels cannot order in time (an entry from more voices above its target
// than their groups reach). The block's stored values are read once at its start, as the fast
// loop reads them, and the matrix is compacted to its nonzero depths; each frame's frequencies are
// divided without the memo, which a modulated frequency would miss every frame.
#pragma once

#include "bounce_record.h"

// Renders the block and returns true, or returns false having changed nothing, when the matrix is
// off or the block is one for bounce_perform64 (exact contacts).
bool bounce_matrix_block(bounce_state *x, t_double **ins, t_double **outs, long frames);
