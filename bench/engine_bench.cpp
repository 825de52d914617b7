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
// The engine's own loops beside the block render, where the engine has them (a baseline engine
// of tools/perf_report.py may not).
#if __has_include("wavefront_job.h")
#include "sample_loop.h"
#define BOUNCE_BENCH_LOOPS 1
#endif
#if __has_include("ptr_exact_step.h")
#define BOUNCE_BENCH_EXACT 1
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

#if defined(BOUNCE_BENCH_LOOPS)
// The same patch through one of the engine's loops: the wavefront loop kept to its SSE2 kernel
// (path 1), the plain loop (path 2), which renders every block the wavefront does not take, or
// the wavefront loop kept to its 256-bit kernel built without AVX-512VL (path 3).
void bm_engine_loop(benchmark::State &state) {
    const int voices = static_cast<int>(state.range(0));
    const bool plain = state.range(3) == 2;
    bench_instance b(voices, state.range(1), false, state.range(2) != 0,
                     state.range(4) ? kRareTurnScale : 1.0);
    b.x.wavefront_sse2_only = state.range(3) == 1;
    b.x.wavefront_no_avx512 = state.range(3) == 3;
    for (auto _ : state) {
        if (plain) {
            bounce_render_block_plain(&b.x, b.ins.data(), b.outs.data(), kBlock);
        } else {
            b.block();
        }
        benchmark::DoNotOptimize(b.out[0][kBlock - 1]);
    }
    set_voice_frames(state, voices);
}
#endif

// Ten voices with modulated inputs (bench_instance::modulate), in the block render (loop 0) or,
// where the engine has it, the plain loop (loop 2).
void bm_engine_modulated(benchmark::State &state) {
    bench_instance b(10, state.range(0), false, false);
    b.modulate(static_cast<int>(state.range(1)));
#if defined(BOUNCE_BENCH_LOOPS)
    if (state.range(2) == 2) {
        for (auto _ : state) {
            bounce_render_block_plain(&b.x, b.ins.data(), b.outs.data(), kBlock);
            benchmark::DoNotOptimize(b.out[0][kBlock - 1]);
        }
        set_voice_frames(state, 10);
        return;
    }
#endif
    time_engine(state, b, 10);
}

#if defined(BOUNCE_BENCH_LOOPS) && defined(BOUNCE_BENCH_EXACT)
// Mode 1 in the plain loop, which alone takes exact contacts, with them off and on.
void bm_exact(benchmark::State &state) {
    const int voices = static_cast<int>(state.range(0));
    bench_instance b(voices, 1, false, false);
    bounce_store_exact(&b.x, static_cast<double>(state.range(1)));
    for (auto _ : state) {
        bounce_render_block_plain(&b.x, b.ins.data(), b.outs.data(), kBlock);
        benchmark::DoNotOptimize(b.out[0][kBlock - 1]);
    }
    set_voice_frames(state, voices);
}
#endif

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

