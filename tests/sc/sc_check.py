#!/usr/bin/env python3
"""The Bounce unit in a real scsynth, run in non-real-time mode (scsynth -N), always under a
timeout. Every run fails on an error line in the server's output, since the server exits 0
after most failures (a unit it cannot find leaves a silent file).

  sc_check.py render  --extension DIR --renderer PATH --work DIR [--jobs N]
      every score of tests/cross and tests/sc, and the unit behind 0 to 3 controls, through the
      server and through bounce-render: the outputs must agree bit for bit once bounce-render's
      are rounded to 32-bit float, and the unit's console lines must be bounce-render's
  sc_check.py robust  --extension DIR --renderer PATH --work DIR
      bad input through the server: NaN and infinite signals, garbage unit commands, voice
      counts out of range, no real-time memory
  sc_check.py lang    --extension DIR --renderer PATH --work DIR
      a headless sclang compiles the class file, checks its argument checks, mul and add, kr
      and helpers, renders the help file through SCDoc, builds its SynthDefs and runs its score
      example; the server then plays them and renders the class's scores against
      bounce-render; last, the folder installed and uninstalled as a quark

DIR of --extension is the built extension folder (Bounce/, with plugins/, Classes/ and
HelpSource/). --preload LIB preloads LIB into every server run: the runtime of a sanitizer that
the plug-in was built with. Exit 0 when every check passes.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import threading
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "cross"))
import cross_check  # noqa: E402  (the input file the cross scores read)
import sc_files as f  # noqa: E402
import sc_score  # noqa: E402

SCSYNTH = "scsynth"
# A library to preload into the server (--preload): the runtime of a sanitizer the plug-in was
# built with.
PRELOAD = None
SCLANG = "sclang"
STANDARD_PLUGINS = "/usr/lib/SuperCollider/plugins"
TIMEOUT = 300  # seconds for one server or language run
# What the server and the unit say when something went wrong. The unit's own "ERROR - invalid
# cross mod argument" is a console line of the object, expected where bounce-render has it.
ERROR_LINE = re.compile(r"error|fail|exception|not installed|not found|alloc|segmentation|abort|"
                        r"unit is silent|memory", re.IGNORECASE)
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


def scsynth(extension, score_path, out_path, rate, channels, block, extra=(), home=None):
    """One non-real-time run. Returns the server's console text. With `home`, the server
    finds its plug-ins where it looks by default, the extension installed in that home
    directory among them; otherwise it is given the extension's and the standard ones."""
    args = [SCSYNTH, "-N", str(score_path), "_", str(out_path), str(int(rate)), "WAV", "float",
            "-o", str(channels), "-i", "0", "-z", str(block), "-D", "0", "-R", "0"]
    env = dict(os.environ)
    if home is None:
        args += ["-U", "%s:%s" % (Path(extension) / "plugins", STANDARD_PLUGINS)]
    else:
        env.update(HOME=str(home), XDG_DATA_HOME=str(Path(home) / ".local/share"))
    if PRELOAD:
        # The server's own memory is not the unit's to check for leaks.
        env.update(LD_PRELOAD=PRELOAD, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    code, console = run(args + list(extra), env=env)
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

# Channels 0-7 are the cross scores' input; 8 is a lower bound that steps onto a 32-bit
# subnormal; 9-12 are a lower bound, an upper bound, a frequency and a symmetry with stretches of
# NaN, infinities and huge values, finite again from WILD_END on.
INPUT_CHANNELS = cross_check.INPUT_CHANNELS + 5
SUBNORMAL_BITS = 0x000116C2  # about 1e-40
WILD_SANE = (-1.0, 1.0, 300.0, 0.3)
WILD_END = 6100


def wild_channels(frames):
    """Channels 9-12: each input alone, then all at once, takes NaN, inf, -inf and 3e38."""
    out = np.tile(np.array(WILD_SANE, dtype="<f4"), (frames, 1))
    bad = (np.nan, np.inf, -np.inf, 3e38, -3e38)
    for c in range(4):
        for j, v in enumerate(bad[:3]):
            first = 1000 * (c + 1) + 100 * j
            out[first:first + 80, c] = v
    for j, v in enumerate(bad):
        out[5000 + 200 * j:5100 + 200 * j, :] = v
    # At the last, the kinds alternate sample by sample.
    for i in range(5000 + 200 * len(bad), WILD_END):
        out[i, :] = bad[i % 3]
    return out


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
    data[:, 9:13] = wild_channels(frames)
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


def compare_score(name, text, extension, renderer, work, wav, f64, finite_from=None):
    """Renders one score both ways; returns a line of what agreed, raises Fault otherwise.
    From frame finite_from on, every output must also be finite and move."""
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

    def render(path, out):
        code, console = run([renderer, str(path), "-i", str(f64), "--channels",
                             str(INPUT_CHANNELS), "-o", str(out)])
        if code != 0:
            raise Fault("%s: bounce-render exited %d\n%s" % (name, code, console))
        return np.fromfile(out, dtype="<f8").reshape(-1, voices), console

    ref, ref_console = render(reduced, d / "bounce-render.f64")
    if s.not_as_max:
        # The score shows where the unit's way with controls differs from Max's: it must.
        as_max = d / (name + ".max.score")
        as_max.write_text(sc_score.max_text(s))
        max_out, _ = render(as_max, d / "bounce-render.max.f64")
        if np.array_equal(max_out.view("<u8"), ref.view("<u8")):
            raise Fault("%s: the score renders the same as Max takes it (%s): it shows nothing"
                        % (name, as_max))
    with np.errstate(over="ignore", invalid="ignore"):
        ref = ref.astype("<f4")

    out_path = d / "scsynth.wav"
    block = sc_score.server_block(s)
    try:
        console = scsynth(extension, d / "score.osc", out_path, s.rate, voices, block)
    except Fault as e:
        raise Fault("%s: %s" % (name, e))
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
    if finite_from is not None:
        tail = got[finite_from:]
        if not np.isfinite(tail).all():
            raise Fault("%s: output not finite after frame %d" % (name, finite_from))
        if (np.ptp(tail, axis=0) == 0).any():
            raise Fault("%s: an output stands still after frame %d" % (name, finite_from))
    with np.errstate(over="ignore", invalid="ignore"):
        moving = sum(1 for v in range(voices) if np.ptp(got[np.isfinite(got[:, v]), v]) > 0)
    return "%-26s %6d frames x %2d voices, blocks of %4d: same bits as bounce-render (%d lines " \
           "left out, %d console lines)" % (name, s.frames, voices, block, len(s.dropped),
                                             len(expected)) + (
               "" if moving == voices else " -- %d voices do not move" % (voices - moving))


# The unit at each placement the server gives it. scsynth puts a unit's struct right after its
# synth's arrays of controls, so each control ahead of the unit moves it by 4 bytes: with an odd
# count the unit, and the engine record in it, lie 4 bytes off an 8-byte boundary. Three voices
# or more with nothing but floats on the bounds and symmetries and no fm take the engine's fast
# loop, whose rows must meet their alignment wherever the record lies. Each control feeds the
# frequency of one voice and changes once.
PLACEMENT_CONTROLS = (0, 1, 2, 3)
PLACEMENT_UNITS = ((3, 0), (3, 1), (10, 0), (10, 1))  # (voices, mode)


def placement_score(controls, voices, mode):
    lines = ["# %d controls ahead of a unit of %d voices in mode %d" % (controls, voices, mode)]
    if controls:
        lines.append("#sc controls " + " ".join(str(2 + v) for v in range(controls)))
    lines += ["new %d -1 1 %d" % (voices, mode), "sr 44100", "vs 64", "frames 8192"]
    lines += ["@0 %d float %r" % (2 + v, 110.0 * (v + 2)) for v in range(voices)]
    lines += ["@0 %d float %r" % (2 + voices + v, 0.2 + 0.6 * v / voices) for v in range(voices)]
    lines += ["@4096 %d float %r" % (2 + v, 137.5 * (v + 1)) for v in range(controls)]
    if mode == 0:
        lines.append("@2048 0 shape 2 0.7")
    return "\n".join(lines) + "\n"


def render_scores():
    """(name, text) of the scores of tests/cross, this host's own (tests/sc/*.score) and the
    placements."""
    scores = [(p.stem, p.read_text()) for p in
              sorted((HERE.parent / "cross").glob("*.score")) + sorted(HERE.glob("*.score"))]
    scores += [("placement_%dc_%dv_m%d" % (c, n, m), placement_score(c, n, m))
               for c in PLACEMENT_CONTROLS for n, m in PLACEMENT_UNITS]
    return scores


def check_render(opts):
    """The scores of tests/cross, this host's own and the placements."""
    scores = render_scores()
    if not any(name for name, _ in scores if not name.startswith("placement_")):
        raise Fault("no scores in tests/cross")
    longest = max(sc_score.parse(text).frames for _, text in scores)
    wav, f64 = write_inputs(opts.work, max(longest, cross_check.INPUT_FRAMES))
    faults = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        jobs = [(name, pool.submit(compare_score, name, text, opts.extension, opts.renderer,
                                   opts.work, wav, f64)) for name, text in scores]
        for name, job in jobs:
            try:
                print(job.result())
            except Fault as e:
                faults.append(str(e))
    return faults


# ---- Bad input --------------------------------------------------------------------------------

# Unit commands that must change nothing: (command, arguments, unit lines they post). A string
# that is not a number reads 0, as a symbol does in Max.
GARBAGE = [
    ("fm", [], 0), ("fm", [1, 2], 0), ("fm", [1, 2, 0.5, 9], 0),
    ("fm", ["abc", "def", "ghi"], 1), ("fm", [f.Float32(float("nan")), 1, 0.5], 1),
    ("fm", [f.Int64(2**40), 1, 0.5], 1), ("fm", [1e300, 1, 0.5], 1), ("fm", [-2**31, 1, 0.5], 1),
    ("fm", [1, 2, f.Raw("d", b"\0\0")], 0),            # data shorter than its tag
    ("fm", [1, f.Raw("q", b""), 0.5], 0),               # a tag of no known size
    ("fm", [f.Raw("TFNI", b"")], 0),                     # four atoms without data
    ("shape", [], 0), ("shape", [0, 0.5], 0), ("shape", [99, 0.5], 0),
    ("shape", [-2**31, 0.5], 0), ("shape", [f.Raw("b", b"\0\0\0\4abcd"), 0.5], 0),
    ("shape", [f.Raw("s", b"1234")], 0),                  # a string without its end
    ("shape", [f.Raw("b", b"\x7f\xff\xff\xff")], 0),     # a blob longer than the message
    ("fmax", [], 0), ("fmax", [0], 0), ("fmax", [-1], 0), ("fmax", [15000.5], 0),
    ("fmax", [float("nan")], 0), ("fmax", [float("inf")], 0), ("fmax", ["abc"], 0),
    ("fmax", ["1e99999"], 0),
    ("dc", [], 0), ("dc", ["abc", f.Float32(float("nan"))], 0),
    ("float", [], 0), ("float", [99, 1.0], 0), ("float", [-1, 5.0], 0),
    ("float", [f.Int64(2**62), 3.0], 0), ("float", [2], 0),
]
# Messages the server itself refuses, each with one failure line.
SERVER_REFUSES = [
    ("/u_cmd", sc_score.NODE, 0, "nonsense", 1, 2),     # no such command
    ("/u_cmd", sc_score.NODE, 99, "fm", 1, 2, 0.5),     # no such unit
    ("/u_cmd", sc_score.NODE, 1, "fm", 1, 2, 0.5),      # a unit without that command (Out)
    ("/u_cmd", 9999, 0, "fm", 1, 2, 0.5),               # no such node
]
# After them, messages that must still work; the same in both runs.
VALID = [("fmax", [3000.0]), ("bang", []), ("fm", [1, 2, 0.5]), ("shape", [2, 0.75]),
         ("dc", [0, 1])]


def garbage_run(opts, name, garbage):
    """Two voices over 0.2 s: optionally the garbage at 0.05 s, then VALID at 0.1 s."""
    d = opts.work / name
    d.mkdir(parents=True, exist_ok=True)
    ugens = [f.UGen("Bounce", f.AUDIO, [-1.0, 1.0, 220.0, 330.0, 0.5, 0.5], 2, 0),
             f.UGen("Out", f.AUDIO, [0.0, (0, 0), (0, 1)], 0)]
    def_path = d / "garbage.scsyndef"
    def_path.write_bytes(f.synthdef("garbage", ugens))
    cmd = lambda c, args: f.osc_message("/u_cmd", sc_score.NODE, 0, c, *args)  # noqa: E731
    bundles = [f.osc_bundle(0.0, [f.osc_message("/d_load", str(def_path)),
                                  f.osc_message("/s_new", "garbage", sc_score.NODE, 0, 0)])]
    if garbage:
        bundles.append(f.osc_bundle(0.05, [cmd(c, a) for c, a, _ in GARBAGE] +
                                    [f.osc_message(*m) for m in SERVER_REFUSES]))
    bundles.append(f.osc_bundle(0.1, [cmd(c, a) for c, a in VALID]))
    bundles.append(f.osc_bundle(0.2, [f.osc_message("/c_set", 0, 0)]))
    (d / "score.osc").write_bytes(f.nrt_score(bundles))
    console = scsynth(opts.extension, d / "score.osc", d / "out.wav", 44100, 2, 64)
    (d / "console.txt").write_text(console)
    return console, read_output(d / "out.wav", 2, 8820)


def check_garbage(opts):
    """Garbage unit commands change nothing: the output is that of a run without them, and
    valid commands after them still work."""
    clean_console, clean = garbage_run(opts, "garbage_clean", False)
    console, got = garbage_run(opts, "garbage", True)
    faults = []
    if error_lines(clean_console):
        faults.append("garbage: the clean run reported %r" % error_lines(clean_console))
    if not np.array_equal(clean.view("<u4"), got.view("<u4")):
        faults.append("garbage: the output differs from the clean run's at %s" %
                      first_difference(clean, got))
    refused = [line for line in console.splitlines() if line.startswith("FAILURE IN SERVER")]
    if len(refused) != len(SERVER_REFUSES):
        faults.append("garbage: %d server failure lines for %d refused messages: %r" % (
            len(refused), len(SERVER_REFUSES), refused))
    others = [line for line in error_lines(console) if not line.startswith("FAILURE IN SERVER")]
    if others:
        faults.append("garbage: the server reported %r" % others)
    invalid = sum(1 for line in console.splitlines()
                  if line.strip() == "ERROR - invalid cross mod argument")
    if invalid != sum(n for _, _, n in GARBAGE):
        faults.append("garbage: %d invalid-fm lines, expected %d" % (
            invalid, sum(n for _, _, n in GARBAGE)))
    for lines in (clean_console, console):
        if "1500.000000\nbang does nowt" not in lines:
            faults.append("garbage: bang after the garbage did not post the new ceiling")
    if not faults:
        print("garbage: %d bad unit commands and %d refused messages change nothing; the "
              "commands after them work" % (len(GARBAGE), len(SERVER_REFUSES)))
    return faults


# Bounce units of shapes the class never builds: (inputs, outputs, rate, special index,
# silent). The rest of the synth must go on.
SHAPES = [
    (2, 0, f.AUDIO, 0, True), (0, 1, f.AUDIO, 0, True), (24, 11, f.AUDIO, 0, True),
    (5, 3, f.AUDIO, 0, True), (9, 3, f.AUDIO, 0, True), (22, 10, f.AUDIO, -7, False),
    (4, 1, f.AUDIO, 300, False), (8, 3, f.CONTROL, 1, False), (4, 1, f.SCALAR, 0, False),
]
NAN, INF = float("nan"), float("inf")


def check_shapes(opts):
    """Voice counts out of range, odd input counts, out-of-range modes, control and scalar
    rate; non-finite constant inputs repaired by float commands."""
    d = opts.work / "shapes"
    d.mkdir(parents=True, exist_ok=True)
    ugens, outs = [], []
    for inputs, outputs, rate, special, _ in SHAPES:
        consts = [-1.0, 1.0] + [200.0] * max(0, (inputs - 2) // 2)
        consts = (consts + [0.5] * inputs)[:inputs]
        ugens.append(f.UGen("Bounce", rate, consts, outputs, special))
        outs.append([(len(ugens) - 1, v) for v in range(outputs)] if rate == f.AUDIO else [])
    # Three voices with NaN and infinite constants on every kind of input, in both modes.
    nonfinite = []
    for mode in (0, 1):
        nonfinite.append(len(ugens))
        ugens.append(f.UGen("Bounce", f.AUDIO, [NAN, INF, NAN, INF, -INF, NAN, INF, -INF], 3,
                            mode))
        outs.append([(len(ugens) - 1, v) for v in range(3)])
    channels = [o for group in outs for o in group]
    ugens.append(f.UGen("Out", f.AUDIO, [0.0] + channels, 0))
    def_path = d / "shapes.scsyndef"
    def_path.write_bytes(f.synthdef("shapes", ugens))
    repair = [f.osc_message("/u_cmd", sc_score.NODE, u, "float", k, v)
              for u in nonfinite for k, v in enumerate([-1.0, 1.0, 200, 300, 400, 0.5, 0.5, 0.5])]
    # Commands to the silent units must be ignored.
    silent = [f.osc_message("/u_cmd", sc_score.NODE, u, c, *a)
              for u, shape in enumerate(SHAPES) if shape[4]
              for c, a in (("fm", [1, 1, 0.5]), ("bang", []), ("float", [0, 1.0]))]
    bundles = [f.osc_bundle(0.0, [f.osc_message("/d_load", str(def_path)),
                                  f.osc_message("/s_new", "shapes", sc_score.NODE, 0, 0)]),
               f.osc_bundle(0.05, repair + silent),
               f.osc_bundle(0.2, [f.osc_message("/c_set", 0, 0)])]
    (d / "score.osc").write_bytes(f.nrt_score(bundles))
    console = scsynth(opts.extension, d / "score.osc", d / "out.wav", 44100, len(channels), 64)
    (d / "console.txt").write_text(console)
    faults = []
    said = [line for line in console.splitlines() if line.startswith("Bounce:")]
    expected = [shape for shape in SHAPES if shape[4]]
    if len(said) != len(expected) or not all("unit is silent" in line for line in said):
        faults.append("shapes: the unit posted %r for %d bad shapes" % (said, len(expected)))
    others = [line for line in error_lines(console) if not line.startswith("Bounce:")]
    if others:
        faults.append("shapes: the server reported %r" % others)
    got = read_output(d / "out.wav", len(channels), 8820)
    at = 0
    for (inputs, outputs, rate, special, quiet), group in zip(SHAPES, outs):
        block = got[:, at:at + len(group)]
        at += len(group)
        if quiet and block.any():
            faults.append("shapes: a unit with %d inputs and %d outputs is not silent" % (
                inputs, outputs))
        if not quiet and group and (not np.isfinite(block).all() or np.ptp(block) == 0):
            faults.append("shapes: %d voices, mode %d: output not finite or not moving" % (
                outputs, special))
    tail = got[int(0.06 * 44100):, at:]
    if not np.isfinite(tail).all() or (np.ptp(tail, axis=0) == 0).any():
        faults.append("shapes: the non-finite constants left output not finite or still")
    if not faults:
        print("shapes: %d bad unit shapes silent with a line each; %d others run; non-finite "
              "constants recover" % (len(expected), len(SHAPES) - len(expected)))
    return faults


def check_memory(opts):
    """A server without real-time memory for the unit: a line, silence, no crash."""
    d = opts.work / "memory"
    d.mkdir(parents=True, exist_ok=True)
    ugens = [f.UGen("Bounce", f.AUDIO, [-1.0, 1.0] + [100.0] * 10 + [0.5] * 10, 10, 0),
             f.UGen("Out", f.AUDIO, [0.0] + [(0, v) for v in range(10)], 0)]
    def_path = d / "memory.scsyndef"
    def_path.write_bytes(f.synthdef("memory", ugens))
    bundles = [f.osc_bundle(0.0, [f.osc_message("/d_load", str(def_path)),
                                  f.osc_message("/s_new", "memory", sc_score.NODE, 0, 0)]),
               f.osc_bundle(0.01, [f.osc_message("/u_cmd", sc_score.NODE, 0, "fm", 1, 2, 0.5)]),
               f.osc_bundle(0.05, [f.osc_message("/c_set", 0, 0)])]
    (d / "score.osc").write_bytes(f.nrt_score(bundles))
    # 32 kB: room for the server and the synth, not for the unit's tables.
    console = scsynth(opts.extension, d / "score.osc", d / "out.wav", 44100, 10, 64,
                      extra=["-m", "32"])
    (d / "console.txt").write_text(console)
    said = [line for line in console.splitlines() if line.startswith("Bounce:")]
    faults = []
    if len(said) != 1 or "out of real-time memory" not in said[0]:
        faults.append("memory: the unit posted %r" % said)
    others = [line for line in error_lines(console) if not line.startswith("Bounce:")]
    if others:
        faults.append("memory: the server reported %r" % others)
    if read_output(d / "out.wav", 10, 2205).any():
        faults.append("memory: the unit without memory is not silent")
    if not faults:
        print("memory: a unit the server has no memory for is silent, with one line")
    return faults


def check_robust(opts):
    faults = []
    scores = sorted((HERE / "bad_input").glob("*.score"))
    wav, f64 = write_inputs(opts.work, max(sc_score.parse(p.read_text()).frames
                                           for p in scores))
    for p in scores:
        try:
            print(compare_score(p.stem, p.read_text(), opts.extension, opts.renderer, opts.work,
                                wav, f64, finite_from=WILD_END + 200))
        except Fault as e:
            faults.append(str(e))
    for check in (check_garbage, check_shapes, check_memory):
        try:
            faults += check(opts)
        except Fault as e:
            faults.append(str(e))
    return faults


# ---- The language side ----------------------------------------------------------------------

# bounce-render's side of the score that lang_check.scd writes.
ORDER_SCORE = """new 3 -0.5 0.75 7
sr 44100
vs 64
frames 4410
@0 2 float 110
@0 3 float 220.5
@0 4 float 331
@0 5 float 0.25
@0 6 float 0.5
@0 7 float 0.75
@640 0 fm 1 2 0.9
@1280 0 shape 2 -0.35
@1920 7 float 0.1
@2560 0 fmax 1234.5678
@2560 0 dc 0 1 1
@3200 0 bang
"""


# bounce-render's side of the other scores lang_check.scd writes: the audio-rate and
# control-rate units of \bounceScaled before their mul and add (the control rate is 44100 / 64
# Hz, one frame per block of the server), and \bounceOdd.
SCALED_AR_SCORE = """new 3 -0.5 0.75 1
sr 44100
vs 64
frames 4410
@0 2 float 110
@0 3 float 220.5
@0 4 float 331
@0 5 float 0.25
@0 6 float 0.5
@0 7 float 0.75
"""
SCALED_KR_SCORE = """new 2 -1 1 0
sr 689.0625
vs 1
frames 68
@0 2 float 3
@0 3 float 5.5
@0 4 float 0.375
@0 5 float 0.375
"""
ODD_SCORE = """new 3 -1 1 0
sr 44100
vs 64
frames 4410
@0 2 float 220
@0 3 float 330
@0 4 float 440
"""


def render_reference(opts, work, name, text, voices):
    """bounce-render's output of a score, rounded to 32-bit float as the server's outputs are."""
    (work / (name + ".score")).write_text(text)
    code, console = run([opts.renderer, str(work / (name + ".score")), "-o",
                         str(work / (name + ".f64"))])
    if code != 0:
        raise Fault("bounce-render exited %d\n%s" % (code, console))
    with np.errstate(over="ignore", invalid="ignore"):
        return np.fromfile(work / (name + ".f64"), dtype="<f8").reshape(-1, voices).astype("<f4")


def check_scaled(opts, work, home):
    """The class's mul and add through the server: each output of \bounceScaled is the unit's
    output times mul plus add in 32-bit float, as MulAdd computes it, at audio and at control
    rate. \bounceOdd, a control ahead of three voices, renders bounce-render's bits."""
    faults = []
    ar = render_reference(opts, work, "scaled_ar", SCALED_AR_SCORE, 3)
    kr = render_reference(opts, work, "scaled_kr", SCALED_KR_SCORE, 2)
    ar = ar * np.float32(0.3) + np.float32(0.5)
    kr = kr * np.float32(0.7) + np.float32(-0.2)
    kr_path = work / "scaled_kr.wav"
    if kr_path.exists():
        kr_path.unlink()
    console = scsynth(opts.extension, work / "scaled.osc", work / "scaled.wav", 44100, 3, 64,
                      home=home)
    if error_lines(console):
        return ["lang: scaled: the server reported %r" % error_lines(console)]
    got_ar = read_output(work / "scaled.wav", 3, 4410)
    got_kr = read_output(kr_path, 2, len(kr))
    for what, ref, got in (("audio", ar, got_ar), ("control", kr, got_kr)):
        if not np.array_equal(ref.view("<u4"), got.view("<u4")):
            faults.append("lang: mul and add at %s rate differ from bounce-render's output "
                          "scaled at %s" % (what, first_difference(ref, got)))
    odd = render_reference(opts, work, "odd", ODD_SCORE, 3)
    console = scsynth(opts.extension, work / "odd.osc", work / "odd.wav", 44100, 3, 64,
                      home=home)
    got = read_output(work / "odd.wav", 3, 4410)
    if error_lines(console):
        faults.append("lang: odd: the server reported %r" % error_lines(console))
    elif not np.array_equal(odd.view("<u4"), got.view("<u4")):
        faults.append("lang: a control ahead of three voices differs from bounce-render at %s"
                      % first_difference(odd, got))
    if not faults:
        print("lang: mul and add at audio and control rate scale bounce-render's bits as "
              "MulAdd does; a control ahead of three voices renders them")
    return faults


def check_quark(opts, work):
    """The extension folder installed as a quark, in a home of its own: Quarks.install, then
    the class and help compiled from the folder, the server finding the plug-in through the
    link the quark's hook makes (it renders \bounceOdd), then Quarks.uninstall."""
    home = work / "quark_home"
    if home.exists():
        shutil.rmtree(home)
    home.mkdir(parents=True)
    faults = []
    for phase in ("install", "use", "uninstall"):
        code, console = sclang(HERE / "quark_check.scd", work, home,
                               {"BOUNCE_PHASE": phase, "BOUNCE_QUARK": str(opts.extension)})
        (work / ("quark_%s.txt" % phase)).write_text(console)
        failed = [line for line in console.splitlines()
                  if line.startswith("ERROR") or line.startswith("BOUNCE-CHECK FAIL")]
        if code != 0 or "BOUNCE-CHECK done" not in console or failed:
            return faults + ["lang: quark %s: sclang exited %d:\n  %s" % (phase, code, "\n  ".join(
                failed or console.splitlines()[-30:]))]
        if phase == "use":
            odd = render_reference(opts, work, "odd", ODD_SCORE, 3)
            console = scsynth(opts.extension, work / "odd.osc", work / "quark_odd.wav", 44100, 3,
                              64, home=home)
            got = read_output(work / "quark_odd.wav", 3, 4410)
            if error_lines(console):
                faults.append("lang: quark: the server reported %r" % error_lines(console))
            elif not np.array_equal(odd.view("<u4"), got.view("<u4")):
                faults.append("lang: quark: the server's render differs from bounce-render at "
                              "%s" % first_difference(odd, got))
    if not faults:
        print("lang: installed as a quark, the class and help compile from its folder and the "
              "server finds the plug-in; uninstalled, nothing is left")
    return faults


def help_blocks(schelp, out):
    """Writes the help file's code as a user evaluates it, one piece at a time: each
    parenthesised region, and each line outside one. A region that defines a SynthDef becomes
    def_NN.scd (to evaluate), one that renders a score nrt_NN.scd (to run), every piece
    code_NN_MM.scd (to compile). Returns the number of definitions, of renders and of code
    blocks."""
    blocks, block = [], None
    for line in schelp.read_text().splitlines():
        if block is None:
            if line.strip() == "code::":
                block = []
        elif line.strip() == "::":
            blocks.append(block)
            block = None
        else:
            block.append(line)
    out.mkdir(parents=True, exist_ok=True)
    for old in out.glob("*.scd"):
        old.unlink()
    defs = renders = 0
    for k, b in enumerate(blocks):
        pieces, region = [], None
        for line in b:
            if region is None and line == "(":
                region = []
            elif region is not None and line == ")":
                pieces.append(region)
                if region and region[0].startswith("SynthDef("):
                    (out / ("def_%02d.scd" % defs)).write_text("\n".join(region) + "\n")
                    defs += 1
                elif any("recordNRT(" in line for line in region):
                    (out / ("nrt_%02d.scd" % renders)).write_text("\n".join(region) + "\n")
                    renders += 1
                region = None
            elif region is not None:
                region.append(line)
            elif line.strip():
                pieces.append([line])
        for m, piece in enumerate(pieces):
            (out / ("code_%02d_%02d.scd" % (k, m))).write_text("\n".join(piece) + "\n")
    return defs, renders, len(blocks)


# What the help file's own render (its score example, which writes ~/bounce.wav) must come to: a
# peak near -12 dBFS, and no offset.
SCORE_EXAMPLE = "bounce.wav"
SCORE_PEAK_DB = (-13.0, -11.0)
SCORE_MAX_OFFSET = 0.005
# Every SynthDef of the help file plays at a level a listener's ears and speakers take.
HELP_PEAK = 0.5


def help_text_faults(schelp):
    """Every argument:: of the help file has a description: the text up to the next tag."""
    faults, method, arg, text = [], None, None, []
    tag = re.compile(r"^(\w+)::\s*(.*)$")

    def close():
        if arg is not None and not " ".join(text).strip():
            faults.append("lang: the help file's %s has no text for argument %s" % (method, arg))
    for line in schelp.read_text().splitlines() + ["end::"]:
        m = tag.match(line.strip())
        if m:
            close()
            arg, text = None, []
            if m.group(1) == "method":
                method = m.group(2)
            elif m.group(1) == "argument":
                arg = m.group(2)
        elif arg is not None:
            text.append(line)
    return faults


def score_example_faults(path):
    """The render of the help file's score example: the level it promises."""
    if not path.exists():
        return ["lang: the help file's score example wrote no %s" % path]
    channels, data = f.read_wav_float(path)
    out = np.frombuffer(data, dtype="<f4").reshape(-1, channels).astype("<f8")
    if not np.isfinite(out).all() or len(out) == 0:
        return ["lang: the score example's render is empty or not finite"]
    peak = 20 * np.log10(np.abs(out).max())
    offset = np.abs(out.mean(axis=0)).max()
    faults = []
    if not SCORE_PEAK_DB[0] <= peak <= SCORE_PEAK_DB[1]:
        faults.append("lang: the score example peaks at %.1f dBFS, not %.0f to %.0f" % (
            peak, SCORE_PEAK_DB[0], SCORE_PEAK_DB[1]))
    if offset > SCORE_MAX_OFFSET:
        faults.append("lang: the score example has an offset of %.4f" % offset)
    if not faults:
        print("lang: the help file's score example renders %d frames x %d channels, peak "
              "%.1f dBFS, offset %.4f" % (len(out), channels, peak, offset))
    return faults


def install(extension, home):
    """Installs the extension folder as the README says: copied into the user's Extensions
    folder (of a home directory in the build tree)."""
    target = home / ".local/share/SuperCollider/Extensions" / extension.name
    if target.exists():
        shutil.rmtree(target)
    shutil.copytree(extension, target)
    return target


def sclang(script, work, home, extra_env=None):
    """Runs sclang headless on a script, with its default class paths in `home`; returns its
    exit code and console. A class library that does not compile, or any error line, ends the
    run: sclang itself would wait for ever."""
    runtime = work / "runtime"
    runtime.mkdir(parents=True, exist_ok=True)
    runtime.chmod(0o700)
    env = dict(os.environ, HOME=str(home), XDG_RUNTIME_DIR=str(runtime),
               XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               QT_QPA_PLATFORM="offscreen", QTWEBENGINE_DISABLE_SANDBOX="1")
    env.update(BOUNCE_WORK=str(work), BOUNCE_BLOCKS=str(work / "blocks"))
    env.update(extra_env or {})
    proc = subprocess.Popen([SCLANG, str(script)], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                            cwd=str(work))
    lines = []
    failed = threading.Event()

    def read():
        for raw in proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            lines.append(line)
            if line.startswith("ERROR") or "compiled successfully" in line and "not" in line:
                failed.set()
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    deadline = TIMEOUT
    while proc.poll() is None and deadline > 0:
        # After an error, a little time to exit on its own, then it is stopped.
        if failed.wait(1.0):
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
            break
        deadline -= 1
    if proc.poll() is None:
        proc.kill()
        proc.wait()
        reader.join(5)
        raise Fault("sclang stopped after %s\n%s" % (
            "an error" if failed.is_set() else "%d s" % TIMEOUT, "\n".join(lines[-40:])))
    reader.join(5)
    return proc.returncode, "\n".join(lines)


def check_lang(opts):
    work = opts.work
    help_file = opts.extension / "HelpSource" / "Classes" / "Bounce.schelp"
    defs, renders, blocks = help_blocks(help_file, work / "blocks")
    for old in list(work.glob("*.scsyndef")) + [work / "help_defs.txt"]:
        if old.exists():
            old.unlink()
    home = work / "home"
    installed = install(opts.extension, home)
    if (home / SCORE_EXAMPLE).exists():
        (home / SCORE_EXAMPLE).unlink()
    code, console = sclang(HERE / "lang_check.scd", work, home)
    (work / "sclang.txt").write_text(console)
    faults = help_text_faults(help_file)
    rendering = console.split("BOUNCE-SCDOC render", 1)[-1].split("BOUNCE-SCDOC rendered", 1)[0]
    warnings = [line for line in rendering.splitlines() if "WARNING" in line or "SCDoc" in line]
    if "BOUNCE-SCDOC rendered" not in console or warnings:
        faults.append("lang: SCDoc warned while rendering the help file:\n  %s" %
                      "\n  ".join(rendering.strip().splitlines()))
    if ("Compiling directory '%s'" % installed) not in console and \
            ("Compiling directory '%s'" % installed.parent) not in console:
        faults.append("lang: sclang did not compile the installed %s" % installed)
    failed = [line for line in console.splitlines()
              if line.startswith("ERROR") or line.startswith("BOUNCE-CHECK FAIL")]
    if code != 0 or "BOUNCE-CHECK done" not in console or failed:
        faults.append("sclang exited %d:\n  %s" % (code, "\n  ".join(
            failed or console.splitlines()[-30:])))
        return faults
    passed = console.count("BOUNCE-CHECK ok")
    print("lang: sclang compiled the class and passed %d checks; the help file has %d code "
          "blocks, %d SynthDefs, %d score renders" % (passed, blocks, defs, renders))
    if not faults:
        print("lang: SCDoc renders the help file without a warning; every argument has its text")
    if renders != 1:
        faults.append("lang: the help file has %d score renders, not the one score example" %
                      renders)
    faults += score_example_faults(home / SCORE_EXAMPLE)

    # The class's SynthDef and commands through the server, against bounce-render.
    (work / "order.score").write_text(ORDER_SCORE)
    ref_path = work / "order.f64"
    rcode, ref_console = run([opts.renderer, str(work / "order.score"), "-o", str(ref_path)])
    if rcode != 0:
        raise Fault("bounce-render exited %d\n%s" % (rcode, ref_console))
    with np.errstate(over="ignore", invalid="ignore"):
        ref = np.fromfile(ref_path, dtype="<f8").reshape(-1, 3).astype("<f4")
    console = scsynth(opts.extension, work / "order.osc", work / "order.wav", 44100, 3, 64,
                      home=home)
    got = read_output(work / "order.wav", 3, 4410)
    if error_lines(console):
        faults.append("lang: the server reported %r" % error_lines(console))
    elif not np.array_equal(ref.view("<u4"), got.view("<u4")):
        faults.append("lang: the class's SynthDef and commands differ from bounce-render at "
                      "%s" % first_difference(ref, got))
    elif unit_lines(console, renderer_console_lines(ref_console)) != \
            renderer_console_lines(ref_console):
        faults.append("lang: the unit posted other lines than bounce-render's %r" %
                      renderer_console_lines(ref_console))
    else:
        print("lang: the class's SynthDef and command messages render bounce-render's bits")
    faults += check_scaled(opts, work, home)
    faults += check_quark(opts, work)

    # Each SynthDef of the help file plays a second in the server.
    names = (work / "help_defs.txt").read_text().split() if defs else []
    if len(names) != defs:
        faults.append("lang: %d SynthDef files for %d definitions" % (len(names), defs))
    for name in names:
        d = work / ("play_" + name)
        d.mkdir(exist_ok=True)
        bundles = [f.osc_bundle(0.0, [f.osc_message("/d_load", str(work / (name + ".scsyndef"))),
                                      f.osc_message("/s_new", name, sc_score.NODE, 0, 0)]),
                   f.osc_bundle(1.0, [f.osc_message("/c_set", 0, 0)])]
        (d / "score.osc").write_bytes(f.nrt_score(bundles))
        console = scsynth(opts.extension, d / "score.osc", d / "out.wav", 44100, 2, 64,
                          home=home)
        got = read_output(d / "out.wav", 2, 44100)
        if error_lines(console):
            faults.append("lang: %s: the server reported %r" % (name, error_lines(console)))
        elif not np.isfinite(got).all() or np.ptp(got) == 0:
            faults.append("lang: %s: the output is not finite or does not move" % name)
        elif np.abs(got).max() > HELP_PEAK:
            faults.append("lang: %s: the output peaks at %.3f, above %.1f" % (
                name, float(np.abs(got).max()), HELP_PEAK))
        else:
            print("lang: %-14s plays in the server: finite, peak %.3f" % (
                name, float(np.abs(got).max())))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("check", choices=("render", "robust", "lang"))
    parser.add_argument("--extension", required=True, type=Path)
    parser.add_argument("--renderer", required=True)
    parser.add_argument("--work", required=True, type=Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--preload", help="a library to preload into the server")
    opts = parser.parse_args()
    global PRELOAD
    PRELOAD = opts.preload
    opts.work = opts.work.resolve()
    opts.extension = opts.extension.resolve()
    opts.work.mkdir(parents=True, exist_ok=True)
    checks = {"render": check_render, "robust": check_robust, "lang": check_lang}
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
