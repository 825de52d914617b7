// The choice of kernel for a job, by instruction set, mode and frequency source.
#include "wavefront_kernels.h"

#if defined(__SSE2__) || defined(_M_X64) || defined(__aarch64__) || defined(__wasm_simd128__)
namespace {

// One instruction set's fourteen entries.
struct wavefront_entries {
    // The tables below fill these fields by position, and all fourteen share one signature, so two
    // entries in the wrong order still compile and run the wrong kernel. Keep the order here and
    // in each table the same.
    void (*shaper)(wavefront_job &), (*shaper_hz)(wavefront_job &), (*shaper_sym)(wavefront_job &);
    void (*shaper_bounds)(wavefront_job &), (*shaper_bounds_hz)(wavefront_job &);
    void (*ptr)(wavefront_job &), (*ptr_hz)(wavefront_job &), (*ptr_sym)(wavefront_job &);
    void (*ptr_bounds)(wavefront_job &), (*ptr_bounds_hz)(wavefront_job &);
    void (*shaper_fm)(wavefront_job &), (*ptr_fm)(wavefront_job &);
    // Stored values with some gradient other than 2: the plain entries where the step's own
    // limiter does not pay.
    void (*shaper_asym)(wavefront_job &), (*ptr_asym)(wavefront_job &);
};

// A moving symmetry's kernels read the bounds per frame too.
void run_entry(const wavefront_entries &e, wavefront_job &job) {
    // The matrix goes first and looks at no other flag: its kernel serves jobs with or without
    // frequency signals and with any gradients. bounce_wavefront_block turns down a matrix
    // together with a moving symmetry or moving bounds, so no such job arrives here.
    if (job.fm) return job.mode == 0 ? e.shaper_fm(job) : e.ptr_fm(job);
    if (job.mode == 0) {
        // Symmetry is asked before the bounds because its kernel covers both: a job with both
        // moving must not reach a bounds kernel, which would use the rows' placeholder gradient of
        // 2. There is no _hz twin, so this entry also takes jobs with frequency signals.
        if (job.symm_signals) return e.shaper_sym(job);
        if (job.bound_signals)
            return job.hz_signals ? e.shaper_bounds_hz(job) : e.shaper_bounds(job);
        // A frequency signal outranks asymmetry. Stored gradients 2, 2 and 3 set asymmetric and
        // pick shaper_asym, but one connected frequency makes the same voices take shaper_hz.
        return job.hz_signals   ? e.shaper_hz(job)
               : job.asymmetric ? e.shaper_asym(job)
                                : e.shaper(job);
    }
    // Modes other than 0 all land here; wavefront_gate lets only 0 and 1 through, so this is mode
    // 1.
    if (job.symm_signals) return e.ptr_sym(job);
    if (job.bound_signals) return job.hz_signals ? e.ptr_bounds_hz(job) : e.ptr_bounds(job);
    return job.hz_signals ? e.ptr_hz(job) : job.asymmetric ? e.ptr_asym(job) : e.ptr(job);
}

} // namespace
#endif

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
// With this answer the caller keeps wide off, so the rows are grouped for two-lane vectors, as the
// SSE2 kernels need.
bool wavefront_avx_available() {
    return false;
}
#endif

