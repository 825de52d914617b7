// The SSE2 kernels of mode 1 with a moving bound signal, with stored frequencies and with
// frequency signals: a file of their own, so that the kernels compile in parallel.
#include "wavefront_kernels.h"

#if defined(__SSE2__) || defined(_M_X64)
#include "lanes_sse2.h"
#include "wavefront_kernel.h"

void wavefront_sse2_ptr_bounds(wavefront_job &job) {
    wavefront::run<sse2, 1, 3>(job);
}
void wavefront_sse2_ptr_bounds_hz(wavefront_job &job) {
    wavefront::run<sse2, 1, 4>(job);
}
#endif