// The targets' table: each configuration in the plain loop (before), in the block render (the
// wavefront where it applies) and on the SSE2 kernel, as ns per voice-frame and as a ratio to
// the triangle floor of the same voice count, all from this run.
void print_targets(const std::map<std::string, double> &best) {
    const auto get = [&](const std::string &name) {
        const auto it = best.find(name);
        return it == best.end() ? 0.0 : it->second;
    };
    const auto cell = [&](double ns, int voices) {
        const double floor = get("bm_triangle_floor/voices:" + std::to_string(voices));
        char text[48];
        if (ns > 0 && floor > 0) {
            std::snprintf(text, sizeof text, "%.2f ns (%.1fx)", ns, ns / floor);
        } else {
            std::snprintf(text, sizeof text, "-");
        }
        return std::string(text);
    };
    const auto loop = [](int v, int m, int hz, int path, int rare) {
        return "bm_engine_loop/voices:" + std::to_string(v) + "/mode:" + std::to_string(m) +
               "/hz_signals:" + std::to_string(hz) + "/loop:" + std::to_string(path) +
               "/rare_turns:" + std::to_string(rare);
    };
    const auto engine = [](int v, int m, int fm, int hz) {
        return "bm_engine/voices:" + std::to_string(v) + "/mode:" + std::to_string(m) +
               "/matrix:" + std::to_string(fm) + "/hz_signals:" + std::to_string(hz);
    };
    struct row {
        const char *label;
        int voices, mode, hz, rare;
        const char *target;
    };
    const row rows[] = {
        {"10 voices, mode 1, stored parameters", 10, 1, 0, 0, "<= 3x"},
        {"10 voices, mode 0, stored parameters", 10, 0, 0, 0, "<= 5x"},
        {"10 voices, a frequency signal on every voice, mode 1", 10, 1, 1, 0, "<= 4x"},
        {"10 voices, a frequency signal on every voice, mode 0", 10, 0, 1, 0, "<= 6x"},
        {"10 voices, mode 1, a hundredth of the frequencies", 10, 1, 0, 1, "<= 3x"},
        {"10 voices, mode 0, a hundredth of the frequencies", 10, 0, 0, 1, "<= 5x"},
        {"5 voices, mode 1, stored parameters", 5, 1, 0, 0, "no worse"},
        {"5 voices, mode 0, stored parameters", 5, 0, 0, 0, "no worse"},
        {"5 voices, mode 1, frequency signals", 5, 1, 1, 0, "no worse"},
        {"5 voices, mode 0, frequency signals", 5, 0, 1, 0, "no worse"},
        {"3 voices, mode 1, stored parameters", 3, 1, 0, 0, "no worse"},
        {"3 voices, mode 0, stored parameters", 3, 0, 0, 0, "no worse"},
        {"3 voices, mode 1, frequency signals", 3, 1, 1, 0, "no worse"},
        {"3 voices, mode 0, frequency signals", 3, 0, 1, 0, "no worse"},
        {"2 voices, mode 1, stored parameters", 2, 1, 0, 0, "no worse"},
        {"2 voices, mode 0, stored parameters", 2, 0, 0, 0, "no worse"},
    };
    std::printf("\n| configuration | plain loop | block render | SSE2 kernel | target |\n"
                "|---|---|---|---|---|\n");
    for (const row &r : rows) {
        const double now =
            r.rare ? get("bm_engine_rare_turns/voices:10/mode:" + std::to_string(r.mode))
                   : get(engine(r.voices, r.mode, 0, r.hz));
        std::printf("| %s | %s | %s | %s | %s |\n", r.label,
                    cell(get(loop(r.voices, r.mode, r.hz, 2, r.rare)), r.voices).c_str(),
                    cell(now, r.voices).c_str(),
                    cell(get(loop(r.voices, r.mode, r.hz, 1, r.rare)), r.voices).c_str(), r.target);
    }
    // One voice and the full matrix keep the plain loop: the matrix couples every voice to every
    // other within a frame, which no wavefront can order.
    for (int m = 0; m < 2; ++m) {
        std::printf("| 1 voice, mode %d, stored hz / hz signals | | %s / %s | | <= 4x |\n", m,
                    cell(get(engine(1, m, 0, 0)), 1).c_str(),
                    cell(get(engine(1, m, 0, 1)), 1).c_str());
        std::printf("| 10 voices, mode %d, full matrix | | %s | | nothing slower |\n", m,
                    cell(get(engine(10, m, 1, 0)), 10).c_str());
    }
    std::printf("| create + release, 1 / 10 voices | | %.2f / %.2f us | | <= 25 us |\n",
                get("bm_create_release/voices:1") / 1e3, get("bm_create_release/voices:10") / 1e3);

    // The modulated patches at ten voices, each mode as a ratio to the floor.
    struct modulated_row {
        const char *label;
        int kind;
        const char *target;
    };
    const modulated_row modulated[] = {
        {"stored parameters", 0, "<= 3.4x / <= 4.2x"},
        {"a frequency signal on every voice", 1, "<= 4x / <= 5x"},
        {"a symmetry signal on every voice, moving slowly", 2, "<= 5x / <= 6x"},
        {"a symmetry signal on every voice, held constant", 3, "<= 5x / <= 6x"},
        {"signals on both bounds, moving slowly", 4, "<= 5x / <= 6x"},
        {"signals on both bounds, held constant", 5, "<= 5x / <= 6x"},
        {"one fm entry, voice 1 to voice 5", 6, "<= 6x / <= 7x"},
        {"one fm entry, voice 5 to voice 1", 7, "<= 6x / <= 7x"},
        {"the full matrix", 8, "<= 12x / <= 14x"},
    };
    const auto modulated_name = [](int mode, int kind, int path) {
        return "bm_engine_modulated/mode:" + std::to_string(mode) +
               "/patch:" + std::to_string(kind) + "/loop:" + std::to_string(path);
    };
    std::printf("\n| 10 voices, patch | plain loop, mode 1 / mode 0 | block render, mode 1 / mode "
                "0 | target, mode 1 / mode 0 |\n|---|---|---|---|\n");
    for (const modulated_row &r : modulated)
        std::printf("| %s | %s / %s | %s / %s | %s |\n", r.label,
                    cell(get(modulated_name(1, r.kind, 2)), 10).c_str(),
                    cell(get(modulated_name(0, r.kind, 2)), 10).c_str(),
                    cell(get(modulated_name(1, r.kind, 0)), 10).c_str(),
                    cell(get(modulated_name(0, r.kind, 0)), 10).c_str(), r.target);

    std::printf("\n| mode 1, plain loop | exact off | exact on | on / off | target |\n"
                "|---|---|---|---|---|\n");
    for (int v : {2, 3, 5, 10}) {
        const double off = get("bm_exact/voices:" + std::to_string(v) + "/exact:0");
        const double on = get("bm_exact/voices:" + std::to_string(v) + "/exact:1");
        if (off > 0 && on > 0)
            std::printf("| %d voices, stored parameters | %s | %s | %.2f | <= 1.5 |\n", v,
                        cell(off, v).c_str(), cell(on, v).c_str(), on / off);
    }
}

} // namespace

