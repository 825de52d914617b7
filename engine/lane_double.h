// One double as a lane type, for the plain loop's use of the formulas written over lane types
// (ptr_corner.h, motion_formulas.h). The kernels never include it: they bring lane types of their
// own.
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
    // a < b ? a : b, as the vector lanes' min. max is b unless b is below a or not a number: a
    // NaN ball goes onto the bound, where the vector lanes' max would keep it.
    static vd min(vd a, vd b) { return a < b ? a : b; }
    static vd max(vd a, vd b) { return b >= a ? b : a; }
    static mask lt(vd a, vd b) { return a < b; }
    static mask le(vd a, vd b) { return a <= b; }
};
