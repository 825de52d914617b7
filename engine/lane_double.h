// One double as a lane type, for the plain loop's use of the formulas written over lane types
// (ptr_corner.h, motion_formulas.h, shaper_curve.h). The kernels never include it: they bring lane
// types of their own.
#pragma once

#include "bounce_types.h"

struct lane_double {
    using vd = t_double;
    using mask = bool;
    static vd set1(t_double a) { return a; }
    static vd add(vd a, vd b) { return a + b; }
    static vd sub(vd a, vd b) { return a - b; }
    static vd mul(vd a, vd b) { return a * b; }
    static vd div(vd a, vd b) { return a / b; }
    static vd blend(mask m, vd a, vd b) { return m ? a : b; }
    // b where b is below a, else a: for numbers the vector lanes' min (which takes b for a NaN;
    // the plain callers test for NaN before).
    static vd min(vd a, vd b) { return b < a ? b : a; }
    // x with the sign of s, in the floating-point registers: as bit operations on the double's
    // integer image, GCC takes it through the integer registers and back.
    static vd copysign(vd x, vd s) { return __builtin_copysign(x, s); }
    static mask lt(vd a, vd b) { return a < b; }
    static mask le(vd a, vd b) { return a <= b; }
};
