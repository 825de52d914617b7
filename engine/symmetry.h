// How a voice's symmetry becomes its gradient: a symmetry s in 0.001 .. 0.999 gives 1 / s, and
// the loop (for symmetry signals) and the float setter (for stored values) hold it to that range.
#pragma once

#include "bounce_types.h"

constexpr t_double kMinSymmetry = 0.001;
constexpr t_double kMaxSymmetry = 0.999;
constexpr t_double kGradientAtMinSymmetry = 1000.0;
constexpr t_double kGradientAtMaxSymmetry = 1.001001001001001; // 1 / 0.999 in double
