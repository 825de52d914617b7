#!/usr/bin/env python3
"""Renders every score in this folder on several builds of bounce-render and checks that they
agree bit for bit: the .f64 output and the console text (standard error) of each score must be
the same on every build. The input file the scores read is made here, deterministically.

  cross_check.py --out DIR --build NAME=COMMAND [--build NAME=COMMAND ...] [--jobs N]

COMMAND runs one build's bounce-render (split like a shell line), e.g.
  linux64=build/native/bin/bounce-render
  win64="cmake/wine-run.sh win64 build/win64/wine build/win64/bin/bounce-render.exe"
The first build is the reference the others are compared with. Exit 0 when all agree.
"""
import argparse
import concurrent.futures
import math
import os
import shlex
import struct
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
INPUT_CHANNELS = 8
INPUT_FRAMES = 24000


def triangle(x):
    """0 at whole x, 1 halfway between."""
    f = x - math.floor(x)
    return 1.0 - abs(2.0 * f - 1.0)


def input_frame(i):
    """One frame of the input file: channels 0-7 as the scores use them. Only basic IEEE
    arithmetic, so the file has the same bits wherever it is made."""
    lower = -1.0 + 0.25 * triangle(i / 8192.0)
    upper = 0.875 - 0.375 * triangle(i / 6144.0)
    if 15000 <= i < 15100:
        upper = lower - 0.125  # inverted: the engine raises it
    sweep = 20.0 + i * 0.125  # Hz
    swing = 800.0 * (2.0 * triangle(i / 3000.0) - 1.0)  # crosses 0, negative half the time
    if 9000 <= i < 9010:
        swing = 1.0e6  # far above the ceiling
    elif 12000 <= i < 12010:
        swing = math.nan
    elif i == 13000:
        swing = math.inf
    symmetry = -0.25 + 1.5 * triangle(i / 5120.0)  # beyond both clamps
    steps = (0.5, 0.999999, 1.0e-7, 0.25, 0.75)
    symmetry2 = steps[(i // 2048) % len(steps)]
    if 7000 <= i < 7004:
        symmetry2 = math.nan
    bound = 0.9375
    if 5000 <= i < 5008:
        bound = math.nan
    elif 5008 <= i < 5016:
        bound = math.inf
    elif 5016 <= i < 5024:
        bound = -math.inf
    w = 2.0 * triangle(i / 97.0) - 1.0
    wobble = 440.0 + 256.0 * (w * w)
    return (lower, upper, sweep, swing, symmetry, symmetry2, bound, wobble)


# Signalling NaNs, written as bits: (channel, first frame, frames). Arithmetic quiets them, but
# a copy must not, and x87 loads and stores would.
SIGNALLING_NAN = struct.pack("<Q", 0x7ff0000000000001)
SIGNALLING = ((0, 14000, 4), (3, 13001, 2), (4, 7100, 3), (6, 5024, 4))


def write_input(path):
    frames = bytearray()
    for i in range(INPUT_FRAMES):
        frames += struct.pack("<%dd" % INPUT_CHANNELS, *input_frame(i))
    for channel, first, count in SIGNALLING:
        for i in range(first, first + count):
            at = (i * INPUT_CHANNELS + channel) * 8
            frames[at:at + 8] = SIGNALLING_NAN
    with open(path, "wb") as f:
        f.write(frames)


def score_shape(path):
    """(frames, outlets) the score must produce: frames from its `frames` line, outlets from
    the voice count of its `new` line, clamped as the object clamps it."""
    frames = voices = None
    for line in path.read_text().splitlines():
        tokens = line.split("#", 1)[0].split()
        if not tokens:
            continue
        if tokens[0] == "frames":
            frames = int(tokens[1])
        elif tokens[0] == "new":
            voices = 1
            if len(tokens) > 1:
                try:
                    voices = int(float(tokens[1]))
                except ValueError:
                    voices = 0
            voices = min(max(voices, 1), 10)
    if frames is None or voices is None:
        raise SystemExit("%s: needs `new` and `frames` lines" % path.name)
    return frames, voices


def render(command, score, input_path, out_path):
    """Runs one render; returns (exit code, console text with line ends made LF).

    bounce-render says why whenever it fails, and posts the plug-in's load lines before it
    renders; a failure with nothing at all on the console is the emulator's (wine, loaded by
    other renders at once, very rarely fails a start that way), so that render is run again."""
    args = command + [str(score), "-i", str(input_path), "--channels", str(INPUT_CHANNELS),
                      "-o", str(out_path)]
    for attempt in range(3):
        done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        console = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        if done.returncode == 0 or console.strip():
            break
        print("%s: %s exited %d with no output; running it again" % (
            score.name, command[0], done.returncode), file=sys.stderr)
    return done.returncode, console


def first_difference(a, b, channels):
    """Where two renders first differ, as text: frame, outlet and both samples' bits."""
    if len(a) != len(b):
        return "%d bytes against %d" % (len(b), len(a))
    for at in range(0, len(a), 8):
        if a[at:at + 8] != b[at:at + 8]:
            word = at // 8
            x, = struct.unpack("<d", a[at:at + 8])
            y, = struct.unpack("<d", b[at:at + 8])
            return "frame %d, outlet %d: %r (%s) against %r (%s)" % (
                word // channels, word % channels, y, b[at:at + 8][::-1].hex(), x,
                a[at:at + 8][::-1].hex())
    return "no difference"


def first_line_difference(a, b):
    la, lb = a.split("\n"), b.split("\n")
    for k in range(max(len(la), len(lb))):
        x = la[k] if k < len(la) else "(nothing)"
        y = lb[k] if k < len(lb) else "(nothing)"
        if x != y:
            return "line %d: %r against %r" % (k + 1, y, x)
    return "no difference"


def check_reference(score, data, frames, outlets):
    """Faults of the reference render itself: a render that agrees everywhere must still be a
    real one (the right size, every outlet moving, finite somewhere)."""
    if len(data) != frames * outlets * 8:
        return "%d bytes, expected %d frames of %d outlets" % (len(data), frames, outlets)
    samples = struct.unpack("<%dd" % (frames * outlets), data)
    for k in range(outlets):
        column = samples[k::outlets]
        finite = [v for v in column if math.isfinite(v)]
        if not finite or min(finite) == max(finite):
            return "outlet %d does not move" % k
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--build", action="append", required=True, metavar="NAME=COMMAND")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    builds = []
    for b in args.build:
        name, _, command = b.partition("=")
        if not name or not command:
            parser.error("--build takes NAME=COMMAND")
        builds.append((name, shlex.split(command)))
    scores = sorted(HERE.glob("*.score"))
    if not scores:
        raise SystemExit("no scores in %s" % HERE)

    args.out.mkdir(parents=True, exist_ok=True)
    input_path = (args.out / "input.f64").resolve()
    write_input(input_path)

    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for name, command in builds:
            (args.out / name).mkdir(exist_ok=True)
            for score in scores:
                out_path = (args.out / name / (score.stem + ".f64")).resolve()
                if out_path.exists():
                    out_path.unlink()
                jobs[name, score] = (out_path, pool.submit(render, command, score, input_path,
                                                           out_path))
    faults = []
    reference = builds[0][0]
    for score in scores:
        frames, outlets = score_shape(score)
        results = {}
        for name, _ in builds:
            out_path, future = jobs[name, score]
            code, console = future.result()
            data = out_path.read_bytes() if out_path.exists() else b""
            results[name] = (code, console, data)
            if code != 0:
                faults.append("%s on %s: exit %d\n%s" % (score.name, name, code, console))
        if any(results[name][0] != 0 for name, _ in builds):
            continue
        ref_code, ref_console, ref_data = results[reference]
        fault = check_reference(score, ref_data, frames, outlets)
        if fault:
            faults.append("%s on %s: %s" % (score.name, reference, fault))
            continue
        same = True
        for name, _ in builds[1:]:
            code, console, data = results[name]
            if data != ref_data:
                same = False
                faults.append("%s: %s differs from %s at %s" % (
                    score.name, name, reference, first_difference(ref_data, data, outlets)))
            if console != ref_console:
                same = False
                faults.append("%s: console of %s differs from %s at %s" % (
                    score.name, name, reference, first_line_difference(ref_console, console)))
        if same:
            print("%-28s identical on %s (%d frames x %d outlets, %d console lines)" % (
                score.name, ", ".join(n for n, _ in builds), frames, outlets,
                ref_console.count("\n")))
    for f in faults:
        print("FAULT " + f, file=sys.stderr)
    if faults:
        print("cross check: the builds disagree", file=sys.stderr)
        return 1
    print("cross check: every score renders the same bits and console text on every build")
    return 0


if __name__ == "__main__":
    sys.exit(main())
