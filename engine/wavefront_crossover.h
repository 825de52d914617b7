// Where the wavefront loop starts to pay, by target: the least voice count a block needs to take
// a kernel, in each mode. Fewer voices leave too little independent work per step.
#pragma once

#include "bounce_types.h"

#if defined(__wasm_simd128__)
// WebAssembly with SIMD128, measured in Node (tools/web_bench.sh, docs/performance.md): with
// three voices the kernels took 0.76 of the plain loop's time in mode 0, with two the same as it.
constexpr t_int kWavefrontLeastVoicesShaper = 3;
constexpr t_int kWavefrontLeastVoicesPtr = 3;
// Mode 1 with stored parameters took 1.04 to 1.05 of the plain loop's time with three voices
// (and of the module without SIMD128), 0.8 with four.
constexpr t_int kWavefrontLeastVoicesPtrStored = 4;
#else
// x86 and 64-bit ARM. Measured on x86-64: two voices run faster in the plain loop, three faster
// along the wavefront. ARM is tested under emulation only, where times mean nothing: it keeps
// the x86 figures.
constexpr t_int kWavefrontLeastVoicesShaper = 3;
constexpr t_int kWavefrontLeastVoicesPtr = 3;
// Mode 1 with every frequency and gradient stored measured 5 to 10 % slower along the wavefront
// than in the plain loop with three voices, and 20 % faster with four.
constexpr t_int kWavefrontLeastVoicesPtrStored = 4;
#endif

// Moving bound signals with stored frequencies and gradients measured 6 to 8 % slower along the
// wavefront than in the plain loop with three voices in mode 0, and 17 % faster with four (mode
// 1: 22 % faster with four). Where the least voices are more, this changes nothing.
constexpr t_int kWavefrontLeastVoicesBounds = 4;

// mode: 0 shaper, anything else PTR.
constexpr t_int wavefront_least_voices(t_int mode) {
    return mode == 0 ? kWavefrontLeastVoicesShaper : kWavefrontLeastVoicesPtr;
}
