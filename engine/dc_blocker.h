// The DC blocker that a voice's output may pass through: y = gain * y' + (x - x').
#pragma once

#include "bounce_types.h"
#include "double_bits.h"

#include <cfloat>
#include <cmath>

constexpr t_double kDcBlockerGain = 0.998;

// One step of the DC blocker; lastinput and lastoutput are the voice's state. A state that is no
// longer finite restarts from 0, and an output that has decayed into subnormal numbers is flushed
// to 0, as put out and as kept: subnormal arithmetic is very slow on many processors, and such
// values are far below audibility.
inline t_double bounce_dcblock(t_double input, t_double *lastinput, t_double *lastoutput,
                               t_double gain) {
    t_double output = gain * *lastoutput + (input - *lastinput);
    if (std::isfinite(output)) {
        if (bounce_fabs(output) < DBL_MIN && output != 0.0) output = 0.0;
        *lastinput = input;
        *lastoutput = output;
    } else {
        *lastinput = 0.0;
        *lastoutput = 0.0;
    }
    return output;
}
