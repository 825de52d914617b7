"""Instructions and simulated conditional-branch mispredictions per voice-frame (cachegrind with
--branch-sim=yes, which counts instructions as callgrind does) for the floors and for each mode
in each of the engine's loops, with ten voices; prints a markdown table. A second table gives
mode 1 in the plain loop with exact contacts off and on, for 2, 3, 5 and 10 voices.

usage: python3 tools/count_report.py [BUILD_DIR]    (default: build/bench, a Release build)
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench")
COUNT = os.path.join(BUILD, "bin", "instruction_count")
VOICES = 10


def counts(args, voices=VOICES):
    """(instructions, mispredictions) per voice-frame: two run lengths cancel the start-up."""
    totals = []
    for blocks in (200, 400):
        with tempfile.NamedTemporaryFile(suffix=".out") as f:
            r = subprocess.run(["valgrind", "--tool=cachegrind", "--branch-sim=yes",
                                "--cache-sim=no", f"--cachegrind-out-file={f.name}", COUNT,
                                str(voices), *args[:3], str(blocks), *args[3:]],
                               check=True, capture_output=True, text=True)
        ir = int(re.search(r"I\s+refs:\s+([0-9,]+)", r.stderr).group(1).replace(",", ""))
        bcm = int(re.search(r"Mispredicts:\s+([0-9,]+)", r.stderr).group(1).replace(",", ""))
        totals.append((ir, bcm))
    frames = 200 * 64 * voices
    return ((totals[1][0] - totals[0][0]) / frames, (totals[1][1] - totals[0][1]) / frames)


def main():
    rows = [("triangle floor", ["floor", "0", "0"]), ("motion floor", ["motion", "0", "0"])]
    for mode in (1, 0):
        for hz in (0, 1):
            label = f"mode {mode}, {'frequency signals' if hz else 'stored parameters'}"
            rows.append((label, [str(mode), "0", str(hz)]))
    print(f"| {VOICES} voices, per voice-frame | instructions: plain loop | wavefront | "
          "SSE2 kernel | mispredicted branches: plain loop | wavefront | SSE2 kernel |")
    print("|---|---|---|---|---|---|---|")
    for label, args in rows:
        if args[0] in ("floor", "motion"):
            ir, bcm = counts(args)
            print(f"| {label} | {ir:.1f} | | | {bcm:.3f} | | |")
            continue
        plain, best, sse2 = counts(args + ["plain"]), counts(args), counts(args + ["sse2"])
        print(f"| {label} | {plain[0]:.1f} | {best[0]:.1f} | {sse2[0]:.1f} | {plain[1]:.3f} | "
              f"{best[1]:.3f} | {sse2[1]:.3f} |")
    print()
    print("| mode 1, plain loop, stored parameters, per voice-frame | instructions: exact off | "
          "exact on | on / off | mispredicted branches: exact off | exact on |")
    print("|---|---|---|---|---|---|")
    for voices in (2, 3, 5, 10):
        off = counts(["1", "0", "0", "plain"], voices)
        on = counts(["1", "0", "0", "exact"], voices)
        print(f"| {voices} voices | {off[0]:.1f} | {on[0]:.1f} | {on[0] / off[0]:.2f} | "
              f"{off[1]:.3f} | {on[1]:.3f} |")


if __name__ == "__main__":
    main()
