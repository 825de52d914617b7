// Renders a fixed number of blocks of one benchmark configuration, for counting instructions
// (callgrind) and simulated branch mispredictions (cachegrind --branch-sim=yes), which are
// repeatable where hardware counters are not available.
//   instruction_count VOICES MODE MATRIX HZ_SIGNALS BLOCKS [sse2|avx|plain|exact|block [PATCH]]
//                                                     the engine, or one of its loops: the SSE2
//                                                     kernel, the 256-bit kernel (no AVX-512), the
//                                                     plain loop, the plain loop with exact
//                                                     contacts, or the block render; PATCH one of
//                                                     engine_bench's modulated patches (0-8)
//   instruction_count VOICES floor 0 0 BLOCKS                             the plain triangle bank
//   instruction_count VOICES motion 0 0 BLOCKS                            the balls' motion alone
#include "bench_patch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
// The engine's own loops, where the engine has them (a baseline engine may not).
#if __has_include("wavefront_job.h")
#include "sample_loop.h"
#define BOUNCE_BENCH_LOOPS 1
#endif

int main(int argc, char **argv) {
    if (argc < 6 || argc > 8) {
        std::fprintf(stderr, "usage: instruction_count VOICES MODE|floor|motion MATRIX HZ_SIGNALS "
                             "BLOCKS [sse2|avx|plain|exact|block [PATCH]]\n");
        return 2;
    }
    const int voices = std::atoi(argv[1]);
    const long blocks = std::atol(argv[5]);
    const char *loop = argc >= 7 ? argv[6] : "";
    double last;
    if (std::strcmp(argv[2], "floor") == 0) {
        triangle_bank bank(voices);
        for (long b = 0; b < blocks; ++b)
            bank.block();
        last = bank.out[0][kBenchBlock - 1];
    } else if (std::strcmp(argv[2], "motion") == 0) {
        motion_bank bank(voices, 1.0);
        for (long b = 0; b < blocks; ++b)
            bank.block();
        last = bank.out[0][kBenchBlock - 1];
    } else {
        bench_instance patch(voices, std::atoi(argv[2]), std::atoi(argv[3]) != 0,
                             std::atoi(argv[4]) != 0);
        if (argc == 8) patch.modulate(std::atoi(argv[7]));
#if defined(BOUNCE_BENCH_LOOPS)
        patch.x.wavefront_sse2_only = std::strcmp(loop, "sse2") == 0;
        patch.x.wavefront_no_avx512 = std::strcmp(loop, "avx") == 0;
        const bool exact = std::strcmp(loop, "exact") == 0;
        const bool plain = exact || std::strcmp(loop, "plain") == 0;
        if (exact) bounce_store_exact(&patch.x, 1.0);
#else
        const bool plain = false;
#endif
        for (long b = 0; b < blocks; ++b) {
#if defined(BOUNCE_BENCH_LOOPS)
            if (plain) {
                bounce_render_block_plain(&patch.x, patch.ins.data(), patch.outs.data(),
                                          kBenchBlock);
                continue;
            }
#endif
            (void)plain;
            patch.block();
        }
        last = patch.out[0][kBenchBlock - 1];
    }
    // Printed, so that the render cannot be optimised away.
    std::printf("%g\n", last);
    return 0;
}
