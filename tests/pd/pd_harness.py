"""Runs bounce~ in a real Pd in batch mode: patch writing, scores turned into patches, float32
audio files, and the Pd console.

A score (bounce-render's format) becomes a patch whose events are timed in samples from the
first DSP block, whose inputs play from tables and whose outlets record into tables; the tables
are written as a float32 WAV before Pd quits, with the class of every sample beside them (see
CLASSIFY), so that NaN, inf and values tabwrite~ cannot keep are seen. Every Pd run is bounded by
a timeout.
"""

import os
import re
import shutil
import struct
import subprocess

import numpy as np

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests
PD_TIMEOUT = 60  # seconds; a batch patch that never quits would spin for ever

# Console lines that mean something went wrong in Pd.
FAULT = re.compile(r"error|couldn't create|connection failed|bad arguments|no method|"
                   r"can't|unknown|not found|warning|stack overflow", re.IGNORECASE)


class Failure(Exception):
    pass


PD_PROGRAM = None  # a Pd of another architecture, run under an emulator (pd_check.py --pd)


def find_pd():
    return PD_PROGRAM if PD_PROGRAM else shutil.which("pd")


# ---------------------------------------------------------------------------- patches

def pd_escape(text):
    return text.replace("$", "\\$").replace(",", " \\,").replace(";", " \\;")


class Canvas:
    """A Pd canvas being written; every box gets the next index, as Pd numbers them."""

    def __init__(self, name=None):
        self.name = name
        self.items = []  # strings, or child canvases
        self.count = 0
        self.y = 10

    def _place(self):
        self.y += 30
        return 10 + (self.count % 4) * 200, self.y

    def obj(self, text):
        x, y = self._place()
        self.items.append(f"#X obj {x} {y} {text};")
        self.count += 1
        return self.count - 1

    def msg(self, text):
        x, y = self._place()
        self.items.append(f"#X msg {x} {y} {pd_escape(text)};")
        self.count += 1
        return self.count - 1

    def sub(self, name):
        child = Canvas(name)
        child.pos = self._place()
        self.items.append(child)
        self.count += 1
        child.index = self.count - 1
        return child

    def connect(self, a, outlet, b, inlet):
        self.items.append(f"#X connect {a} {outlet} {b} {inlet};")

    def text(self):
        head = ("#N canvas 0 50 900 700 12;" if self.name is None
                else f"#N canvas 0 50 900 700 {self.name} 0;")
        lines = [head]
        for item in self.items:
            if isinstance(item, Canvas):
                lines.append(item.text())
                lines.append(f"#X restore {item.pos[0]} {item.pos[1]} pd {item.name};")
            else:
                lines.append(item)
        return "\n".join(lines)


def write_patch(canvas, path):
    with open(path, "w") as f:
        f.write(canvas.text() + "\n")


# ---------------------------------------------------------------------------- Pd runs

def run_pd(patch, search_dirs, rate=44100, extra_open=(), flags=()):
    """Runs Pd in batch mode on `patch`, with further command-line flags; returns the console
    lines."""
    if not os.path.exists(patch):
        raise Failure(f"no patch {patch}")  # Pd would spin on a patch it cannot open
    pd = find_pd()
    args = [pd, "-nogui", "-noaudio", "-nomidi", "-noprefs", "-batch", "-stderr",
            "-r", str(rate), *flags]
    for d in search_dirs:
        args += ["-path", d]
    for p in [patch, *extra_open]:
        args += ["-open", p]
    try:
        done = subprocess.run(["timeout", "-k", "5", str(PD_TIMEOUT), *args],
                              capture_output=True, text=True, errors="replace")
    except OSError as e:
        raise Failure(f"cannot run pd: {e}")
    if done.returncode != 0:
        raise Failure(f"pd exited with {done.returncode}:\n{done.stdout}{done.stderr}")
    return [line for line in (done.stdout + done.stderr).splitlines() if line.strip()]


def faults(console, allowed=()):
    return [line for line in console
            if FAULT.search(line) and not any(a in line for a in allowed)]


