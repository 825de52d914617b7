"""Measures the engine against a baseline revision and prints a markdown table: wall time per
voice-frame (the best lap of engine_bench) and instructions per voice-frame (callgrind, which is
repeatable where hardware counters are not available), each beside the plain triangle bank.

usage: python3 tools/perf_report.py [BASE]    (a tag or revision; default: the tag engine-first)
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The first revision of the engine; tag it once with: git tag engine-first <revision>.
BASE = sys.argv[1] if len(sys.argv) > 1 else "engine-first"
# The flags the plug-in ships with: CMakeLists.txt's RelWithDebInfo build (-O2 -g -DNDEBUG), its
# bit-for-bit flags and position-independent code, as in the plug-in's engine library.
FLAGS = ["-std=c++20", "-O2", "-g", "-DNDEBUG", "-fPIC", "-ffp-contract=off", "-fno-fast-math"]
ROUNDS = 4
CONFIGS = [(v, m, fm, hz) for v in (1, 3, 10) for m in (0, 1) for fm in (0, 1) for hz in (0, 1)]

# Today's benchmark sources call the engine's door (bounce_engine.h). An engine from before it has a
# template record and header-only functions; this header puts the door over it.
OLD_ENGINE_DOOR = """#pragma once
#include "{engine}/bounce_engine.h"
using bounce_state = t_bounce<>;
struct bounce_creation {{ t_int voice_count; t_double bound_lo, bound_hi; t_int mode; }};
inline bounce_creation bounce_clamp_creation(const bounce_creation_args &a) {{
    return {{a.voice_count.value_or(1), a.bound_lo.value_or(-1.0), a.bound_hi.value_or(1.0),
            a.mode.value_or(0)}};
}}
inline bool bounce_create(bounce_state *x, const bounce_creation &c, t_double srate,
                          const bounce_allocator &a) {{
    return bounce_new(x, {{c.voice_count, c.bound_lo, c.bound_hi, c.mode}},
                      static_cast<float>(srate), a);
}}
inline void bounce_release(bounce_state *x, const bounce_allocator &a) {{ bounce_dsp_free(x, a); }}
inline void bounce_render_block(bounce_state *x, t_double **ins, t_double **outs, long n) {{
    bounce_perform_block(x, ins, outs, n);
}}
"""


def build(engine_dir, out_dir):
    """Both benchmark programs over the engine in engine_dir, with today's benchmark sources."""
    os.makedirs(out_dir, exist_ok=True)
    includes = ["-I", engine_dir]
    with open(os.path.join(engine_dir, "bounce_engine.h")) as f:
        if "bounce_render_block" not in f.read():
            door = os.path.join(out_dir, "door")
            os.makedirs(door, exist_ok=True)
            with open(os.path.join(door, "bounce_engine.h"), "w") as f:
                f.write(OLD_ENGINE_DOOR.format(engine=engine_dir))
            includes = ["-I", door] + includes
    sources = sorted(glob.glob(os.path.join(engine_dir, "*.cpp")))
    # The 256-bit kernels are built with AVX and -O3, as engine/CMakeLists.txt builds them; the
    # others not. Older engines hold them in one file, newer ones in one file a variant.
    wides = [s for s in sources if os.path.basename(s).startswith("wavefront_avx")]
    defines = []
    if wides:
        defines = ["-DBOUNCE_WAVEFRONT_AVX"]
        for wide in wides:
            sources.remove(wide)
            obj = os.path.join(out_dir, os.path.basename(wide)[:-4] + ".o")
            subprocess.run(["g++", *FLAGS, *defines, "-mavx", "-O3", *includes, "-c", wide, "-o",
                            obj], check=True)
            sources.append(obj)
    bench = os.path.join(out_dir, "engine_bench")
    count = os.path.join(out_dir, "instruction_count")
    subprocess.run(["g++", *FLAGS, *defines, *includes, os.path.join(ROOT, "bench/engine_bench.cpp"),
                    *sources, "-lbenchmark", "-lpthread", "-o", bench], check=True)
    subprocess.run(["g++", *FLAGS, *defines, *includes,
                    os.path.join(ROOT, "bench/instruction_count.cpp"), *sources, "-o", count],
                   check=True)
    return bench, count


