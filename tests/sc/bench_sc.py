#!/usr/bin/env python3
"""The cost of the Bounce unit in a real scsynth, in non-real-time mode: a benchmark, not a test.

Each patch renders alone (scsynth -N) for a long stretch of audio, and the wall-clock time of the
run, less that of the same run of an empty synth (the server's start, its block loop and the
output file), is divided by the audio seconds. The reference is ten LFTri at the same ten
frequencies as the ten voices of Bounce (110 Hz times 1 to 10; default shape, no modulation,
constant inputs). The best of several rounds counts.

  bench_sc.py --extension build/native/sc/Bounce [--seconds 60] [--rounds 5]
              [--write docs/performance_sc.md]
"""
import argparse
import platform
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import sc_files as f  # noqa: E402

VOICES = 10
RATE = 44100
BLOCK = 64
FREQS = [110.0 * (v + 1) for v in range(VOICES)]


def patches():
    """(row label, UGen list) of every patch; the first is the empty one."""
    out = lambda unit: f.UGen("Out", f.AUDIO, [0.0] + [(unit, v) for v in range(VOICES)], 0)  # noqa: E731
    empty = [f.UGen("DC", f.AUDIO, [0.0], 1),
             f.UGen("Out", f.AUDIO, [0.0] + [(0, 0)] * VOICES, 0)]
    tri = [f.UGen("LFTri", f.AUDIO, [hz, 0.0], 1) for hz in FREQS]
    tri.append(f.UGen("Out", f.AUDIO, [0.0] + [(v, 0) for v in range(VOICES)], 0))
    rows = [("empty synth (subtracted)", empty), ("ten LFTri", tri)]
    for mode, name in ((0, "shaper"), (1, "PTR")):
        bounce = [f.UGen("Bounce", f.AUDIO, [-1.0, 1.0] + FREQS + [0.5] * VOICES, VOICES, mode),
                  out(0)]
        rows.append(("Bounce 10 voices, mode %d (%s)" % (mode, name), bounce))
    return rows


def render_seconds(extension, work, name, ugens, seconds):
    def_path = work / ("%s.scsyndef" % name)
    def_path.write_bytes(f.synthdef(name, ugens))
    score = f.nrt_score([
        f.osc_bundle(0.0, [f.osc_message("/d_load", str(def_path)),
                           f.osc_message("/s_new", name, 1000, 0, 0)]),
        f.osc_bundle(float(seconds), [f.osc_message("/c_set", 0, 0)])])
    (work / ("%s.osc" % name)).write_bytes(score)
    args = ["scsynth", "-N", str(work / ("%s.osc" % name)), "_", str(work / ("%s.wav" % name)),
            str(RATE), "WAV", "float", "-o", str(VOICES), "-i", "0", "-z", str(BLOCK),
            "-D", "0", "-R", "0", "-U",
            "%s:/usr/lib/SuperCollider/plugins" % (Path(extension) / "plugins")]
    start = time.perf_counter()
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    wall = time.perf_counter() - start
    text = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0 or "ERROR" in text or "FAILURE" in text or "not installed" in text:
        raise SystemExit("%s: scsynth failed\n%s" % (name, text))
    return wall


def cpu_name():
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown processor"


def server_version():
    done = subprocess.run(["scsynth", "-v"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return done.stdout.decode("utf-8", "replace").strip().splitlines()[0].split(" (")[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--extension", required=True, type=Path)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--work", type=Path, default=Path("build/native/sc_work/bench"))
    parser.add_argument("--write", type=Path)
    opts = parser.parse_args()
    opts.work = opts.work.resolve()
    opts.work.mkdir(parents=True, exist_ok=True)
    rows = patches()
    best = {label: float("inf") for label, _ in rows}
    # Rounds interleave the patches, so that a slow stretch of the machine hits them all.
    for r in range(opts.rounds):
        for k, (label, ugens) in enumerate(rows):
            wall = render_seconds(opts.extension, opts.work, "bench%d" % k, ugens, opts.seconds)
            best[label] = min(best[label], wall)
    empty_ms = best[rows[0][0]] * 1000.0 / opts.seconds
    cost = {label: best[label] * 1000.0 / opts.seconds - empty_ms for label, _ in rows[1:]}
    ref = cost[rows[1][0]]
    lines = [
        "| patch (64-frame blocks, 44.1 kHz, ten outputs) | ms per audio second | share of "
        "real time | cost against the LFTri |",
        "| --- | ---: | ---: | ---: |"]
    for label, _ in rows[1:]:
        lines.append("| %s | %.2f | %.2f %% | %.1f x |" % (
            label, cost[label], cost[label] / 10.0, cost[label] / ref))
    note = ("Best of %d rounds of %d audio seconds each, less the same render of an empty synth "
            "(%.2f ms per audio second: the server's block loop and the output file); %s; %s." % (
                opts.rounds, opts.seconds, empty_ms, server_version(), cpu_name()))
    table = "\n".join(lines)
    print(table)
    print(note)
    if opts.write:
        text = opts.write.read_text()
        head, mark, _ = text.partition("| patch (")
        if not mark:
            raise SystemExit("%s has no table to replace" % opts.write)
        opts.write.write_text(head + table + "\n\n" + note + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