#if defined(BOUNCE_WAVEFRONT_AVX512)
bool wavefront_avx512_available() {
    // Both are needed: AVX-512F alone has the packed encodings at 512 bits, and VL brings them to
    // the 128-bit and 256-bit registers used here.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}
#else
bool wavefront_avx512_available() {
    return false;
}
#endif

// Each instruction set's entries in a constant table, so that no block builds them.
void wavefront_run(wavefront_job &job, bool wide, bool avx512) {
#if defined(BOUNCE_WAVEFRONT_AVX512)
    // Neither flag is checked against the processor here. The caller also chose the job's groups,
    // and with them the layout of its rows, by wide, so the flag must reach this point as it stood
    // then.
    if (wide && avx512) {
        static constexpr wavefront_entries kAvx512 = {
            wavefront_avx512_shaper,           wavefront_avx512_shaper_hz,
            wavefront_avx512_shaper_sym,       wavefront_avx512_shaper_bounds,
            wavefront_avx512_shaper_bounds_hz, wavefront_avx512_ptr,
            wavefront_avx512_ptr_hz,           wavefront_avx512_ptr_sym,
            wavefront_avx512_ptr_bounds,       wavefront_avx512_ptr_bounds_hz,
            wavefront_avx512_shaper_fm,        wavefront_avx512_ptr_fm,
            wavefront_avx512_shaper_asym,      wavefront_avx512_ptr_asym};
        return run_entry(kAvx512, job);
    }
    // The matrix's two-lane kernels (many groups, or few voices) likewise, where allowed.
    if (!wide && avx512 && job.fm)
        return job.mode == 0 ? wavefront_avx512_shaper_fm_pairs(job)
                             : wavefront_avx512_ptr_fm_pairs(job);
#else
    (void)avx512;
#endif
#if defined(BOUNCE_WAVEFRONT_AVX)
    if (wide) {
        // The last two entries repeat the plain kernels, so run_entry can test asymmetric for
        // every set alike; only the AVX-512 table has separate ones.
        static constexpr wavefront_entries kAvx = {
            wavefront_avx_shaper,           wavefront_avx_shaper_hz,
            wavefront_avx_shaper_sym,       wavefront_avx_shaper_bounds,
            wavefront_avx_shaper_bounds_hz, wavefront_avx_ptr,
            wavefront_avx_ptr_hz,           wavefront_avx_ptr_sym,
            wavefront_avx_ptr_bounds,       wavefront_avx_ptr_bounds_hz,
            wavefront_avx_shaper_fm,        wavefront_avx_ptr_fm,
            wavefront_avx_shaper,           wavefront_avx_ptr};
        // The return matters: a kernel advances the voices' state in the job, so falling through
        // would step the same block twice.
        return run_entry(kAvx, job);
    }
#else
    (void)wide;
#endif
    // Narrow jobs end here: fewer than five voices, a record held to SSE2, or a matrix that needs
    // many groups where AVX-512 is not allowed.
    static constexpr wavefront_entries kSse2 = {
        wavefront_sse2_shaper,           wavefront_sse2_shaper_hz,
        wavefront_sse2_shaper_sym,       wavefront_sse2_shaper_bounds,
        wavefront_sse2_shaper_bounds_hz, wavefront_sse2_ptr,
        wavefront_sse2_ptr_hz,           wavefront_sse2_ptr_sym,
        wavefront_sse2_ptr_bounds,       wavefront_sse2_ptr_bounds_hz,
        wavefront_sse2_shaper_fm,        wavefront_sse2_ptr_fm,
        wavefront_sse2_shaper,           wavefront_sse2_ptr};
    run_entry(kSse2, job);
}

#elif defined(__aarch64__) || defined(__wasm_simd128__)
bool wavefront_kernels_available() {
    return true;
}
// Keeps wide off in the caller, so groups are sized for the 128-bit vectors of NEON and SIMD128.
bool wavefront_avx_available() {
    return false;
}
bool wavefront_avx512_available() {
    return false;
}
// The flags go unnamed because each of these targets has a single table to run.
void wavefront_run(wavefront_job &job, bool, bool) {
#if defined(__aarch64__)
    static constexpr wavefront_entries kNeon = {
        wavefront_neon_shaper,           wavefront_neon_shaper_hz,
        wavefront_neon_shaper_sym,       wavefront_neon_shaper_bounds,
        wavefront_neon_shaper_bounds_hz, wavefront_neon_ptr,
        wavefront_neon_ptr_hz,           wavefront_neon_ptr_sym,
        wavefront_neon_ptr_bounds,       wavefront_neon_ptr_bounds_hz,
        wavefront_neon_shaper_fm,        wavefront_neon_ptr_fm,
        wavefront_neon_shaper,           wavefront_neon_ptr};
    run_entry(kNeon, job);
#else
    static constexpr wavefront_entries kSimd128 = {
        wavefront_simd128_shaper,           wavefront_simd128_shaper_hz,
        wavefront_simd128_shaper_sym,       wavefront_simd128_shaper_bounds,
        wavefront_simd128_shaper_bounds_hz, wavefront_simd128_ptr,
        wavefront_simd128_ptr_hz,           wavefront_simd128_ptr_sym,
        wavefront_simd128_ptr_bounds,       wavefront_simd128_ptr_bounds_hz,
        wavefront_simd128_shaper_fm,        wavefront_simd128_ptr_fm,
        wavefront_simd128_shaper,           wavefront_simd128_ptr};
    run_entry(kSimd128, job);
#endif
}

#else
// No kernel on this target: the loop never builds a job.
bool wavefront_kernels_available() {
    // bounce_wavefront_block asks this before it reads any stored value and returns false, leaving
    // the block untouched for the plain loop.
    return false;
}
bool wavefront_avx_available() {
    return false;
}
bool wavefront_avx512_available() {
    return false;
}
// Defined only so that the call in the loop links; it would write no output.
void wavefront_run(wavefront_job &, bool, bool) {}
#endif