def check_console(console, allowed=()):
    bad = faults(console, allowed)
    if bad:
        raise Failure("Pd reported:\n  " + "\n  ".join(bad))


# ---------------------------------------------------------------------------- audio files

def write_wav_f32(path, frames, rate):
    """frames: array (n, channels) of float32."""
    data = np.ascontiguousarray(frames, dtype="<f4")
    channels = data.shape[1]
    body = data.tobytes()
    fmt = struct.pack("<HHIIHH", 3, channels, int(rate), int(rate) * 4 * channels,
                      4 * channels, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(body)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(body)) + body)


def read_wav_f32(path):
    """The samples of a float32 WAV file as an array (frames, channels)."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise Failure(f"{path} is not a WAV file")
    pos, channels, data = 12, None, None
    while pos + 8 <= len(raw):
        tag, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        chunk = raw[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            tag_format, channels, _, _, _, bits = struct.unpack("<HHIIHH", chunk[:16])
            if tag_format == 0xFFFE:
                tag_format = struct.unpack("<H", chunk[24:26])[0]
            if tag_format != 3 or bits != 32:
                raise Failure(f"{path}: format {tag_format}, {bits} bits; expected float32")
        elif tag == b"data":
            data = chunk
        pos += 8 + size + (size & 1)
    if channels is None or data is None:
        raise Failure(f"{path}: no fmt or data chunk")
    return np.frombuffer(data, dtype="<f4").reshape(-1, channels)


def read_f64(path, channels):
    return np.fromfile(path, dtype="<f8").reshape(-1, channels)


# ---------------------------------------------------------------------------- sample classes

# tabwrite~ stores 0 for every sample outside 2^-63 <= |x| < 2^65 (Pd's PD_BIGORSMALL), NaN and
# inf among them: a NaN would pass for a zero. So beside each outlet's table the patch records
# the class of every sample, computed by expr~ from the signal itself, and a value counts only
# where its class is ORDINARY.
ORDINARY, NAN, POS_INF, NEG_INF, HUGE, TINY = range(6)
CLASS_NAMES = {ORDINARY: "ordinary", NAN: "NaN", POS_INF: "+inf", NEG_INF: "-inf",
               HUGE: "a finite value of 2^65 or more", TINY: "a value below 2^-63"}
# expr~ computes in float32: 3.4028235e38 is the largest float, 3.6893488e19 is 2^65 and
# 1.0842022e-19 is 2^-63, each read back exactly.
CLASSIFY = ("expr~ if($v1 != $v1, 1, if($v1 > 3.4028235e38, 2, if($v1 < -3.4028235e38, 3, "
            "if(abs($v1) >= 3.6893488e19, 4, if($v1 != 0 && abs($v1) < 1.0842022e-19, 5, 0)))))")


def sample_classes(x):
    """The class of every sample of a float32 array, as CLASSIFY computes it in Pd."""
    x = np.asarray(x, dtype=np.float32)
    c = np.zeros(x.shape, dtype=np.uint8)
    with np.errstate(invalid="ignore"):
        a = np.abs(x)
        c[np.isfinite(x) & (a >= np.float32(2.0 ** 65))] = HUGE
        c[(a > 0) & (a < np.float32(2.0 ** -63))] = TINY
    c[np.isposinf(x)] = POS_INF
    c[np.isneginf(x)] = NEG_INF
    c[np.isnan(x)] = NAN
    return c


class Recording:
    """What Pd's outlets gave: the values as tabwrite~ kept them and the class of each sample,
    both arrays (frames, outlets)."""

    def __init__(self, values, classes):
        self.values = values
        self.classes = classes.astype(np.uint8)

    def same_as(self, other):
        return (np.array_equal(self.classes, other.classes)
                and np.array_equal(self.values.view(np.uint32), other.values.view(np.uint32)))

    def mismatch(self, ref32):
        """None when the recording is bit for bit the float32 reference; else what differs."""
        if self.values.shape != ref32.shape:
            return f"Pd wrote {self.values.shape}, bounce-render {ref32.shape}"
        want = sample_classes(ref32)
        bad = (self.classes != want) | (
            (want == ORDINARY) & (self.values.view(np.uint32) != ref32.view(np.uint32)))
        if not bad.any():
            return None
        frame, voice = np.argwhere(bad)[0]
        return (f"{int(bad.sum())} samples differ; first at frame {frame}, outlet {voice}: "
                f"Pd {self.describe(frame, voice)}, bounce-render {ref32[frame, voice]!r}")

    def check_finite(self):
        """Raises Failure at the first sample that is NaN, infinite or beyond 2^65."""
        bad = np.isin(self.classes, [NAN, POS_INF, NEG_INF, HUGE])
        if bad.any():
            frame, voice = np.argwhere(bad)[0]
            raise Failure(f"{int(bad.sum())} samples out of range in Pd; first at frame {frame}, "
                          f"outlet {voice}: {self.describe(frame, voice)}")

    def describe(self, frame, voice):
        c = self.classes[frame, voice]
        return repr(self.values[frame, voice]) if c == ORDINARY else CLASS_NAMES[c]


# ---------------------------------------------------------------------------- scores

def is_float_token(token):
    """bounce-render reads a number with '.', an exponent, inf or nan as a float atom."""
    try:
        int(token, 10)
        return False
    except ValueError:
        pass
    try:
        float(token)
        return True
    except ValueError:
        return False


def is_number(token):
    try:
        float(token)
        return True
    except ValueError:
        return False


def as_float32(token):
    return np.float32(float(token))


def score_token(token):
    """The token as bounce-render gets it: a float atom rounded to float32, written exactly."""
    if is_float_token(token):
        return repr(float(as_float32(token)))
    return token


def pd_token(token):
    """The token as Pd gets it: float32, written with enough digits to come back exact."""
    if is_number(token):
        return "%.9g" % float(as_float32(token))
    return token


class Score:
    """The directives of a score that Pd can express."""

    def __init__(self, text, name="score"):
        self.name = name
        self.args = []
        self.rate = 44100
        self.vs = 64
        self.frames = None
        self.connections = {}  # inlet -> channel
        self.events = []  # (frame, kind, fields)
        for number, line in enumerate(text.splitlines(), 1):
            tokens = line.split("#", 1)[0].split()
            if tokens:
                self._read(tokens, number)
        if self.frames is None:
            raise Failure(f"{name}: no frames")
        block = max(self.vs, 64)
        for frame, kind, _ in self.events:
            # Pd delivers messages between its 64-frame ticks, and a larger block takes them
            # before its own start only.
            if frame % block:
                raise Failure(f"{name}: @{frame} is not at a multiple of {block}")
        if self.frames % block:
            raise Failure(f"{name}: frames is not a multiple of {block}")

    def _read(self, tokens, number):
        head = tokens[0]
        if head == "new":
            self.args = tokens[1:]
        elif head == "sr":
            self.rate = float(tokens[1])
        elif head == "vs":
            self.vs = int(tokens[1])
        elif head == "frames":
            self.frames = int(tokens[1])
        elif head == "connect":
            self.connections[int(tokens[1])] = int(tokens[2])
        elif head.startswith("@"):
            frame = int(head[1:])
            rest = tokens[1:]
            if rest[0] == "dsp":
                self.events.append((frame, "dsp", ()))
            elif rest[0] == "connect":
                self.events.append((frame, "connect", (int(rest[1]), int(rest[2]))))
            elif rest[0] == "disconnect":
                self.events.append((frame, "disconnect", (int(rest[1]),)))
            elif rest[0] == "sr":
                raise Failure(f"{self.name}:{number}: Pd cannot change its rate while running")
            else:
                self.events.append((frame, "message", (int(rest[0]), rest[1], rest[2:])))
        else:
            raise Failure(f"{self.name}:{number}: unknown directive {head}")

    def voices(self):
        """The outlet count that the creation arguments give, clamped as the object clamps."""
        if not self.args:
            return 1
        token = self.args[0]
        n = int(float(as_float32(token))) if is_number(token) else 0
        return min(max(n, 1), 10)

    def channels(self):
        """The input channels to load: soundfiler fills tables from the file's first channel
        on, so every channel up to the last one used gets its table."""
        used = set(self.connections.values())
        used |= {fields[1] for _, kind, fields in self.events if kind == "connect"}
        return list(range(max(used) + 1)) if used else []

    def render_text(self):
        """The score for bounce-render, with every float atom rounded to float32."""
        lines = ["new " + " ".join(score_token(t) for t in self.args),
                 f"sr {self.rate:g}", f"vs {self.vs}", f"frames {self.frames}"]
        lines += [f"connect {k} {c}" for k, c in sorted(self.connections.items())]
        for frame, kind, fields in self.events:
            if kind == "message":
                inlet, selector, atoms = fields
                lines.append(f"@{frame} {inlet} {selector} " +
                             " ".join(score_token(t) for t in atoms))
            else:
                lines.append(f"@{frame} {kind} " + " ".join(str(f) for f in fields))
        return "\n".join(lines) + "\n"


def score_patch(score, input_wav, output_wav, spoil=None):
    """The patch that plays `score` and writes the outlets to output_wav, then quits: n value
    channels, then n class channels (CLASSIFY). spoil=(outlet, frame, expression) replaces that
    outlet's sample at that frame with the expr~ expression, to show that the check sees it."""
    top = Canvas()
    main = top.sub("main")
    if score.vs != 64:
        main.obj(f"block~ {score.vs}")
    n = score.voices()
    box = main.obj("bounce~ " + " ".join(pd_token(t) for t in score.args))

    players = {}
    for c in score.channels():
        main.obj(f"table bounce-in-{c} {score.frames}")
        players[c] = main.obj(f"tabplay~ bounce-in-{c}")
    for k, c in sorted(score.connections.items()):
        main.connect(players[c], 0, box, k)
    recorders = []
    for v in range(n):
        source, outlet = box, v
        if spoil and spoil[0] == v:
            # rpole~ sums a signal of 1s: the frame count from the first block on, from 1.
            ones, frames = main.obj("sig~ 1"), main.obj("rpole~ 1")
            main.connect(ones, 0, frames, 0)
            source, outlet = main.obj(
                pd_escape(f"expr~ if($v2 == {spoil[1] + 1}, {spoil[2]}, $v1)")), 0
            main.connect(box, v, source, 0)
            main.connect(frames, 0, source, 1)
        main.obj(f"table bounce-out-{v} {score.frames}")
        main.obj(f"table bounce-class-{v} {score.frames}")
        recorders.append(main.obj(f"tabwrite~ bounce-out-{v}"))
        main.connect(source, outlet, recorders[-1], 0)
        classify = main.obj(pd_escape(CLASSIFY))
        main.connect(source, outlet, classify, 0)
        recorders.append(main.obj(f"tabwrite~ bounce-class-{v}"))
        main.connect(classify, 0, recorders[-1], 0)

    # Start: read the inputs, DSP on, start players and recorders, then the timed events.
    steps = []
    if players:
        reader = main.obj("soundfiler")
        names = " ".join(f"bounce-in-{c}" for c in players)
        steps.append((main.msg(f"read {input_wav} {names}"), reader))
    steps.append((main.msg("; pd dsp 1"), None))
    for box_index in [*players.values(), *recorders]:
        steps.append((main.msg("bang"), box_index))

    # Events due at the same frame run in the order written.
    by_frame = {}
    for frame, kind, fields in score.events:
        by_frame.setdefault(frame, []).append((kind, fields))
    connected = dict(score.connections)
    pending = dict(score.connections)
    actions_at = {}
    for frame in sorted(by_frame):
        actions = []
        for kind, fields in by_frame[frame]:
            if kind == "message":
                inlet, selector, atoms = fields
                atoms = " ".join(pd_token(t) for t in atoms)
                if selector == "float":
                    actions.append((main.msg(atoms), inlet))
                else:
                    # Pd takes messages other than floats at the left inlet only.
                    actions.append((main.msg(f"{selector} {atoms}".strip()), 0))
            elif kind == "connect":
                pending[fields[0]] = fields[1]
            elif kind == "disconnect":
                pending.pop(fields[0], None)
            else:
                # The renderer applies connection changes at a DSP restart; Pd rebuilds on each.
                edits = []
                for k in sorted(set(connected) | set(pending)):
                    if connected.get(k) == pending.get(k):
                        continue
                    if k in connected:
                        edits.append(f"; pd-main disconnect {players[connected[k]]} 0 {box} {k}")
                    if k in pending:
                        edits.append(f"; pd-main connect {players[pending[k]]} 0 {box} {k}")
                connected = dict(pending)
                actions.append((main.msg(" ".join(edits + ["; pd dsp 1"])), None))
        actions_at[frame] = actions

    def sequence(source, outlet, actions):
        # A trigger fires right to left: the first action hangs from the last outlet.
        if not actions:
            return
        trig = main.obj("t " + " ".join("b" for _ in actions))
        main.connect(source, outlet, trig, 0)
        for i, (msg, inlet) in enumerate(actions):
            main.connect(trig, len(actions) - 1 - i, msg, 0)
            if inlet is not None:
                main.connect(msg, 0, box, inlet)

    start_actions = []
    for msg, target in steps:
        start_actions.append((msg, None))
        if target is not None:
            main.connect(msg, 0, target, 0)
    start_actions += actions_at.pop(0, [])
    delays = []
    for frame, actions in sorted(actions_at.items()):
        delays.append((main.obj(f"delay {frame} 1 samp"), actions))
    end = main.obj(f"delay {score.frames} 1 samp")
    writer = main.obj("soundfiler")
    outs = " ".join([f"bounce-out-{v}" for v in range(n)] + [f"bounce-class-{v}" for v in range(n)])
    write = main.msg(f"write -wave -bytes 4 {output_wav} {outs}")
    main.connect(write, 0, writer, 0)
    quit_msg = main.msg("; pd quit")
    for delay, _ in delays:
        start_actions.append((delay, None))
    start_actions.append((end, None))

    load = main.obj("loadbang")
    # Delays and the end are started with a bang like any other step.
    sequence(load, 0, start_actions)
    for delay, actions in delays:
        sequence(delay, 0, actions)
    sequence(end, 0, [(write, None), (quit_msg, None)])
    return top


