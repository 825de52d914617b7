// Engine cost per voice-frame, beside a floor: a plain bank of free-running triangle oscillators
// (phase step, fold at the bounds, store). Every configuration runs in the same process; the table
// at the end gives the best of the repetitions and its ratio to the floor of the same voice count.
//   build/bench/bin/engine_bench            (add --benchmark_repetitions=N to change the laps)
#include "bench_patch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr long kBlock = kBenchBlock;
constexpr double kRate = kBenchRate;

void set_voice_frames(benchmark::State &state, int voices) {
    state.counters["ns_per_voice_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock * voices,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Renders blocks of an engine instance for as long as the benchmark asks.
void time_engine(benchmark::State &state, bench_instance &b, int voices) {
    for (auto _ : state) {
        b.block();
        benchmark::DoNotOptimize(b.out[0][kBlock - 1]);
    }
    set_voice_frames(state, voices);
}

// The same for one of the floors, whose outputs are plain vectors.
template <class Bank> void time_bank(benchmark::State &state, Bank &bank, int voices) {
    for (auto _ : state) {
        bank.block();
        benchmark::DoNotOptimize(bank.out[0].data());
        benchmark::ClobberMemory();
    }
    set_voice_frames(state, voices);
}

void bm_engine(benchmark::State &state) {
    const int voices = static_cast<int>(state.range(0));
    bench_instance b(voices, state.range(1), state.range(2) != 0, state.range(3) != 0);
    time_engine(state, b, voices);
}

// The floor: the same number of plain triangle oscillators.
void bm_triangle_floor(benchmark::State &state) {
    const int voices = static_cast<int>(state.range(0));
    triangle_bank bank(voices);
    time_bank(state, bank, voices);
}

// The same patch with its frequencies a hundredth as high: a turn in about one voice-frame in 300
// instead of one in four, which shows what the turns cost.
void bm_engine_rare_turns(benchmark::State &state) {
    const int voices = static_cast<int>(state.range(0));
    bench_instance b(voices, state.range(1), false, false, kRareTurnScale);
    time_engine(state, b, voices);
}

// The chained balls' motion alone, at the patch's frequencies or a hundredth of them.
void bm_motion_floor(benchmark::State &state) {
    const int voices = static_cast<int>(state.range(0));
    motion_bank bank(voices, state.range(1) ? kRareTurnScale : 1.0);
    time_bank(state, bank, voices);
}

void bm_create_release(benchmark::State &state) {
    const bounce_allocator heap = bounce_heap_allocator();
    for (auto _ : state) {
        bounce_state x{};
        bounce_create(&x, bounce_clamp_creation({static_cast<t_int>(state.range(0)), {}, {}, 0}),
                      44100.0f, heap);
        benchmark::DoNotOptimize(x.sin);
        bounce_release(&x, heap);
    }
}

// One voice with its DC blocker on, either ordinary or after 60 s of decay on a frozen ball (so
// huge a rate that the ball cannot move): without the flush the state would be subnormal by then.
void bm_dc_block(benchmark::State &state) {
    const bool decayed = state.range(0) != 0;
    bench_instance b(1, 0, false, false);
    b.x.dcblock_on[0] = 1;
    if (decayed) {
        bounce_set_srate(&b.x, 3.0e38);
        for (long i = 0; i < 60 * static_cast<long>(kRate) / kBlock; ++i)
            b.block();
    }
    time_engine(state, b, 1);
}

// Keeps the best lap of every benchmark for the closing table.
class table_reporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> best_ns; // per voice-frame, or per iteration without counter

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            auto it = r.counters.find("ns_per_voice_frame");
            const double ns = it != r.counters.end()
                                  ? it->second.value * 1e9
                                  : r.GetAdjustedRealTime() *
                                        (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            auto [pos, fresh] = best_ns.emplace(r.benchmark_name(), ns);
            if (!fresh && ns < pos->second) pos->second = ns;
        }
    }
};

std::string base_name(const std::string &name) {
    return name.substr(0, name.find("/repeats"));
}

} // namespace

BENCHMARK(bm_triangle_floor)->ArgName("voices")->Arg(1)->Arg(3)->Arg(10);
BENCHMARK(bm_engine)
    ->ArgNames({"voices", "mode", "matrix", "hz_signals"})
    ->ArgsProduct({{1, 3, 10}, {0, 1}, {0, 1}, {0, 1}});
BENCHMARK(bm_engine_rare_turns)->ArgNames({"voices", "mode"})->ArgsProduct({{10}, {0, 1}});
BENCHMARK(bm_motion_floor)->ArgNames({"voices", "rare_turns"})->ArgsProduct({{10}, {0, 1}});
BENCHMARK(bm_create_release)->ArgName("voices")->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_dc_block)->ArgName("decayed")->Arg(0)->Arg(1);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    table_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

#if defined(__SSE__)
    const unsigned csr = _mm_getcsr();
    std::printf("\nflush-to-zero %s, denormals-are-zero %s\n", (csr & 0x8000) ? "on" : "off",
                (csr & 0x0040) ? "on" : "off");
#endif
    std::map<std::string, double> best;
    for (auto &[name, ns] : reporter.best_ns)
        best[base_name(name)] = ns;
    std::printf("\n%-48s %14s %10s\n", "configuration (best lap)", "ns/voice-frame", "x floor");
    for (auto &[name, ns] : best) {
        if (name.rfind("bm_create_release", 0) == 0) continue;
        // The DC cases have one voice.
        const size_t at = name.find("voices:");
        const std::string voices = at == std::string::npos ? "1" : name.substr(at + 7);
        const auto floor =
            best.find("bm_triangle_floor/voices:" + voices.substr(0, voices.find('/')));
        const double ratio = floor != best.end() ? ns / floor->second : 0.0;
        std::printf("%-48s %14.3f %10.2f\n", name.c_str(), ns, ratio);
    }
    for (auto &[name, ns] : best) {
        if (name.rfind("bm_create_release", 0) == 0)
            std::printf("%-48s %11.2f us\n", name.c_str(), ns / 1e3);
    }
    const auto fresh = best.find("bm_dc_block/decayed:0"),
               decayed = best.find("bm_dc_block/decayed:1");
    if (fresh != best.end() && decayed != best.end())
        std::printf("DC blocker block after 60 s of decay / ordinary block: %.2f\n",
                    decayed->second / fresh->second);
    benchmark::Shutdown();
    return 0;
}
