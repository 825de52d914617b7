// The SSE2 kernels of mode 1 with the modulation matrix on: a file of their own, so that the
// kernels compile in parallel.
#include "wavefront_kernels.h"

#if defined(__SSE2__) || defined(_M_X64)
#include "lanes_sse2.h"
#include "wavefront_kernel.h"

void wavefront_sse2_ptr_fm(wavefront_job &job) {
    wavefront::run<sse2, 1, 5>(job);
}
#endif
