// The ball's motion in one frame, written once over a lane type L (lane_double.h, or a kernel's
// vector type): the move at a slope, the early-turn distance of mode 1, the fold-back at a bound,
// the turn tests and the limiter's threshold. The plain voice steps, the fast loop's
// constants and its kernels all use these, so one change here changes every loop alike.
#pragma once

// A frame's move at slope s (grad rising, b falling) and t cycles per frame: (s + s) t.
template <class L>
[[gnu::always_inline]] inline typename L::vd motion_move(typename L::vd slope, typename L::vd t) {
    return L::mul(L::add(slope, slope), t);
}

// Half a frame's move, s t: mode 1 turns this far short of the bound, so that the corner falls
// within the frame.
template <class L>
[[gnu::always_inline]] inline typename L::vd motion_half(typename L::vd slope, typename L::vd t) {
    return L::mul(slope, t);
}

// Where a ball that passed bound lands: the overshoot run back at the other slope, ratio being
// that slope over the one it came at.
template <class L>
[[gnu::always_inline]] inline typename L::vd motion_fold(typename L::vd pos, typename L::vd bound,
                                                         typename L::vd ratio) {
    return L::add(L::mul(L::sub(pos, bound), ratio), bound);
}

// Mode 0 turns where the move reaches the bound; mode 1 half a move (half) before it.
template <class L>
[[gnu::always_inline]] inline typename L::mask shaper_turns_up(typename L::vd pos,
                                                               typename L::vd hi) {
    return L::le(hi, pos);
}
template <class L>
[[gnu::always_inline]] inline typename L::mask shaper_turns_down(typename L::vd pos,
                                                                 typename L::vd lo) {
    return L::le(pos, lo);
}
template <class L>
[[gnu::always_inline]] inline typename L::mask ptr_turns_up(typename L::vd pos, typename L::vd hi,
                                                            typename L::vd half) {
    return L::lt(L::sub(hi, half), pos);
}
template <class L>
[[gnu::always_inline]] inline typename L::mask ptr_turns_down(typename L::vd pos, typename L::vd lo,
                                                              typename L::vd half) {
    return L::lt(pos, L::sub(lo, half));
}

// The limiter's threshold, k q margin: a gradient passes unlimited where the width is at least
// this, k being its limit factor and q four times t (the kernels pass 4 k and t, the same product
// to the bit, since a factor 4 is exact).
template <class L>
[[gnu::always_inline]] inline typename L::vd limiter_threshold(typename L::vd k, typename L::vd q,
                                                               typename L::vd margin) {
    return L::mul(L::mul(k, q), margin);
}
