// The fast loop's compiled kernels: one entry per instruction set, mode and what is read per frame
// (nothing; the frequencies; the frequencies, the gradients and the bounds; the bounds, with or
// without the frequencies; the frequencies modulated by the matrix), each in a file of its own
// (wavefront_<set>_<mode>[_hz|_sym|_bounds|_fm].cpp, the two of the bounds in one), so that they
// compile in parallel.
#pragma once

#include "wavefront_job.h"

// Whether this build has a kernel at all (x86 has SSE2 everywhere); without one the plain loop
// renders every block.
bool wavefront_kernels_available();
// Whether the 256-bit kernels are built and the processor and the system support them.
bool wavefront_avx_available();
// Whether the 256-bit kernels built for AVX-512VL are built and supported.
bool wavefront_avx512_available();
// The job's kernel: 256-bit where wide (built for AVX-512VL where it may), else SSE2 (the
// matrix's built for AVX-512VL where it may).
void wavefront_run(wavefront_job &job, bool wide, bool avx512);

// x86: SSE2 everywhere, the 256-bit registers where the processor has them (built twice, the
// second time for AVX-512VL); 64-bit ARM: NEON; WebAssembly built with SIMD128: SIMD128. A build
// with none of them (WebAssembly without SIMD128) runs the plain loop.
void wavefront_sse2_shaper(wavefront_job &job);
void wavefront_sse2_shaper_hz(wavefront_job &job);
void wavefront_sse2_shaper_sym(wavefront_job &job);
void wavefront_sse2_shaper_bounds(wavefront_job &job);
void wavefront_sse2_shaper_bounds_hz(wavefront_job &job);
void wavefront_sse2_ptr(wavefront_job &job);
void wavefront_sse2_ptr_hz(wavefront_job &job);
void wavefront_sse2_ptr_sym(wavefront_job &job);
void wavefront_sse2_ptr_bounds(wavefront_job &job);
void wavefront_sse2_ptr_bounds_hz(wavefront_job &job);
void wavefront_sse2_shaper_fm(wavefront_job &job);
void wavefront_sse2_ptr_fm(wavefront_job &job);
void wavefront_avx_shaper(wavefront_job &job);
void wavefront_avx_shaper_hz(wavefront_job &job);
void wavefront_avx_shaper_sym(wavefront_job &job);
void wavefront_avx_shaper_bounds(wavefront_job &job);
void wavefront_avx_shaper_bounds_hz(wavefront_job &job);
void wavefront_avx_ptr(wavefront_job &job);
void wavefront_avx_ptr_hz(wavefront_job &job);
void wavefront_avx_ptr_sym(wavefront_job &job);
void wavefront_avx_ptr_bounds(wavefront_job &job);
void wavefront_avx_ptr_bounds_hz(wavefront_job &job);
void wavefront_avx_shaper_fm(wavefront_job &job);
void wavefront_avx_ptr_fm(wavefront_job &job);
void wavefront_avx512_shaper(wavefront_job &job);
void wavefront_avx512_shaper_hz(wavefront_job &job);
void wavefront_avx512_shaper_sym(wavefront_job &job);
void wavefront_avx512_shaper_asym(wavefront_job &job);
void wavefront_avx512_shaper_bounds(wavefront_job &job);
void wavefront_avx512_shaper_bounds_hz(wavefront_job &job);
void wavefront_avx512_ptr(wavefront_job &job);
void wavefront_avx512_ptr_hz(wavefront_job &job);
void wavefront_avx512_ptr_sym(wavefront_job &job);
void wavefront_avx512_ptr_asym(wavefront_job &job);
void wavefront_avx512_ptr_bounds(wavefront_job &job);
void wavefront_avx512_ptr_bounds_hz(wavefront_job &job);
void wavefront_avx512_shaper_fm(wavefront_job &job);
void wavefront_avx512_ptr_fm(wavefront_job &job);
// The two-lane kernels of the matrix built for AVX-512VL: the same operations as SSE2's in
// three-operand encodings with 32 registers, which save SSE2's copies and spills.
void wavefront_avx512_shaper_fm_pairs(wavefront_job &job);
void wavefront_avx512_ptr_fm_pairs(wavefront_job &job);
void wavefront_neon_shaper(wavefront_job &job);
void wavefront_neon_shaper_hz(wavefront_job &job);
void wavefront_neon_shaper_sym(wavefront_job &job);
void wavefront_neon_shaper_bounds(wavefront_job &job);
void wavefront_neon_shaper_bounds_hz(wavefront_job &job);
void wavefront_neon_ptr(wavefront_job &job);
void wavefront_neon_ptr_hz(wavefront_job &job);
void wavefront_neon_ptr_sym(wavefront_job &job);
void wavefront_neon_ptr_bounds(wavefront_job &job);
void wavefront_neon_ptr_bounds_hz(wavefront_job &job);
void wavefront_neon_shaper_fm(wavefront_job &job);
void wavefront_neon_ptr_fm(wavefront_job &job);
void wavefront_simd128_shaper(wavefront_job &job);
void wavefront_simd128_shaper_hz(wavefront_job &job);
void wavefront_simd128_shaper_sym(wavefront_job &job);
void wavefront_simd128_shaper_bounds(wavefront_job &job);
void wavefront_simd128_shaper_bounds_hz(wavefront_job &job);
void wavefront_simd128_ptr(wavefront_job &job);
void wavefront_simd128_ptr_hz(wavefront_job &job);
void wavefront_simd128_ptr_sym(wavefront_job &job);
void wavefront_simd128_ptr_bounds(wavefront_job &job);
void wavefront_simd128_ptr_bounds_hz(wavefront_job &job);
void wavefront_simd128_shaper_fm(wavefront_job &job);
void wavefront_simd128_ptr_fm(wavefront_job &job);
