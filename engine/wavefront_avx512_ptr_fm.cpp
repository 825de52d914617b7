// The kernels built for AVX-512VL of mode 1 with the modulation matrix on, 256-bit and two-lane:
// a file of their own, so that the kernels compile in parallel.
#include "wavefront_kernels.h"

#if defined(BOUNCE_WAVEFRONT_AVX512)
#include "lanes_avx.h"
#include "lanes_sse2.h"
#include "wavefront_kernel.h"

void wavefront_avx512_ptr_fm(wavefront_job &job) {
    wavefront::run<avx, 1, 5>(job);
}

void wavefront_avx512_ptr_fm_pairs(wavefront_job &job) {
    wavefront::run<sse2, 1, 5>(job);
}
#endif
