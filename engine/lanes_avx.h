// The 256-bit lane type of the fast loop's kernels: four doubles to a vector, for files built
// with -mavx. In an unnamed namespace, so that no function compiled for AVX can stand in for a
// shared one.
#pragma once

#include "bounce_types.h"

#include <cstdint>
#include <immintrin.h>

namespace {

struct avx {
    static constexpr int W = 4;
    using vd = __m256d;
    using mask = vd;

    static vd load(const t_double *p) { return _mm256_load_pd(p); }
    // From any 8-byte boundary.
    static vd loadu(const t_double *p) { return _mm256_loadu_pd(p); }
    static void store(t_double *p, vd a) { _mm256_store_pd(p, a); }
    static vd set1(t_double a) { return _mm256_set1_pd(a); }
    static vd zero() { return _mm256_setzero_pd(); }
    static vd ones() { return _mm256_castsi256_pd(_mm256_set1_epi32(-1)); }
    static vd add(vd a, vd b) { return _mm256_add_pd(a, b); }
    static vd sub(vd a, vd b) { return _mm256_sub_pd(a, b); }
    static vd mul(vd a, vd b) { return _mm256_mul_pd(a, b); }
    static vd div(vd a, vd b) { return _mm256_div_pd(a, b); }
    static vd min(vd a, vd b) { return _mm256_min_pd(a, b); }
    static vd max(vd a, vd b) { return _mm256_max_pd(a, b); }
    static vd lt(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static vd le(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static vd eq(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static vd neq(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    static vd nge(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_NGE_UQ); }
    static vd ord(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_ORD_Q); }
    static vd and_(vd a, vd b) { return _mm256_and_pd(a, b); }
    static vd or_(vd a, vd b) { return _mm256_or_pd(a, b); }
    static vd xor_(vd a, vd b) { return _mm256_xor_pd(a, b); }
    static vd andnot(vd a, vd b) { return _mm256_andnot_pd(a, b); }
    // m ? a : b. GCC would turn the intrinsic into a vector condition that AVX, without 256-bit
    // integer compares, can only carry out lane by lane with branches; the instruction it is.
    static vd blend(vd m, vd a, vd b) {
#if defined(__GNUC__) && !defined(__clang__)
        vd r;
        __asm__("vblendvpd %3, %2, %1, %0" : "=x"(r) : "x"(b), "xm"(a), "x"(m));
        return r;
#else
        return _mm256_blendv_pd(b, a, m);
#endif
    }
    static int movemask(vd a) {
        return _mm256_movemask_pd(a);
    }
    static vd shr(vd before, vd a) {
        return _mm256_shuffle_pd(_mm256_permute2f128_pd(before, a, 0x21), a, 0x5);
    }
    static vd shl(vd a, vd after) {
        return _mm256_shuffle_pd(a, _mm256_permute2f128_pd(a, after, 0x21), 0x5);
    }
    static void gather_pairs(const t_double *const *tables, vd a, vd &whole, vd &lower, vd &upper) {
        const __m128i i = _mm_min_epi32(_mm256_cvttpd_epi32(a), _mm_set1_epi32(2046));
        whole = _mm256_cvtepi32_pd(i);
        const __m128d p0 = _mm_loadu_pd(tables[0] + _mm_cvtsi128_si32(i));
        const __m128d p1 = _mm_loadu_pd(tables[1] + _mm_extract_epi32(i, 1));
        const __m128d p2 = _mm_loadu_pd(tables[2] + _mm_extract_epi32(i, 2));
        const __m128d p3 = _mm_loadu_pd(tables[3] + _mm_extract_epi32(i, 3));
        const __m256d v02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(p0), p2, 1);
        const __m256d v13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(p1), p3, 1);
        lower = _mm256_unpacklo_pd(v02, v13);
        upper = _mm256_unpackhi_pd(v02, v13);
    }
    static vd gather_at(const t_double *const *at) {
        return _mm256_setr_pd(*at[0], *at[1], *at[2], *at[3]);
    }
    static t_double mask_value(bool on) {
        return __builtin_bit_cast(t_double, on ? ~std::uint64_t{0} : std::uint64_t{0});
    }
    static bool is_set(t_double a) {
        return __builtin_bit_cast(std::uint64_t, a) != 0;
    }
};

} // namespace
