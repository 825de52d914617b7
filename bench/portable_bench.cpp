// Engine cost per voice-frame, timed with the standard clock alone, so that the same program
// builds natively and as WebAssembly for Node: bench/web_bench.mjs runs both and sets them side by
// side. The patches are bench_patch.h's; every configuration's best lap is printed, one per line,
// as "name<TAB>ns per voice-frame" (on x86 also through the SSE2 kernel). With "crossover", each
// voice count from 1 to 10 in each mode instead, through the block render and through the plain
// loop alone: where the fast loop pays.
//
//   portable_bench [laps] [crossover]     (default 7 laps, after one lap to warm up)
#include "bench_patch.h"
#include "sample_loop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr long kBlocksPerLap = 4000;

// The same patch through the plain loop alone.
struct plain_instance : bench_instance {
    using bench_instance::bench_instance;
    void block() { bounce_render_block_plain(&x, ins.data(), outs.data(), kBenchBlock); }
};

template <class Patch> double best_lap_ns(Patch &patch, const double *last, int voices, int laps) {
    double best = std::numeric_limits<double>::infinity();
    volatile double sink = 0;
    for (int lap = 0; lap <= laps; ++lap) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < kBlocksPerLap; ++i) {
            patch.block();
            sink = *last;
        }
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        // Lap 0 warms up (caches, and in WebAssembly the optimising tier).
        if (lap > 0) best = std::min(best, took.count() / (kBlocksPerLap * kBenchBlock * voices));
    }
    (void)sink;
    return best;
}

} // namespace

int main(int argc, char **argv) {
    const int laps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (argc > 2 && std::strcmp(argv[2], "crossover") == 0) {
        for (t_int mode : {0, 1}) {
            for (int n = 1; n <= 10; ++n) {
                bench_instance fast(n, mode, false, false);
                plain_instance plain(n, mode, false, false);
                const double f = best_lap_ns(fast, &fast.out[0][kBenchBlock - 1], n, laps);
                const double p = best_lap_ns(plain, &plain.out[0][kBenchBlock - 1], n, laps);
                std::printf("%d voices, mode %d\t%.3f\t%.3f\n", n, static_cast<int>(mode), f, p);
            }
        }
        return 0;
    }
    constexpr int voices = 10;
    for (t_int mode : {0, 1}) {
        bench_instance b(voices, mode, false, false);
        std::printf("%d voices, mode %d\t%.3f\n", voices, static_cast<int>(mode),
                    best_lap_ns(b, &b.out[0][kBenchBlock - 1], voices, laps));
    }
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
    // The SSE2 kernel, two lanes as WebAssembly's SIMD128 has: the like-for-like native figure.
    for (t_int mode : {0, 1}) {
        bench_instance b(voices, mode, false, false);
        b.x.wavefront_sse2_only = true;
        std::printf("%d voices, mode %d, SSE2 kernel\t%.3f\n", voices, static_cast<int>(mode),
                    best_lap_ns(b, &b.out[0][kBenchBlock - 1], voices, laps));
    }
#endif
    triangle_bank floor(voices);
    std::printf("triangle floor, %d voices\t%.3f\n", voices,
                best_lap_ns(floor, &floor.out[0][kBenchBlock - 1], voices, laps));
    return 0;
}
