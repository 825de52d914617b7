// The 256-bit kernels of mode 0 with the modulation matrix on: a file of their own, so that the
// kernels compile in parallel.
#include "wavefront_kernels.h"

#if defined(BOUNCE_WAVEFRONT_AVX)
#include "lanes_avx.h"
#include "wavefront_kernel.h"

void wavefront_avx_shaper_fm(wavefront_job &job) {
    wavefront::run<avx, 0, 5>(job);
}
#endif
