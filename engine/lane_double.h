// One double as a lane type, for the plain loop's use of the formulas written over lane types
// (ptr_corner.h). The kernels never include it: they bring lane types of their own.
#pragma once

#include "bounce_types.h"

struct lane_double {
    using vd = t_double;
    using mask = bool;
    static vd add(vd a, vd b) { return a + b; }
    static vd sub(vd a, vd b) { return a - b; }
    static vd mul(vd a, vd b) { return a * b; }
    static vd div(vd a, vd b) { return a / b; }
    static vd blend(mask m, vd a, vd b) { return m ? a : b; }
};
