// The engine's bits are those of IEEE double arithmetic. Hosts that run their DSP with
// flush-to-zero and denormals-are-zero set (Pd, scsynth) call the engine inside this section,
// which clears both and gives the host its own state back at the end.
#pragma once

#include <cstdint>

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
#elif defined(__aarch64__)
    // FPCR's flush-to-zero (FZ, bit 24), which on AArch64 also treats subnormal inputs as zero,
    // and default-NaN (DN, bit 25), which would replace every NaN's payload.
    static constexpr std::uint64_t kFlushToZeroAndDefaultNaN = 0x3u << 24;
    std::uint64_t saved = fpcr();
    bounce_ieee_section() {
        if (saved & kFlushToZeroAndDefaultNaN) set_fpcr(saved & ~kFlushToZeroAndDefaultNaN);
    }
    ~bounce_ieee_section() {
        if (saved & kFlushToZeroAndDefaultNaN) set_fpcr(saved);
    }
    static std::uint64_t fpcr() {
        std::uint64_t r;
        __asm__ volatile("mrs %0, fpcr" : "=r"(r));
        return r;
    }
    static void set_fpcr(std::uint64_t r) {
        __asm__ volatile("msr fpcr, %0" : : "r"(r));
    }
#else
    bounce_ieee_section() = default;
#endif
    bounce_ieee_section(const bounce_ieee_section &) = delete;
    bounce_ieee_section &operator=(const bounce_ieee_section &) = delete;
};
