// The wavefront kernel with WebAssembly's SIMD128, two voices to a vector: the path of the page's
// SIMD module (web/), which is built with -msimd128. The page loads the module without SIMD where
// the browser cannot run it; there, and in every other build, this file is empty.
#include "wavefront_kernels.h"

#if defined(__wasm_simd128__)
#include "lanes_simd128.h"
#include "wavefront_kernel.h"

void wavefront_simd128_shaper(wavefront_job &job) {
    wavefront::run<simd128, 0, 0>(job);
}
void wavefront_simd128_shaper_hz(wavefront_job &job) {
    wavefront::run<simd128, 0, 1>(job);
}
void wavefront_simd128_shaper_sym(wavefront_job &job) {
    wavefront::run<simd128, 0, 2>(job);
}
void wavefront_simd128_shaper_bounds(wavefront_job &job) {
    wavefront::run<simd128, 0, 3>(job);
}
void wavefront_simd128_shaper_bounds_hz(wavefront_job &job) {
    wavefront::run<simd128, 0, 4>(job);
}
void wavefront_simd128_ptr(wavefront_job &job) {
    wavefront::run<simd128, 1, 0>(job);
}
void wavefront_simd128_ptr_hz(wavefront_job &job) {
    wavefront::run<simd128, 1, 1>(job);
}
void wavefront_simd128_ptr_sym(wavefront_job &job) {
    wavefront::run<simd128, 1, 2>(job);
}
void wavefront_simd128_ptr_bounds(wavefront_job &job) {
    wavefront::run<simd128, 1, 3>(job);
}
void wavefront_simd128_ptr_bounds_hz(wavefront_job &job) {
    wavefront::run<simd128, 1, 4>(job);
}
void wavefront_simd128_shaper_fm(wavefront_job &job) {
    wavefront::run<simd128, 0, 5>(job);
}
void wavefront_simd128_ptr_fm(wavefront_job &job) {
    wavefront::run<simd128, 1, 5>(job);
}
#endif
