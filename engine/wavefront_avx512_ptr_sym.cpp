// The 256-bit kernels of mode 1 with a moving symmetry signal on some voice, built for processors
// with AVX-512VL: the same arithmetic and bits, in the wider instruction set's encodings and
// registers.
#include "wavefront_kernels.h"

#if defined(BOUNCE_WAVEFRONT_AVX512)
#include "lanes_avx.h"
#include "wavefront_kernel.h"

void wavefront_avx512_ptr_sym(wavefront_job &job) {
    wavefront::run<avx, 1, 2>(job);
}
void wavefront_avx512_ptr_asym(wavefront_job &job) {
    wavefront::run<avx, 1, 6>(job);
}
#endif
