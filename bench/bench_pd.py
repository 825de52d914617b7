#!/usr/bin/python3
"""The cost of bounce~ in Pd: one batch run times a 10-voice bounce~ (mode 0 and mode 1) against
ten triangle oscillators made of phasor~ and arithmetic, each alone in a switched subpatch, with
[realtime] around a long render. A benchmark, not a test: it prints a Markdown report.

  bench/bench_pd.py --external-dir build/native/pd [--seconds 20] [--rounds 5] [--write FILE]
"""

import argparse
import os
import platform
import re
import statistics
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
# The harness that runs Pd for the tests (tests/pd) runs it here too.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "pd"))
import pd_harness as h  # noqa: E402

VOICES = 10
FREQUENCIES = [110 * 1.19 ** k for k in range(VOICES)]


def add_triangles(sub):
    for f in FREQUENCIES:
        chain = [f"phasor~ {f:.3f}", "*~ 2", "-~ 1", "abs~", "*~ 2", "-~ 1"]
        prev = None
        for text in chain:
            box = sub.obj(text)
            if prev is not None:
                sub.connect(prev, 0, box, 0)
            prev = box


def add_bounce(sub, mode):
    box = sub.obj(f"bounce~ {VOICES} -1 1 {mode}")
    load = sub.obj("loadbang")
    values = " ".join(f"{f:.3f}" for f in FREQUENCIES)
    # A list spreads over the inlets: the bounds, then the ten frequencies.
    init = sub.msg(f"list -1 1 {values}")
    sub.connect(load, 0, init, 0)
    sub.connect(init, 0, box, 0)


PHASES = [("empty", None), ("triangles", add_triangles),
          ("bounce_mode0", lambda s: add_bounce(s, 0)),
          ("bounce_mode1", lambda s: add_bounce(s, 1))]


def bench_patch(seconds, rounds):
    top = h.Canvas()
    for name, fill in PHASES:
        sub = top.sub(f"bench-{name}")
        switch = sub.obj("switch~")
        sub.connect(sub.obj(f"r bench-{name}"), 0, switch, 0)
        if fill:
            fill(sub)
    off = top.msg("; " + "; ".join(f"bench-{name} 0" for name, _ in PHASES) + "; pd dsp 1")
    load = top.obj("loadbang")
    top.connect(load, 0, off, 0)
    span = seconds * 1000
    for r in range(rounds):
        for p, (name, _) in enumerate(PHASES):
            start = (r * len(PHASES) + p) * (span + 10) + 10
            t_on = top.obj(f"delay {start}")
            t_off = top.obj(f"delay {start + span}")
            on = top.msg(f"; bench-{name} 1")
            stop = top.msg(f"; bench-{name} 0")
            clock = top.obj("realtime")
            label = top.obj(f"list prepend {name}")
            trim = top.obj("list trim")
            show = top.obj("print bench")
            top.connect(load, 0, t_on, 0)
            top.connect(load, 0, t_off, 0)
            top.connect(t_on, 0, on, 0)
            top.connect(t_on, 0, clock, 0)
            top.connect(t_off, 0, clock, 1)
            top.connect(t_off, 0, stop, 0)
            top.connect(clock, 0, label, 0)
            top.connect(label, 0, trim, 0)
            top.connect(trim, 0, show, 0)
    end = top.obj(f"delay {rounds * len(PHASES) * (span + 10) + 20}")
    top.connect(load, 0, end, 0)
    top.connect(end, 0, top.msg("; pd quit"), 0)
    return top


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--external-dir", required=True)
    p.add_argument("--seconds", type=float, default=20, help="audio seconds per measurement")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--write", help="also write the report to this file")
    args = p.parse_args()
    if not h.find_pd():
        print("pd is not installed")
        return h.SKIP
    h.PD_TIMEOUT = int(args.rounds * len(PHASES) * args.seconds * 2 + 120)
    with tempfile.TemporaryDirectory() as work:
        patch = os.path.join(work, "bench.pd")
        h.write_patch(bench_patch(args.seconds, args.rounds), patch)
        console = h.run_pd(patch, [args.external_dir])
    h.check_console(console)
    times = {}
    for line in console:
        m = re.match(r"bench: (\w+) (\S+)$", line)
        if m:
            times.setdefault(m.group(1), []).append(float(m.group(2)))
    if any(len(times.get(name, [])) != args.rounds for name, _ in PHASES):
        print("incomplete measurements:", times)
        return 1
    med = {name: statistics.median(v) for name, v in times.items()}
    net = {name: med[name] - med["empty"] for name in med}
    audio_ms = args.seconds * 1000
    cpu = subprocess.run(["sh", "-c", "grep -m1 'model name' /proc/cpuinfo | cut -d: -f2"],
                         capture_output=True, text=True).stdout.strip() or platform.processor()
    pd_version = subprocess.run(["sh", "-c", "pd -version 2>&1 | head -1"], capture_output=True,
                                text=True).stdout.strip()
    rows = [
        ("ten phasor~ triangles", "triangles"),
        ("bounce~ 10 voices, mode 0 (shaper)", "bounce_mode0"),
        ("bounce~ 10 voices, mode 1 (PTR)", "bounce_mode1"),
    ]
    report = ["| patch (64-frame blocks, 44.1 kHz) | ms per audio second | share of real time "
              "| cost against the triangles |",
              "| --- | ---: | ---: | ---: |"]
    for label, name in rows:
        per_second = net[name] / (audio_ms / 1000)
        report.append(f"| {label} | {per_second:.2f} | {100 * per_second / 1000:.2f} % | "
                      f"{net[name] / net['triangles']:.1f} x |")
    report.append("")
    report.append(f"Medians of {args.rounds} rounds of {args.seconds:g} audio seconds each, "
                  f"less the same render of an empty switched subpatch "
                  f"({med['empty'] / (audio_ms / 1000):.2f} ms per audio second); "
                  f"{pd_version}; {cpu}.")
    text = "\n".join(report)
    print(text)
    if args.write:
        with open(args.write, "w") as f:
            f.write(DOC_HEAD + text + "\n")
    return 0


DOC_HEAD = """# Performance in Pd

The cost of `bounce~` in a real Pd: one batch run of Pd renders each patch alone in a switched
subpatch for a long stretch of audio, with `[realtime]` around it, and takes the wall-clock time.
The reference is ten vanilla triangle oscillators, each `[phasor~] -> [*~ 2] -> [-~ 1] -> [abs~]
-> [*~ 2] -> [-~ 1]`, at the same ten frequencies as the ten voices of `bounce~` (default shape,
no modulation, no signal inputs). Produced with

```sh
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/native
/usr/bin/python3 bench/bench_pd.py --external-dir build/native/pd --seconds 60 --rounds 5 \\
    --write docs/performance_pd.md
```

A benchmark, not a test: nothing here passes or fails on time.

"""


if __name__ == "__main__":
    sys.exit(main())
