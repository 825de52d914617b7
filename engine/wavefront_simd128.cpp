// The wavefront kernel with WebAssembly's SIMD128, two voices to a vector: the path of the page's
// SIMD module (web/), which is built with -msimd128. The page loads the module without SIMD where
// the browser cannot run it; there, and in every other build, this file is empty.
#include "wavefront_job.h"

#if defined(__wasm_simd128__)
#include "lanes_simd128.h"
#include "wavefront_kernel.h"

void wavefront_run_simd128(wavefront_job &job) {
    wavefront::run<simd128>(job);
}
#endif
