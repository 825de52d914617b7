// The engine's bits are those of IEEE double arithmetic. Hosts that run their DSP with
// flush-to-zero and denormals-are-zero set (Pd, scsynth) call the engine inside this section,
// which clears both and gives the host its own state back at the end.
#pragma once

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

struct bounce_ieee_section {
#if defined(__SSE__)
    static constexpr unsigned int kFlushAndDenormalsAreZero = 0x8040u; // FTZ and DAZ in MXCSR
    unsigned int saved = _mm_getcsr();
    bounce_ieee_section() {
        _mm_setcsr(saved & ~kFlushAndDenormalsAreZero);
    }
    ~bounce_ieee_section() {
        _mm_setcsr(saved);
    }
#endif
    bounce_ieee_section(const bounce_ieee_section &) = delete;
    bounce_ieee_section &operator=(const bounce_ieee_section &) = delete;
};
