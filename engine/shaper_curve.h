// The waveshaper of mode 0, written once over a lane type L (lane_double.h, or a kernel's vector
// type): the phase of a ball in its range, the reach of a phase into the table, and the curve
// between two neighbouring entries. The table reads differ by lane type (gather_pairs in the
// kernels' lanes), the arithmetic does not.
#pragma once

// A ball's place in its range: the midpoint, the half width and the phase
// (pos - mid) maxph / half, maxph being the last table entry the amount reaches.
template <class L> struct shaper_phase { typename L::vd mid, half, ph; };

template <class L>
[[gnu::always_inline]] inline shaper_phase<L>
shaper_phase_at(typename L::vd pos, typename L::vd lo, typename L::vd hi, typename L::vd maxph) {
    const typename L::vd mid = L::add(L::mul(L::sub(hi, lo), L::set1(0.5)), lo);
    const typename L::vd half = L::sub(mid, lo);
    return {mid, half, L::div(L::mul(L::sub(pos, mid), maxph), half)};
}

// A phase magnitude held to the table: far-off bounds with a narrow range can round it well past
// the end. The vectors' min puts a NaN on last too; the plain step returns before a NaN gets here.
template <class L>
[[gnu::always_inline]] inline typename L::vd shaper_reach(typename L::vd mag, typename L::vd last) {
    return L::min(mag, last);
}

// The curve at fraction frac between the entries lower and upper, over the amount's norm.
template <class L>
[[gnu::always_inline]] inline typename L::vd
shaper_curve(typename L::vd frac, typename L::vd lower, typename L::vd upper, typename L::vd norm) {
    return L::div(L::add(L::mul(frac, upper), L::mul(L::sub(L::set1(1.0), frac), lower)), norm);
}

// x (never negative) with the sign of s: its bit set by an or, or the lane type's own copy of a
// sign where it has one.
template <class L>
[[gnu::always_inline]] inline typename L::vd shaper_signed(typename L::vd x, typename L::vd s) {
    if constexpr (requires { L::copysign(x, s); }) {
        return L::copysign(x, s);
    } else {
        return L::or_(x, L::and_(s, L::set1(-0.0)));
    }
}

// The sample: the curve over the half width, on the side of the midpoint that the phase is on,
// by its sign bit. At a zero phase the curve is 0, and mid + -0 is mid: no midpoint is -0.
template <class L>
[[gnu::always_inline]] inline typename L::vd
shaper_output(typename L::vd mid, typename L::vd half, typename L::vd shaped, typename L::vd ph) {
    return L::add(mid, shaper_signed<L>(L::mul(half, shaped), ph));
}
