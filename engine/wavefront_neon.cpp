// The wavefront kernel with NEON, two voices to a vector: the path of 64-bit ARM builds. Every
// AArch64 processor has these registers, so the choice is made when compiling; elsewhere this
// file is empty.
#include "wavefront_kernels.h"

#if defined(__aarch64__)
#include "lanes_neon.h"
#include "wavefront_kernel.h"

void wavefront_neon_shaper(wavefront_job &job) {
    wavefront::run<neon, 0, 0>(job);
}
void wavefront_neon_shaper_hz(wavefront_job &job) {
    wavefront::run<neon, 0, 1>(job);
}
void wavefront_neon_shaper_sym(wavefront_job &job) {
    wavefront::run<neon, 0, 2>(job);
}
void wavefront_neon_shaper_bounds(wavefront_job &job) {
    wavefront::run<neon, 0, 3>(job);
}
void wavefront_neon_shaper_bounds_hz(wavefront_job &job) {
    wavefront::run<neon, 0, 4>(job);
}
void wavefront_neon_ptr(wavefront_job &job) {
    wavefront::run<neon, 1, 0>(job);
}
void wavefront_neon_ptr_hz(wavefront_job &job) {
    wavefront::run<neon, 1, 1>(job);
}
void wavefront_neon_ptr_sym(wavefront_job &job) {
    wavefront::run<neon, 1, 2>(job);
}
void wavefront_neon_ptr_bounds(wavefront_job &job) {
    wavefront::run<neon, 1, 3>(job);
}
void wavefront_neon_ptr_bounds_hz(wavefront_job &job) {
    wavefront::run<neon, 1, 4>(job);
}
void wavefront_neon_shaper_fm(wavefront_job &job) {
    wavefront::run<neon, 0, 5>(job);
}
void wavefront_neon_ptr_fm(wavefront_job &job) {
    wavefront::run<neon, 1, 5>(job);
}
#endif
