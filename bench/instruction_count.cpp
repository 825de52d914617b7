// Renders a fixed number of blocks of one benchmark configuration, for counting instructions
// under callgrind (repeatable where hardware counters are not available).
//   instruction_count VOICES MODE MATRIX HZ_SIGNALS BLOCKS     the engine
//   instruction_count VOICES floor 0 0 BLOCKS                  the plain triangle bank
//   instruction_count ... BLOCKS sse2                          the engine on its SSE2 kernel
#include "bench_patch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: instruction_count VOICES MODE|floor MATRIX HZ_SIGNALS BLOCKS\n");
        return 2;
    }
    const int voices = std::atoi(argv[1]);
    const long blocks = std::atol(argv[5]);
    double last;
    if (std::strcmp(argv[2], "floor") == 0) {
        triangle_bank bank(voices);
        for (long b = 0; b < blocks; ++b)
            bank.block();
        last = bank.out[0][kBenchBlock - 1];
    } else {
        bench_instance patch(voices, std::atoi(argv[2]), std::atoi(argv[3]) != 0,
                             std::atoi(argv[4]) != 0);
        patch.x.wavefront_sse2_only = argc == 7 && std::strcmp(argv[6], "sse2") == 0;
        for (long b = 0; b < blocks; ++b)
            patch.block();
        last = patch.out[0][kBenchBlock - 1];
    }
    // Printed, so that the render cannot be optimised away.
    std::printf("%g\n", last);
    return 0;
}