BENCHMARK(bm_triangle_floor)->ArgName("voices")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(10);
BENCHMARK(bm_engine)
    ->ArgNames({"voices", "mode", "matrix", "hz_signals"})
    ->ArgsProduct({{1, 2, 3, 5, 10}, {0, 1}, {0, 1}, {0, 1}});
#if defined(BOUNCE_BENCH_LOOPS)
BENCHMARK(bm_engine_loop)
    ->ArgNames({"voices", "mode", "hz_signals", "loop", "rare_turns"})
    ->ArgsProduct({{2, 3, 4, 5, 10}, {0, 1}, {0, 1}, {1, 2}, {0}})
    ->ArgsProduct({{10}, {0, 1}, {0, 1}, {3}, {0}})
    ->ArgsProduct({{10}, {0, 1}, {0}, {1, 2}, {1}});
#endif
BENCHMARK(bm_engine_modulated)
    ->ArgNames({"mode", "patch", "loop"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 2}});
#if defined(BOUNCE_BENCH_LOOPS) && defined(BOUNCE_BENCH_EXACT)
BENCHMARK(bm_exact)->ArgNames({"voices", "exact"})->ArgsProduct({{2, 3, 5, 10}, {0, 1}});
#endif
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
    print_targets(best);
    const auto fresh = best.find("bm_dc_block/decayed:0"),
               decayed = best.find("bm_dc_block/decayed:1");
    if (fresh != best.end() && decayed != best.end())
        std::printf("DC blocker block after 60 s of decay / ordinary block: %.2f\n",
                    decayed->second / fresh->second);
    benchmark::Shutdown();
    return 0;
}
