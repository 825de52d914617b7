// The two-double lane type of 64-bit ARM (Advanced SIMD, which every AArch64 processor has), for
// the wavefront kernel. Each operation gives the bits of its SSE2 namesake: AArch64's vector
// arithmetic on doubles is IEEE (no flush to zero unless the system asks for it, as for scalars),
// and the selections that SSE2 defines by operand order (min, max, the unordered compares) are
// written as compares and bit selects, since NEON's own min and max treat NaN and the signs of
// zero differently.
//
// Included only by wavefront_neon.cpp: the type sits in an unnamed namespace, so the kernel built
// over it stays inside that file.
#pragma once

#include "bounce_types.h"

#include <arm_neon.h>
#include <cstdint>

namespace {

struct neon {
    static constexpr int W = 2;
    using vd = float64x2_t;
    using mask = vd;

    static vd load(const t_double *p) { return vld1q_f64(p); }
    static vd loadu(const t_double *p) { return vld1q_f64(p); }
    static void store(t_double *p, vd a) { vst1q_f64(p, a); }
    static vd set1(t_double a) { return vdupq_n_f64(a); }
    static vd zero() { return vdupq_n_f64(0.0); }
    static vd ones() { return vreinterpretq_f64_u64(vdupq_n_u64(~std::uint64_t{0})); }
    static vd add(vd a, vd b) { return vaddq_f64(a, b); }
    static vd sub(vd a, vd b) { return vsubq_f64(a, b); }
    static vd mul(vd a, vd b) { return vmulq_f64(a, b); }
    static vd div(vd a, vd b) { return vdivq_f64(a, b); }
    // a < b ? a : b and a > b ? a : b: b wherever the compare fails (a NaN, equal zeros).
    static vd min(vd a, vd b) { return vbslq_f64(vcltq_f64(a, b), a, b); }
    static vd max(vd a, vd b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }
    static vd lt(vd a, vd b) { return as_vd(vcltq_f64(a, b)); }
    static vd eq(vd a, vd b) { return as_vd(vceqq_f64(a, b)); }
    static vd le(vd a, vd b) { return as_vd(vcleq_f64(a, b)); }
    // Unordered lanes are set, as in SSE2's cmpneq and cmpnge.
    static vd neq(vd a, vd b) { return not_(vceqq_f64(a, b)); }
    static vd nge(vd a, vd b) { return not_(vcgeq_f64(a, b)); }
    static vd ord(vd a, vd b) { return as_vd(vandq_u64(vceqq_f64(a, a), vceqq_f64(b, b))); }
    static vd and_(vd a, vd b) { return as_vd(vandq_u64(bits(a), bits(b))); }
    static vd or_(vd a, vd b) { return as_vd(vorrq_u64(bits(a), bits(b))); }
    static vd xor_(vd a, vd b) { return as_vd(veorq_u64(bits(a), bits(b))); }
    static vd andnot(vd a, vd b) { return as_vd(vbicq_u64(bits(b), bits(a))); } // ~a & b
    static vd blend(vd m, vd a, vd b) { return vbslq_f64(bits(m), a, b); }
    // The sign bit of each lane, lane 0 in bit 0.
    static int movemask(vd a) {
        const uint64x2_t sign = vshrq_n_u64(bits(a), 63);
        return static_cast<int>(vgetq_lane_u64(sign, 0) | vgetq_lane_u64(sign, 1) << 1);
    }
    // Lanes moved up by one from the vector before / down by one from the vector after.
    static vd shr(vd before, vd a) { return vextq_f64(before, a, 1); }
    static vd shl(vd a, vd after) { return vextq_f64(a, after, 1); }
    // The whole part of each lane's a (0 .. 2047), held to 2046, and entries i and i + 1 of the
    // lane's table at that whole number i.
    static void gather_pairs(const t_double *const *tables, vd a, vd &whole, vd &lower, vd &upper) {
        whole = min(vcvtq_f64_s64(vcvtq_s64_f64(a)), vdupq_n_f64(2046.0));
        const int64x2_t i = vcvtq_s64_f64(whole);
        const vd p0 = vld1q_f64(tables[0] + vgetq_lane_s64(i, 0));
        const vd p1 = vld1q_f64(tables[1] + vgetq_lane_s64(i, 1));
        lower = vzip1q_f64(p0, p1);
        upper = vzip2q_f64(p0, p1);
    }
    // The values at W addresses, one to a lane.
    static vd gather_at(const t_double *const *at) {
        return vcombine_f64(vld1_f64(at[0]), vld1_f64(at[1]));
    }
    static t_double mask_value(bool on) {
        return __builtin_bit_cast(t_double, on ? ~std::uint64_t{0} : std::uint64_t{0});
    }
    static bool is_set(t_double a) { return __builtin_bit_cast(std::uint64_t, a) != 0; }

  private:
    static uint64x2_t bits(vd a) { return vreinterpretq_u64_f64(a); }
    static vd as_vd(uint64x2_t m) { return vreinterpretq_f64_u64(m); }
    static vd not_(uint64x2_t m) {
        return vreinterpretq_f64_u32(vmvnq_u32(vreinterpretq_u32_u64(m)));
    }
};

} // namespace
