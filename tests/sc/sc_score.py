"""A bounce-render score as a non-real-time scsynth run of the Bounce unit.

The score's creation arguments become the SynthDef (voice count as the number of outputs, mode
as the special index, bounds as constant inputs), its connected inlets read channels of a
sound-file buffer (BufRd without interpolation, so every sample arrives as it was stored), and
every message becomes a unit command (/u_cmd) with its numbers at full width: integers as i (h
beyond 32 bits), floats as d.

A SuperCollider synth fixes its inputs' rates when it is built, and runs at the server's one
sample rate. So a score plays here as it would with the connections it starts with held to the
end and its first sample rate held: `@F connect`, `disconnect`, `dsp` and `sr` lines are left
out. `sc_text` writes that score back as text, and bounce-render renders that text for the
comparison. Messages the object does not take are left out too (Max posts "doesn't
understand"; the server would answer an unknown unit command with a failure line).

A score of this host's own may name inlets that are fed from a control-rate input instead (a
comment line `#sc controls K ...`): a Control UGen with one control per inlet, whose floats
become /n_set, so they travel as 32-bit floats and must be exact in that width. A float line
there with the comment `#sc command` goes by the unit's float command instead. The unit
stores a control's value at the start of a block in which it differs from the value it last
stored from that control, after the commands that came before that block; so `sc_text` writes
each control's float as the unit stores it: at its block, after that block's commands, and left
out when the value is unchanged. A score that shows where this differs from Max says so with the
line `#sc not-as-max`: bounce-render's render of it as written (`max_text`) must then differ.

Message times: bounce-render delivers a message before the first block that starts at or after
its frame; the server runs a command at the start of the block that contains its time. The
server's blocks are a power of two long (it rounds other sizes up), so the run takes the largest
power of two, at most the vector size rounded up, that divides every frame bounce-render delivers
a message at, and each command is timed half a frame after that frame. The engine's output does
not depend on the block size.
"""
import math
import re
import struct

import sc_files as f

COMMANDS = ("float", "dc", "fm", "fmoff", "shape", "fmax", "exact", "bang")
MAX_VOICES = 10
INPUT_BUFFER = 0
NODE = 1000

_INTEGER = re.compile(r"^[+-]?[0-9]+$")
_REAL = re.compile(r"^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$")
_SPECIAL = re.compile(r"^[+-]?(inf|infinity|nan)$", re.IGNORECASE)


def atom(token):
    """A score token as bounce-render reads it: int, float or str (a symbol)."""
    if _INTEGER.match(token):
        return int(token)
    if _REAL.match(token) or _SPECIAL.match(token):
        return float(token)
    return token


class Score:
    def __init__(self):
        self.lines = []        # the text, line by line
        self.args = []         # creation atoms
        self.rate = 44100.0
        self.vs = 64
        self.frames = None
        self.connections = {}  # inlet: input channel, from the start
        self.events = []       # (frame, selector, inlet, atoms), in score order
        self.dropped = []      # line numbers of the lines this host cannot play
        self.event_lines = []  # line number of each event
        self.controls = []     # inlets fed by a control-rate input (#sc controls)
        self.commanded = set()  # events sent by the float command to such an inlet
        self.not_as_max = False  # as written, bounce-render renders it otherwise (#sc not-as-max)


def parse(text):
    s = Score()
    s.lines = text.split("\n")
    for number, line in enumerate(s.lines):
        if line.startswith("#sc controls"):
            s.controls = [int(t) for t in line.split()[2:]]
            continue
        if line.strip() == "#sc not-as-max":
            s.not_as_max = True
            continue
        tokens = line.split("#", 1)[0].split()
        if not tokens:
            continue
        head = tokens[0]
        if head == "new":
            s.args = [atom(t) for t in tokens[1:]]
        elif head == "sr":
            s.rate = float(tokens[1])
        elif head == "vs":
            s.vs = int(tokens[1])
        elif head == "frames":
            s.frames = int(tokens[1])
        elif head == "connect":
            s.connections[int(tokens[1])] = int(tokens[2])
        elif head.startswith("@"):
            frame = int(head[1:])
            if tokens[1] in ("connect", "disconnect", "dsp", "sr"):
                s.dropped.append(number)
                continue
            inlet, selector = int(tokens[1]), tokens[2]
            if selector not in COMMANDS:
                s.dropped.append(number)
                continue
            if "#sc command" in line:
                s.commanded.add(len(s.events))
            s.event_lines.append(number)
            s.events.append((frame, selector, inlet, [atom(t) for t in tokens[3:]]))
        else:
            raise ValueError("line %d: %r is not a score directive" % (number + 1, head))
    if s.frames is None:
        raise ValueError("the score needs a frames line")
    if s.rate != int(s.rate):
        raise ValueError("the server's sample rate is an integer, not %r" % s.rate)
    for e, (frame, selector, inlet, atoms) in enumerate(s.events):
        if on_control(s, e) and atoms:
            v = float(atoms[0])
            if struct.unpack("<f", struct.pack("<f", v))[0] != v and v == v:
                raise ValueError("@%d: %r on a control is not a 32-bit float" % (frame, v))
    return s


