// The choice of kernel for a job, by instruction set, mode and frequency source.
#include "wavefront_kernels.h"

#if defined(__SSE2__) || defined(_M_X64)
bool wavefront_kernels_available() {
    return true;
}

#if defined(BOUNCE_WAVEFRONT_AVX)
// The processor and the system must both support the 256-bit registers.
bool wavefront_avx_available() {
    return __builtin_cpu_supports("avx");
}
#else
bool wavefront_avx_available() {
    return false;
}
#endif

#if defined(BOUNCE_WAVEFRONT_AVX512)
bool wavefront_avx512_available() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}
#else
bool wavefront_avx512_available() {
    return false;
}
#endif

void wavefront_run(wavefront_job &job, bool wide, bool avx512) {
#if defined(BOUNCE_WAVEFRONT_AVX512)
    if (wide && avx512) {
        if (job.mode == 0)
            return job.hz_signals ? wavefront_avx512_shaper_hz(job) : wavefront_avx512_shaper(job);
        return job.hz_signals ? wavefront_avx512_ptr_hz(job) : wavefront_avx512_ptr(job);
    }
#else
    (void)avx512;
#endif
#if defined(BOUNCE_WAVEFRONT_AVX)
    if (wide) {
        if (job.mode == 0)
            return job.hz_signals ? wavefront_avx_shaper_hz(job) : wavefront_avx_shaper(job);
        return job.hz_signals ? wavefront_avx_ptr_hz(job) : wavefront_avx_ptr(job);
    }
#else
    (void)wide;
#endif
    if (job.mode == 0)
        return job.hz_signals ? wavefront_sse2_shaper_hz(job) : wavefront_sse2_shaper(job);
    return job.hz_signals ? wavefront_sse2_ptr_hz(job) : wavefront_sse2_ptr(job);
}

#else
// No kernel on this target: the loop never builds a job.
bool wavefront_kernels_available() {
    return false;
}
bool wavefront_avx_available() {
    return false;
}
bool wavefront_avx512_available() {
    return false;
}
void wavefront_run(wavefront_job &, bool, bool) {}
#endif
