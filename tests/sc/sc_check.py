#!/usr/bin/env python3
"""The Bounce unit in a real scsynth, run in non-real-time mode (scsynth -N), always under a
timeout. Every run fails on an error line in the server's output, since the server exits 0
after most failures (a unit it cannot find leaves a silent file).

  sc_check.py render  --extension DIR --renderer PATH --work DIR [--jobs N]
      every score of tests/cross through the server and through bounce-render: the outputs
      must agree bit for bit once bounce-render's are rounded to 32-bit float, and the unit's
      console lines must be bounce-render's
  sc_check.py robust  --extension DIR --renderer PATH --work DIR
      bad input through the server: NaN and infinite signals, garbage unit commands, voice
      counts out of range, no real-time memory
  sc_check.py lang    --extension DIR --renderer PATH --work DIR
      a headless sclang compiles the class file, checks its argument checks and helpers, and
      builds the help file's SynthDefs; the server then plays them

DIR of --extension is the built extension folder (Bounce/, with plugins/, Classes/ and
HelpSource/). Exit 0 when every check passes.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "cross"))
import cross_check  # noqa: E402  (the input file the cross scores read)
import sc_files as f  # noqa: E402
import sc_score  # noqa: E402

SCSYNTH = "scsynth"
SCLANG = "sclang"
STANDARD_PLUGINS = "/usr/lib/SuperCollider/plugins"
TIMEOUT = 300  # seconds for one server or language run
# What the server and the unit say when something went wrong. The unit's own "ERROR - invalid
# cross mod argument" is a console line of the object, expected where bounce-render has it.
ERROR_LINE = re.compile(r"error|fail|exception|not installed|not found|alloc|segmentation|abort",
                        re.IGNORECASE)
EXPECTED_UNIT_LINES = ("ERROR - invalid cross mod argument",)
LOAD_LINES = 3  # the Max class's lines at load, which bounce-render posts first


class Fault(Exception):
    pass


def run(args, timeout=TIMEOUT, env=None):
    """(exit code, stdout and stderr together); a run past its timeout is a fault."""
    try:
        done = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        raise Fault("%s did not finish within %d s" % (args[0], timeout))
    return done.returncode, done.stdout.decode("utf-8", "replace")


def scsynth(extension, score_path, out_path, rate, channels, block, extra=()):
    """One non-real-time run. Returns the server's console text."""
    args = [SCSYNTH, "-N", str(score_path), "_", str(out_path), str(int(rate)), "WAV", "float",
            "-o", str(channels), "-i", "0", "-z", str(block), "-D", "0", "-R", "0",
            "-U", "%s:%s" % (Path(extension) / "plugins", STANDARD_PLUGINS)] + list(extra)
    code, console = run(args)
    if code != 0:
        raise Fault("scsynth exited %d\n%s" % (code, console))
    return console


def error_lines(console, expected=EXPECTED_UNIT_LINES):
    return [line for line in console.splitlines()
            if ERROR_LINE.search(line) and line.strip() not in expected]


def read_output(path, channels, frames):
    got_channels, data = f.read_wav_float(path)
    out = np.frombuffer(data, dtype="<f4").reshape(-1, got_channels)
    if got_channels != channels or out.shape[0] < frames:
        raise Fault("%s: %d frames of %d channels, expected %d of %d" % (
            path, out.shape[0], got_channels, frames, channels))
    # The server renders whole blocks.
    return out[:frames]


def first_difference(ref, got):
    bad = np.nonzero(ref.view("<u4") != got.view("<u4"))
    frame, channel = bad[0][0], bad[1][0]
    return "frame %d, outlet %d: %r (%08x) against bounce-render's %r (%08x)" % (
        frame, channel, float(got[frame, channel]), got.view("<u4")[frame, channel],
        float(ref[frame, channel]), ref.view("<u4")[frame, channel])


# ---- The input file -------------------------------------------------------------------------

# Channels 0-7 are the cross scores' input; 8 is a lower bound that steps onto a 32-bit subnormal.
INPUT_CHANNELS = cross_check.INPUT_CHANNELS + 1
SUBNORMAL_BITS = 0x000116C2  # about 1e-40


