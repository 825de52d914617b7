// The wavefront kernel with NEON, two voices to a vector: the path of 64-bit ARM builds. Every
// AArch64 processor has these registers, so the choice is made when compiling; elsewhere this
// file is empty.
#include "wavefront_job.h"

#if defined(__aarch64__)
#include "lanes_neon.h"
#include "wavefront_kernel.h"

void wavefront_run_neon(wavefront_job &job) {
    wavefront::run<neon>(job);
}
#endif