def on_control(s, e):
    """Event number e is a float that reaches its inlet through a control."""
    _, selector, inlet, _ = s.events[e]
    return selector == "float" and inlet in s.controls and e not in s.commanded


def _bits32(atoms):
    value = float(atoms[0]) if atoms else 0.0
    return struct.pack("<f", value)


def max_text(s):
    """The score as written, less the lines this host cannot play: what Max does with its
    messages."""
    keep = [line for k, line in enumerate(s.lines) if k not in set(s.dropped)]
    return "\n".join(keep)


def sc_text(s):
    """The score as this host plays it, for bounce-render: every line but the messages as
    written, then the messages block by block as the unit takes them. A block's commands come
    in score order, then each control whose value differs from the one the unit last stored
    from it, in input order, with its last value before that block."""
    messages = set(s.event_lines)
    keep = [line for k, line in enumerate(s.lines)
            if k not in set(s.dropped) and k not in messages]
    voices, lower, upper, _ = creation(s)
    stored = {k: struct.pack("<f", v) for k, v in zip(s.controls, control_values(s))}
    blocks = {}
    for e, (frame, selector, inlet, atoms) in enumerate(s.events):
        blocks.setdefault(due_block(frame, s.vs), []).append(e)
    for block in sorted(blocks):
        pending = {}
        for e in blocks[block]:
            if on_control(s, e):
                pending[s.events[e][2]] = e
            else:
                keep.append("@%d %s" % (block, _event_text(s.events[e])))
        for inlet in sorted(pending):
            e = pending[inlet]
            if _bits32(s.events[e][3]) != stored[inlet]:
                stored[inlet] = _bits32(s.events[e][3])
                keep.append("@%d %s" % (block, _event_text(s.events[e])))
    return "\n".join(keep) + "\n"


def _event_text(event):
    _, selector, inlet, atoms = event
    return " ".join([str(inlet), selector] + [_atom_text(a) for a in atoms])


def _atom_text(a):
    """An atom as a token that bounce-render reads back to the same atom."""
    if isinstance(a, float):
        return repr(a)
    return str(a)


def _int_reader(a):
    """An atom as Max's integer reader gives it."""
    if isinstance(a, int):
        return a
    if isinstance(a, float):
        if math.isnan(a):
            return 0
        return max(min(int(a), 2**63 - 1), -2**63) if math.isfinite(a) else (
            2**63 - 1 if a > 0 else -2**63)
    return 0


def _float_reader(a):
    return float(a) if isinstance(a, (int, float)) else 0.0


def creation(s):
    """(voices, lower, upper, mode) from the creation atoms as the Max binding reads them; the
    bounds are None where the atom is absent."""
    a = s.args
    voices = min(max(_int_reader(a[0]), 1), MAX_VOICES) if len(a) > 0 else 1
    lower = _float_reader(a[1]) if len(a) > 1 else None
    upper = _float_reader(a[2]) if len(a) > 2 else None
    mode = _int_reader(a[3]) if len(a) > 3 else 0
    return voices, lower, upper, mode


def _osc_atom(a):
    if isinstance(a, int):
        return a if -2**31 <= a < 2**31 else f.Int64(a)
    if isinstance(a, float):
        return a  # sent as d
    return str(a)