def render_in_pd(score, workdir, external_dir, inputs=None, spoil=None):
    """Plays the score in Pd; returns (its Recording, console)."""
    input_wav = os.path.join(workdir, "in.wav")
    output_wav = os.path.join(workdir, "pd_out.wav")
    if inputs is not None:
        write_wav_f32(input_wav, inputs, score.rate)
    if os.path.exists(output_wav):
        os.remove(output_wav)
    patch = os.path.join(workdir, f"{score.name}.pd")
    write_patch(score_patch(score, input_wav, output_wav, spoil), patch)
    console = run_pd(patch, [external_dir], rate=int(score.rate))
    if not os.path.exists(output_wav):
        raise Failure("Pd wrote no output:\n  " + "\n  ".join(console))
    both = read_wav_f32(output_wav)
    n = both.shape[1] // 2
    return Recording(both[:, :n], both[:, n:]), console


def render_in_renderer(score, workdir, renderer, inputs=None):
    """Plays the score through bounce-render; returns its outlets as float64 (frames, n)."""
    score_path = os.path.join(workdir, f"{score.name}.score")
    with open(score_path, "w") as f:
        f.write(score.render_text())
    out = os.path.join(workdir, "render_out.f64")
    args = [renderer, score_path, "-o", out]
    if inputs is not None:
        args += ["-i", os.path.join(workdir, "in.wav")]
        write_wav_f32(args[-1], inputs, score.rate)
    done = subprocess.run(["timeout", "-k", "5", "300", *args], capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure(f"bounce-render exited with {done.returncode}:\n{done.stderr}")
    return read_f64(out, score.voices())
