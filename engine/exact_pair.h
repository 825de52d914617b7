// Two doubles computed and compared lane by lane, for the exact step's straight frame, whose
// tests come in pairs (at the frame's start and at the window's end): one vector operation for
// each pair where SSE2 is at hand, two scalar ones elsewhere. Each lane's result is that of the
// scalar operation, NaNs included, so the choice of form changes no decision.
#pragma once

#include "bounce_types.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>

struct exact_pair {
    __m128d v;
    static exact_pair of(t_double a, t_double b) { return {_mm_set_pd(b, a)}; }
    static exact_pair both(t_double a) { return {_mm_set1_pd(a)}; }
    friend exact_pair operator-(exact_pair a, exact_pair b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend exact_pair operator*(exact_pair a, exact_pair b) { return {_mm_mul_pd(a.v, b.v)}; }
    friend exact_pair operator<=(exact_pair a, exact_pair b) { return {_mm_cmple_pd(a.v, b.v)}; }
    friend exact_pair operator<(exact_pair a, exact_pair b) { return {_mm_cmplt_pd(a.v, b.v)}; }
    friend exact_pair operator&(exact_pair a, exact_pair b) { return {_mm_and_pd(a.v, b.v)}; }
    bool all() const { return _mm_movemask_pd(v) == 3; }
};
#else
struct exact_pair {
    t_double a, b;
    static exact_pair of(t_double a, t_double b) { return {a, b}; }
    static exact_pair both(t_double a) { return {a, a}; }
    friend exact_pair operator-(exact_pair x, exact_pair y) { return {x.a - y.a, x.b - y.b}; }
    friend exact_pair operator*(exact_pair x, exact_pair y) { return {x.a * y.a, x.b * y.b}; }
    // Comparisons and their conjunction as 1.0 (true) or 0.0 (false) in each lane.
    friend exact_pair operator<=(exact_pair x, exact_pair y) {
        return {x.a <= y.a ? 1.0 : 0.0, x.b <= y.b ? 1.0 : 0.0};
    }
    friend exact_pair operator<(exact_pair x, exact_pair y) {
        return {x.a < y.a ? 1.0 : 0.0, x.b < y.b ? 1.0 : 0.0};
    }
    friend exact_pair operator&(exact_pair x, exact_pair y) { return {x.a * y.a, x.b * y.b}; }
    bool all() const { return (a != 0.0) & (b != 0.0); }
};
#endif
