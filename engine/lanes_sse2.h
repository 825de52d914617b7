// The SSE2 lane type of the fast loop's kernels: two doubles to a vector. In an unnamed namespace,
// so that each file that includes it instantiates the kernels with internal linkage.
#pragma once

#include "bounce_types.h"

#include <cstdint>
#include <emmintrin.h>

namespace {

struct sse2 {
    static constexpr int W = 2;
    using vd = __m128d;
    using mask = vd;

    static vd load(const t_double *p) { return _mm_load_pd(p); }
    // From any 8-byte boundary.
    static vd loadu(const t_double *p) { return _mm_loadu_pd(p); }
    static void store(t_double *p, vd a) { _mm_store_pd(p, a); }
    static vd set1(t_double a) { return _mm_set1_pd(a); }
    static vd zero() { return _mm_setzero_pd(); }
    static vd ones() { return _mm_castsi128_pd(_mm_set1_epi32(-1)); }
    static vd add(vd a, vd b) { return _mm_add_pd(a, b); }
    static vd sub(vd a, vd b) { return _mm_sub_pd(a, b); }
    static vd mul(vd a, vd b) { return _mm_mul_pd(a, b); }
    static vd div(vd a, vd b) { return _mm_div_pd(a, b); }
    // a < b ? a : b and a > b ? a : b, as the instructions define them.
    static vd min(vd a, vd b) { return _mm_min_pd(a, b); }
    static vd max(vd a, vd b) { return _mm_max_pd(a, b); }
    static vd lt(vd a, vd b) { return _mm_cmplt_pd(a, b); }
    static vd le(vd a, vd b) { return _mm_cmple_pd(a, b); }
    static vd eq(vd a, vd b) { return _mm_cmpeq_pd(a, b); }
    static vd neq(vd a, vd b) { return _mm_cmpneq_pd(a, b); }
    static vd nge(vd a, vd b) { return _mm_cmpnge_pd(a, b); }
    static vd ord(vd a, vd b) { return _mm_cmpord_pd(a, b); }
    static vd and_(vd a, vd b) { return _mm_and_pd(a, b); }
    static vd or_(vd a, vd b) { return _mm_or_pd(a, b); }
    static vd xor_(vd a, vd b) { return _mm_xor_pd(a, b); }
    static vd andnot(vd a, vd b) { return _mm_andnot_pd(a, b); } // ~a & b
    static vd blend(vd m, vd a, vd b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
    static int movemask(vd a) { return _mm_movemask_pd(a); }
    // Lanes moved up by one from the vector before / down by one from the vector after.
    static vd shr(vd before, vd a) { return _mm_shuffle_pd(before, a, 1); }
    static vd shl(vd a, vd after) { return _mm_shuffle_pd(a, after, 1); }
    // The whole part of each lane's a (0 .. 2047), held to 2046, and entries i and i + 1 of the
    // lane's table at that whole number i.
    static void gather_pairs(const t_double *const *tables, vd a, vd &whole, vd &lower, vd &upper) {
        whole = _mm_min_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(a)), _mm_set1_pd(2046.0));
        const __m128i i = _mm_cvttpd_epi32(whole);
        const __m128d p0 = _mm_loadu_pd(tables[0] + _mm_cvtsi128_si32(i));
        const __m128d p1 = _mm_loadu_pd(tables[1] + _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)));
        lower = _mm_unpacklo_pd(p0, p1);
        upper = _mm_unpackhi_pd(p0, p1);
    }
    // The values at W addresses, one to a lane.
    static vd gather_at(const t_double *const *at) { return _mm_setr_pd(*at[0], *at[1]); }
    static t_double mask_value(bool on) {
        return __builtin_bit_cast(t_double, on ? ~std::uint64_t{0} : std::uint64_t{0});
    }
    static bool is_set(t_double a) { return __builtin_bit_cast(std::uint64_t, a) != 0; }
};

} // namespace