def unit_command(s, unit, selector, inlet, atoms, control=False):
    """A message as the server takes it: a unit command, or /n_set for a float that reaches
    its inlet through a control."""
    if control:
        value = float(atoms[0]) if atoms else 0.0
        return f.osc_message("/n_set", NODE, s.controls.index(inlet), f.Float32(value))
    args = [_osc_atom(a) for a in atoms]
    if selector == "float":
        # A float message always carries its value; an empty one is 0.
        args = [inlet, args[0] if args else 0.0]
    return f.osc_message("/u_cmd", NODE, unit, selector, *args)


def _default(k, voices, lower, upper):
    """What an unconnected inlet holds at creation."""
    if k == 0:
        return -1.0 if lower is None else lower
    if k == 1:
        return 1.0 if upper is None else upper
    return 100.0 if k < voices + 2 else 0.5


def control_values(s):
    """Initial values of the controls, in the order of s.controls."""
    voices, lower, upper, _ = creation(s)
    return [_default(k, voices, lower, upper) for k in s.controls]


def synth_graph(s, buffer_channels):
    """The UGen list and the index of the Bounce unit in it."""
    voices, lower, upper, mode = creation(s)
    ugens = []
    source = None
    control = None
    if s.controls:
        control = len(ugens)
        ugens.append(f.UGen("Control", f.CONTROL, [], len(s.controls)))
    if s.connections:
        # Phasor counts frames in float; exact far beyond any score's length.
        ugens.append(f.UGen("Phasor", f.AUDIO, [0.0, 1.0, 0.0, 16777216.0, 0.0], 1))
        ugens.append(f.UGen("BufRd", f.AUDIO, [float(INPUT_BUFFER), (len(ugens) - 1, 0), 0.0,
                                               1.0], buffer_channels))
        source = len(ugens) - 1
    inputs = []
    for k in range(2 * voices + 2):
        if k in s.connections:
            inputs.append((source, s.connections[k]))
        elif k in s.controls:
            inputs.append((control, s.controls.index(k)))
        elif k < 2:
            inputs.append(-1.0 if k == 0 else 1.0)  # the exact bounds follow as commands
        else:
            inputs.append(_default(k, voices, lower, upper))
    special = max(min(mode, 2**15 - 1), -2**15)
    unit = len(ugens)
    ugens.append(f.UGen("Bounce", f.AUDIO, inputs, voices, special))
    ugens.append(f.UGen("Out", f.AUDIO, [0.0] + [(unit, v) for v in range(voices)], 0))
    return ugens, unit


def due_block(frame, vs):
    return -(-frame // vs) * vs


def server_block(s):
    """The server's block size for the score: a power of two that divides every frame at which
    bounce-render delivers a message."""
    block = 1
    while block < s.vs:
        block *= 2
    for frame, _, _, _ in s.events:
        due = due_block(frame, s.vs)
        while due % block:
            block //= 2
    return block


def nrt_files(s, def_name, def_path, buffer_path, buffer_channels):
    """(SynthDef file, OSC score, output channels) for scsynth -N with the block size of
    server_block(s)."""
    voices, lower, upper, _ = creation(s)
    ugens, unit = synth_graph(s, buffer_channels)
    first = []
    if s.connections:
        first.append(f.osc_message("/b_allocRead", INPUT_BUFFER, buffer_path))
    first.append(f.osc_message("/d_load", def_path))
    first.append(f.osc_message("/s_new", def_name, NODE, 0, 0))
    # The creation bounds at full width: the SynthDef holds them as 32-bit constants.
    if lower is not None and 0 not in s.controls:
        first.append(unit_command(s, unit, "float", 0, [lower]))
    if upper is not None and 1 not in s.controls:
        first.append(unit_command(s, unit, "float", 1, [upper]))
    by_block = {}
    for e in sorted(range(len(s.events)), key=lambda e: due_block(s.events[e][0], s.vs)):
        frame, selector, inlet, atoms = s.events[e]
        by_block.setdefault(due_block(frame, s.vs), []).append(
            unit_command(s, unit, selector, inlet, atoms, on_control(s, e)))
    bundles = [f.osc_bundle(0.0, first + by_block.pop(0, []))]
    for block in sorted(by_block):
        if block < s.frames:
            bundles.append(f.osc_bundle((block + 0.5) / s.rate, by_block[block]))
    # The render ends with the last command: one at the score's end.
    bundles.append(f.osc_bundle(s.frames / s.rate, [f.osc_message("/c_set", 0, 0)]))
    return f.synthdef(def_name, ugens, control_values(s)), f.nrt_score(bundles), voices
