"""Instructions and simulated conditional-branch mispredictions per voice-frame (cachegrind with
--branch-sim=yes, which counts instructions as callgrind does) for the floors and for each mode
in each of the engine's loops, with ten voices; prints a markdown table.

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


def counts(args):
    """(instructions, mispredictions) per voice-frame: two run lengths cancel the start-up."""
    totals = []
    for blocks in (200, 400):
        with tempfile.NamedTemporaryFile(suffix=".out") as f:
            r = subprocess.run(["valgrind", "--tool=cachegrind", "--branch-sim=yes",
                                "--cache-sim=no", f"--cachegrind-out-file={f.name}", COUNT,
                                str(VOICES), *args[:3], str(blocks), *args[3:]],
                               check=True, capture_output=True, text=True)
        ir = int(re.search(r"I\s+refs:\s+([0-9,]+)", r.stderr).group(1).replace(",", ""))
        bcm = int(re.search(r"Mispredicts:\s+([0-9,]+)", r.stderr).group(1).replace(",", ""))
        totals.append((ir, bcm))
    frames = 200 * 64 * VOICES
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


if __name__ == "__main__":
    main()
