// The corner of mode 1 (a polynomial transition region): over the frame in which a ball turns,
// its path reaches the bound at one slope and leaves it at the other, and the frame's mean of
// that path is a quadratic in the raw position p. Written once, over a lane type L (L::vd one
// double or a vector of them, L::mask a bool or a vector mask, with L's arithmetic and its
// blend(m, a, b) = m ? a : b), for the voice step, the fast loop's constants and its kernels.
//
// A kernel built for another instruction set instantiates these with a lane type of internal
// linkage only, so no copy compiled for it can stand in for the voice step's.
#pragma once

// The parts of a corner that depend on the voice and the frame's rate, not on the bound or p.
template <class L> struct ptr_corner_parts {
    typename L::vd denom; // (in + in) in t, in being the slope into the bound
    typename L::vd sq;    // the quadratic coefficient: turn / (denom + denom)
    typename L::vd off;   // in t: a turn is taken this far short of the bound
    typename L::vd c1;    // off (a + b), of the linear coefficient
};

// in: the slope into the bound (a rising to the upper bound, b falling to the lower one); turn:
// the slope out of it minus in; sum: a + b; t: cycles per frame.
template <class L>
[[gnu::always_inline]] inline ptr_corner_parts<L>
ptr_corner_parts_at(typename L::vd in, typename L::vd turn, typename L::vd sum, typename L::vd t) {
    const typename L::vd denom = L::mul(L::mul(L::add(in, in), in), t);
    const typename L::vd off = L::mul(in, t);
    return {denom, L::div(turn, L::add(denom, denom)), off, L::mul(off, sum)};
}

// The corner at the raw position p for a turn at bound; back is -turn, as in minus the slope
// out. The constant term keeps the order each bound's polynomial was derived in: d (turn d) at
// the upper bound, (d d) turn at the lower one, d being off - bound.
template <class L>
[[gnu::always_inline]] inline typename L::vd
ptr_corner_at(const ptr_corner_parts<L> &k, typename L::vd turn, typename L::vd back,
              typename L::mask rising, typename L::vd p, typename L::vd bound) {
    const typename L::vd d = L::sub(k.off, bound);
    const typename L::vd lin = L::div(L::add(k.c1, L::mul(back, bound)), k.denom);
    const typename L::vd con =
        L::div(L::mul(L::blend(rising, d, turn), L::mul(L::blend(rising, turn, d), d)),
               L::add(k.denom, k.denom));
    return L::add(L::add(L::mul(L::mul(k.sq, p), p), L::mul(lin, p)), con);
}