def wall_times(bench):
    out = subprocess.run([bench, "--benchmark_repetitions=7", "--benchmark_min_time=0.05"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for line in out.splitlines():
        m = re.match(r"(bm_\S+)\s+([0-9.]+)\s+([0-9.]+)$", line)
        if m:
            times[m.group(1)] = float(m.group(2))
        m = re.match(r"(bm_create_release\S+)\s+([0-9.]+) us$", line)
        if m:
            times[m.group(1)] = float(m.group(2))
    return times


def instructions(count, voices, mode, matrix, hz):
    """Instructions per voice-frame: the difference of two run lengths cancels the start-up."""
    totals = []
    for blocks in (200, 400):
        with tempfile.NamedTemporaryFile(suffix=".out") as f:
            r = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={f.name}",
                                count, str(voices), str(mode), str(matrix), str(hz), str(blocks)],
                               check=True, capture_output=True, text=True)
        totals.append(int(re.search(r"refs:\s+([0-9,]+)", r.stderr).group(1).replace(",", "")))
    return (totals[1] - totals[0]) / (200 * 64 * voices)


def main():
    if subprocess.run(["git", "-C", ROOT, "rev-parse", "--verify", "--quiet", BASE + "^{commit}"],
                      capture_output=True).returncode != 0:
        sys.exit(f"perf_report: no revision {BASE}; tag the first revision of the engine "
                 "engine-first, or name another baseline")
    work = os.path.join(ROOT, "build", "perf")
    base_src = os.path.join(work, "base-src")
    subprocess.run(["rm", "-rf", base_src], check=True)
    os.makedirs(base_src)
    archive = subprocess.run(["git", "-C", ROOT, "archive", BASE, "engine"], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", base_src], input=archive, check=True)
    versions = {"before": build(os.path.join(base_src, "engine"), os.path.join(work, "before")),
                "after": build(os.path.join(ROOT, "engine"), os.path.join(work, "after"))}
    # Laps on a shared machine are slowed now and then by other work: the two versions take turns
    # for ROUNDS rounds, and each configuration keeps its best lap.
    walls = {k: {} for k in versions}
    for _ in range(ROUNDS):
        for k, v in versions.items():
            for name, t in wall_times(v[0]).items():
                walls[k][name] = min(t, walls[k].get(name, t))
    floor_ins = {v: instructions(versions["after"][1], v, "floor", 0, 0) for v in (1, 3, 10)}

    print(f"Baseline: engine/ at {BASE}; after: the working tree. Built with {' '.join(FLAGS)}; "
          "flush-to-zero off.\n")
    print("| configuration | ns/voice-frame before | after | x floor before | after "
          "| instr/voice-frame before | after | x floor (instr) after |")
    print("|---|---|---|---|---|---|---|---|")
    for voices, mode, matrix, hz in CONFIGS:
        name = f"bm_engine/voices:{voices}/mode:{mode}/matrix:{matrix}/hz_signals:{hz}"
        floor = f"bm_triangle_floor/voices:{voices}"
        ins = {k: instructions(v[1], voices, mode, matrix, hz) for k, v in versions.items()}
        row = [f"{voices} voices, mode {mode}, {'full matrix' if matrix else 'no matrix'}, "
               f"{'hz signals' if hz else 'stored hz'}"]
        row += [f"{walls[k][name]:.2f}" for k in ("before", "after")]
        row += [f"{walls[k][name] / walls[k][floor]:.1f}" for k in ("before", "after")]
        row += [f"{ins[k]:.0f}" for k in ("before", "after")]
        row += [f"{ins['after'] / floor_ins[voices]:.1f}"]
        print("| " + " | ".join(row) + " |")
    for voices in (1, 3, 10):
        floor = f"bm_triangle_floor/voices:{voices}"
        print(f"| triangle floor, {voices} voices | {walls['before'][floor]:.2f} | "
              f"{walls['after'][floor]:.2f} | 1 | 1 | | {floor_ins[voices]:.0f} | 1 |")
    floor = "bm_triangle_floor/voices:10"

    def wall_row(label, name):
        """A row with wall times only, against the ten-voice floor."""
        print(f"| {label} | {walls['before'][name]:.2f} | {walls['after'][name]:.2f} | "
              f"{walls['before'][name] / walls['before'][floor]:.1f} | "
              f"{walls['after'][name] / walls['after'][floor]:.1f} | | | |")

    for mode in (0, 1):
        wall_row(f"10 voices, mode {mode}, stored hz, rare turns (hz / 100)",
                 f"bm_engine_rare_turns/voices:10/mode:{mode}")
    for rare in (0, 1):
        turns = "rare turns (hz / 100)" if rare else "the patch's turns"
        wall_row(f"motion floor, 10 voices, {turns}",
                 f"bm_motion_floor/voices:10/rare_turns:{rare}")
    for voices in (1, 10):
        name = f"bm_create_release/voices:{voices}"
        print(f"| create + release, {voices} voices (us) | {walls['before'][name]:.2f} | "
              f"{walls['after'][name]:.2f} | | | | | |")


if __name__ == "__main__":
    main()
