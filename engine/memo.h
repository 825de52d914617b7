// Remembered results of the loop's divisions. In steady state a voice's frequency, gradient and
// slopes do not change from frame to frame, so each division is done once and its result reused
// while its input stays bit-identical; the result is then exactly what dividing again would give.
#pragma once

#include "bounce_types.h"
#include "double_bits.h"

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<t_double>::has_signaling_NaN);

struct bounce_memo {
    t_double input;
    t_double result;
};

// What the waveshaper derives from a voice's amount: how far along the table it reaches, and
// the table entry there that normalises the curve.
struct bounce_shape_memo {
    t_double amount;
    t_double maxph; // a whole number, 203 .. 2047
    t_double norm;  // T[maxph]
    bool negative;  // reads the sinh table
};

// Every voice's memos; the audio thread alone reads and writes them.
struct bounce_voice_memo {
    bounce_shape_memo shape;
    bounce_memo t;          // f0 -> f0 / srate
    bounce_memo limit_k;    // a -> a / (a - 1), the least upper limit that lets a through
    bounce_memo fall;       // grad -> (-grad) / (grad - 1), the falling slope b
    bounce_memo rise_ratio; // grad -> -1 / (grad - 1), fall over rise (shaper)
    bounce_memo turn_up;    // grad -> b / grad, fold-back ratio at the upper bound (PTR)
    bounce_memo turn_down;  // grad -> grad / b, fold-back ratio at the lower bound
};

// The remembered result for `input`, or compute(input) remembered. The result may depend on the
// key alone: whatever else compute reads must forget the memo when it changes (the rate for t).
template <class F> inline t_double recall(bounce_memo &m, t_double input, F compute) {
    if (double_bits(m.input) != double_bits(input)) [[unlikely]] {
        m.input = input;
        m.result = compute(input);
    }
    return m.result;
}

// Makes a memo recompute at its next use. Its key becomes a signalling NaN: arithmetic only ever
// yields quiet NaNs, and the inputs remembered here are results of arithmetic, so no input
// matches it.
inline void forget(bounce_memo &m) {
    m.input = std::numeric_limits<t_double>::signaling_NaN();
    m.result = 0.0;
}

inline void forget_all(bounce_voice_memo &v) {
    v.shape.amount = std::numeric_limits<t_double>::signaling_NaN();
    forget(v.t);
    forget(v.limit_k);
    forget(v.fall);
    forget(v.rise_ratio);
    forget(v.turn_up);
    forget(v.turn_down);
}