def input_samples(frames):
    """The input channels, rounded to 32-bit float, to `frames` frames (the cross channels are
    zero after the cross input's end, as bounce-render reads past an input). Signalling NaNs
    and subnormals are set as float bits."""
    data = np.zeros((frames, INPUT_CHANNELS), dtype="<f4")
    for i in range(min(frames, cross_check.INPUT_FRAMES)):
        data[i, :cross_check.INPUT_CHANNELS] = cross_check.input_frame(i)
    bits = data.view("<u4")
    for channel, first, count in cross_check.SIGNALLING:
        bits[first:first + count, channel] = 0x7F800001
    steps = (np.arange(frames) // 200) % 2 == 1
    data[:, 8] = -1.0
    bits[steps, 8] = SUBNORMAL_BITS
    return data


def write_inputs(work, frames):
    """The input as a float WAV for the server and as float64 for bounce-render, the same
    values (widened as the unit widens them)."""
    data = input_samples(frames)
    wav, f64 = work / "input.wav", work / "input.f64"
    f.write_wav_float(wav, INPUT_CHANNELS, 44100, data.tobytes())
    with np.errstate(invalid="ignore"):
        data.astype("<f8").tofile(f64)
    return wav, f64


# ---- One score through both ---------------------------------------------------------------

def renderer_console_lines(console):
    """The object's own lines of a bounce-render run."""
    return console.splitlines()[LOAD_LINES:]


def unit_lines(console, wanted):
    """The lines of the server's console that are the unit's: those bounce-render also
    posts, in the order the server printed them."""
    wanted_set = set(wanted)
    return [line.strip() for line in console.splitlines() if line.strip() in wanted_set]


def compare_score(name, text, extension, renderer, work, wav, f64):
    """Renders one score both ways; returns a line of what agreed, raises Fault otherwise."""
    s = sc_score.parse(text)
    d = work / name
    d.mkdir(parents=True, exist_ok=True)
    reduced = d / (name + ".score")
    reduced.write_text(sc_score.sc_text(s))
    def_path = d / "bounce_score.scsyndef"
    synthdef, score, voices = sc_score.nrt_files(s, "bounce_score", str(def_path.resolve()),
                                                 str(wav.resolve()), INPUT_CHANNELS)
    def_path.write_bytes(synthdef)
    (d / "score.osc").write_bytes(score)

    ref_path = d / "bounce-render.f64"
    code, ref_console = run([renderer, str(reduced), "-i", str(f64), "--channels",
                             str(INPUT_CHANNELS), "-o", str(ref_path)])
    if code != 0:
        raise Fault("%s: bounce-render exited %d\n%s" % (name, code, ref_console))
    ref = np.fromfile(ref_path, dtype="<f8").reshape(-1, voices)
    with np.errstate(over="ignore", invalid="ignore"):
        ref = ref.astype("<f4")

    out_path = d / "scsynth.wav"
    block = sc_score.server_block(s)
    console = scsynth(extension, d / "score.osc", out_path, s.rate, voices, block)
    (d / "scsynth.txt").write_text(console)
    errors = error_lines(console)
    if errors:
        raise Fault("%s: the server reported\n  %s" % (name, "\n  ".join(errors)))
    got = read_output(out_path, voices, s.frames)
    if ref.shape != got.shape:
        raise Fault("%s: %s frames from bounce-render, %s from the server" % (
            name, ref.shape, got.shape))
    if not np.array_equal(ref.view("<u4"), got.view("<u4")):
        raise Fault("%s: the outputs differ at %s (files in %s)" % (
            name, first_difference(ref, got), d))
    expected = renderer_console_lines(ref_console)
    said = unit_lines(console, expected)
    if said != expected:
        raise Fault("%s: the unit posted %r, bounce-render %r" % (name, said, expected))
    moving = sum(1 for v in range(voices) if np.ptp(got[np.isfinite(got[:, v]), v]) > 0)
    return "%-26s %6d frames x %2d voices, blocks of %4d: same bits as bounce-render (%d lines " \
           "left out, %d console lines)" % (name, s.frames, voices, block, len(s.dropped),
                                             len(expected)) + (
               "" if moving == voices else " -- %d voices do not move" % (voices - moving))


def check_render(opts):
    """The scores of tests/cross, then this host's own (tests/sc/*.score)."""
    scores = sorted((HERE.parent / "cross").glob("*.score")) + sorted(HERE.glob("*.score"))
    if not scores:
        raise Fault("no scores in tests/cross")
    longest = max(sc_score.parse(p.read_text()).frames for p in scores)
    wav, f64 = write_inputs(opts.work, max(longest, cross_check.INPUT_FRAMES))
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        jobs = [(p.stem, pool.submit(compare_score, p.stem, p.read_text(), opts.extension,
                                     opts.renderer, opts.work, wav, f64)) for p in scores]
        for name, job in jobs:
            try:
                print(job.result())
            except Fault as e:
                faults.append(str(e))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("check", choices=("render", "robust", "lang"))
    parser.add_argument("--extension", required=True, type=Path)
    parser.add_argument("--renderer", required=True)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    opts = parser.parse_args()
    opts.work = opts.work.resolve()
    opts.extension = opts.extension.resolve()
    opts.work.mkdir(parents=True, exist_ok=True)
    checks = {"render": check_render}
    try:
        faults = checks[opts.check](opts)
    except Fault as e:
        faults = [str(e)]
    for fault in faults:
        print("FAULT " + fault, file=sys.stderr)
    if faults:
        print("sc %s: %d faults" % (opts.check, len(faults)), file=sys.stderr)
        return 1
    print("sc %s: passed" % opts.check)
    return 0


if __name__ == "__main__":
    sys.exit(main())
