// The two-double lane type of WebAssembly's SIMD128, for the wavefront kernel. Each operation
// gives the bits of its SSE2 namesake: the arithmetic is IEEE, and the selections that SSE2
// defines by operand order (min, max, the unordered compares) are SIMD128's pseudo-minimum and
// pseudo-maximum, compares and bit selects, which the engines compile to those same instructions
// on x86.
//
// Included only by wavefront_simd128.cpp: the type sits in an unnamed namespace, so the kernel
// built over it stays inside that file.
#pragma once

#include "bounce_types.h"

#include <cstdint>
#include <wasm_simd128.h>

namespace {

struct simd128 {
    static constexpr int W = 2;
    using vd = v128_t;
    using mask = vd;

    static vd load(const t_double *p) { return wasm_v128_load(p); }
    static vd loadu(const t_double *p) { return wasm_v128_load(p); }
    static void store(t_double *p, vd a) { wasm_v128_store(p, a); }
    static vd set1(t_double a) { return wasm_f64x2_splat(a); }
    static vd zero() { return wasm_f64x2_splat(0.0); }
    static vd ones() { return wasm_i64x2_splat(-1); }
    static vd add(vd a, vd b) { return wasm_f64x2_add(a, b); }
    static vd sub(vd a, vd b) { return wasm_f64x2_sub(a, b); }
    static vd mul(vd a, vd b) { return wasm_f64x2_mul(a, b); }
    static vd div(vd a, vd b) { return wasm_f64x2_div(a, b); }
    // a < b ? a : b and a > b ? a : b. pmin(x, y) is y < x ? y : x, pmax(x, y) x < y ? y : x;
    // the IEEE minimum and maximum (wasm_f64x2_min) treat NaN and the signs of zero otherwise.
    static vd min(vd a, vd b) { return wasm_f64x2_pmin(b, a); }
    static vd max(vd a, vd b) { return wasm_f64x2_pmax(b, a); }
    static vd lt(vd a, vd b) { return wasm_f64x2_lt(a, b); }
    static vd eq(vd a, vd b) { return wasm_f64x2_eq(a, b); }
    static vd le(vd a, vd b) { return wasm_f64x2_le(a, b); }
    // Unordered lanes are set, as in SSE2's cmpneq and cmpnge.
    static vd neq(vd a, vd b) { return wasm_f64x2_ne(a, b); }
    static vd nge(vd a, vd b) { return wasm_v128_not(wasm_f64x2_ge(a, b)); }
    static vd ord(vd a, vd b) { return wasm_v128_and(wasm_f64x2_eq(a, a), wasm_f64x2_eq(b, b)); }
    static vd and_(vd a, vd b) { return wasm_v128_and(a, b); }
    static vd or_(vd a, vd b) { return wasm_v128_or(a, b); }
    static vd xor_(vd a, vd b) { return wasm_v128_xor(a, b); }
    static vd andnot(vd a, vd b) { return wasm_v128_andnot(b, a); } // ~a & b
    static vd blend(vd m, vd a, vd b) { return wasm_v128_bitselect(a, b, m); }
    // The sign bit of each lane, lane 0 in bit 0.
    static int movemask(vd a) { return static_cast<int>(wasm_i64x2_bitmask(a)); }
    // Lanes moved up by one from the vector before / down by one from the vector after.
    static vd shr(vd before, vd a) { return wasm_i64x2_shuffle(before, a, 1, 2); }
    static vd shl(vd a, vd after) { return wasm_i64x2_shuffle(a, after, 1, 2); }
    // The whole part of each lane's a (0 .. 2047), held to 2046, and entries i and i + 1 of the
    // lane's table at that whole number i.
    static void gather_pairs(const t_double *const *tables, vd a, vd &whole, vd &lower, vd &upper) {
        whole = min(wasm_f64x2_trunc(a), wasm_f64x2_splat(2046.0));
        // A whole number below 2^52 plus 2^52 holds it in the low bits of its mantissa: the
        // index without a conversion, which the compiler would expand lane by lane with range
        // tests and branches.
        const v128_t i = wasm_f64x2_add(whole, wasm_f64x2_splat(0x1p52));
        const vd p0 = wasm_v128_load(tables[0] + wasm_i32x4_extract_lane(i, 0));
        const vd p1 = wasm_v128_load(tables[1] + wasm_i32x4_extract_lane(i, 2));
        lower = wasm_i64x2_shuffle(p0, p1, 0, 2);
        upper = wasm_i64x2_shuffle(p0, p1, 1, 3);
    }
    // The values at W addresses, one to a lane.
    static vd gather_at(const t_double *const *at) { return wasm_f64x2_make(*at[0], *at[1]); }
    static t_double mask_value(bool on) {
        return __builtin_bit_cast(t_double, on ? ~std::uint64_t{0} : std::uint64_t{0});
    }
    static bool is_set(t_double a) { return __builtin_bit_cast(std::uint64_t, a) != 0; }
};

} // namespace
