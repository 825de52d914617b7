"""Writes the Max package's patchers: the help patcher package/help/tovi.bounce~.maxhelp (a tab
for each of basic, signals and modulation, mode 1, messages and "?") and the example patchers of
package/examples/. Max reads and writes these JSON files itself; this script keeps their layout,
their texts and their gain stages consistent. tests/package/package_check.py checks the result.

usage: python3 tools/max_patchers.py      (rewrites the files in place)
"""
import json
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The wordings every doc of the project shares.
FREQ_MEANING = ("A voice's frequency f makes its ball bounce at 2 f / width Hz, width being the "
                "range it travels: f Hz on a range of width 2 (the default -1 .. 1). On 0 .. 1, "
                "440 bounces at 880 Hz; on -10 .. 10, 5000 bounces at 500 Hz.")
FMAX = ("fmax hz: the bounce-frequency ceiling: no ball bounces faster than hz Hz, whatever its "
        "range (0.001 to 15000; default 15000; other values are ignored)")
# Measured with tools/chain_lock.py (mode 0; mode 1 gives the same period).
CHAIN_LOCK = ("Chained voices push each other, so they lock to a shared rhythm rather than "
              "sounding as a chord. Measured: at 110, 165, 220 and 330 Hz on -1 .. 1 the four balls repeat "
              "together every 214 samples at 44.1 kHz (206 Hz), and each voice's strongest lines "
              "lie near 210, 412, 614 and 823 Hz, none at the frequency it was given. Alone, each "
              "voice plays its own frequency.")
SEE_ALSO = ["tri~", "triangle~", "phasor~", "saw~", "rect~"]

FONT_SIZE = 12.0
CHAR_WIDTH = 6.6  # Arial 12, a mean character's width in pixels
LINE_HEIGHT = 14.0


class Patcher:
    """One patcher: its boxes and cords, with ids obj-1, obj-2, ... in the order of adding."""

    def __init__(self, rect=(100.0, 100.0, 920.0, 640.0), **extra):
        self.rect = [float(v) for v in rect]
        self.extra = extra
        self.boxes = []
        self.lines = []

    def add(self, box):
        box = {"id": f"obj-{len(self.boxes) + 1}", **box}
        self.boxes.append({"box": box})
        return box["id"]

    def connect(self, source, outlet, destination, inlet):
        self.lines.append({"patchline": {"source": [source, outlet],
                                         "destination": [destination, inlet]}})

    # Boxes. x, y: the box's top left corner; w its width.
    def comment(self, x, y, w, text, size=FONT_SIZE, bold=False):
        chars_per_line = max(1, int((w - 10) / (CHAR_WIDTH * size / FONT_SIZE)))
        lines = 0
        for paragraph in text.split("\n"):
            words, count = paragraph.split(), 0
            lines += 1
            for word in words:
                if count and count + 1 + len(word) > chars_per_line:
                    lines += 1
                    count = len(word)
                else:
                    count += (1 if count else 0) + len(word)
        h = round(lines * LINE_HEIGHT * size / FONT_SIZE + 6.0, 1)
        box = {"maxclass": "comment", "numinlets": 1, "numoutlets": 0,
               "patching_rect": [float(x), float(y), float(w), h], "text": text}
        if lines > 1:
            box["linecount"] = lines
        if size != FONT_SIZE:
            box["fontsize"] = size
        if bold:
            box["fontface"] = 1
        self.add(box)
        return y + h

    def obj(self, x, y, text, numinlets, outlettype, w=None):
        w = w if w is not None else max(40.0, 12.0 + CHAR_WIDTH * len(text))
        return self.add({"maxclass": "newobj", "numinlets": numinlets,
                         "numoutlets": len(outlettype), "outlettype": list(outlettype),
                         "patching_rect": [float(x), float(y), float(w), 22.0], "text": text})

    def message(self, x, y, text, w=None):
        w = w if w is not None else max(36.0, 14.0 + CHAR_WIDTH * len(text))
        return self.add({"maxclass": "message", "numinlets": 2, "numoutlets": 1,
                         "outlettype": [""],
                         "patching_rect": [float(x), float(y), float(w), 22.0], "text": text})

    def flonum(self, x, y, minimum=None, maximum=None, w=60.0):
        box = {"maxclass": "flonum", "numinlets": 1, "numoutlets": 2, "outlettype": ["", "bang"],
               "format": 6, "patching_rect": [float(x), float(y), float(w), 22.0]}
        if minimum is not None:
            box["minimum"] = float(minimum)
        if maximum is not None:
            box["maximum"] = float(maximum)
        return self.add(box)

    def ui(self, maxclass, x, y, w, h, numinlets, outlettype=(), **attrs):
        box = {"maxclass": maxclass, "numinlets": numinlets, "numoutlets": len(outlettype),
               "patching_rect": [float(x), float(y), float(w), float(h)]}
        if outlettype:
            box["outlettype"] = list(outlettype)
        box.update(attrs)
        return self.add(box)

    def subpatcher(self, x, y, name, patcher):
        return self.add({"maxclass": "newobj", "numinlets": 0, "numoutlets": 0,
                         "patching_rect": [float(x), float(y), 12.0 + CHAR_WIDTH * (len(name) + 2),
                                           22.0],
                         "patcher": patcher.to_json(showontab=1),
                         "saved_object_attributes": {"description": "", "digest": "",
                                                     "globalpatchername": "", "tags": ""},
                         "text": f"p {name}",
                         "varname": ("q" if name == "?" else name.replace(" ", "_")) + "_tab"})

    def to_json(self, showontab=None, **top):
        patcher = {
            "fileversion": 1,
            # Written for Max 7, the first Max that shows subpatchers as tabs; later Max reads it.
            "appversion": {"major": 7, "minor": 3, "revision": 6, "architecture": "x64",
                           "modernui": 1},
            "classnamespace": "box",
            "rect": self.rect,
            "bglocked": 0,
            "openinpresentation": 0,
            "default_fontsize": FONT_SIZE,
            "default_fontface": 0,
            "default_fontname": "Arial",
            "gridonopen": 1,
            "gridsize": [15.0, 15.0],
            "gridsnaponopen": 1,
            "statusbarvisible": 2,
            "toolbarvisible": 1,
        }
        if showontab is not None:
            patcher["showontab"] = showontab
        patcher.update(top)
        patcher.update(self.extra)
        patcher.update({"boxes": self.boxes, "lines": self.lines})
        return patcher


def bounce(p, x, y, voices, lower=-1, upper=1, mode=0, w=None):
    """A tovi.bounce~ box: 2n+2 inlets, n signal outlets."""
    text = f"tovi.bounce~ {voices} {lower} {upper} {mode}"
    w = w if w is not None else max(12.0 + CHAR_WIDTH * len(text), 40.0 * (2 * voices + 2))
    return p.obj(x, y, text, 2 * voices + 2, ["signal"] * voices, w=w)


def control(p, x, y, label, initial, target, inlet, minimum=None, maximum=None):
    """A labelled number box with its value at load, into target's inlet."""
    p.comment(x, y, 75, label)
    load = p.obj(x, y + 22, f"loadmess {initial}", 1, [""], w=75)
    number = p.flonum(x, y + 50, minimum, maximum)
    p.connect(load, 0, number, 0)
    p.connect(number, 0, target, inlet)
    return number


def gain_stage(p, x, y, left, right, headroom):
    """The safe way out: the sources of each channel are summed into *~ headroom (so that the
    loudest sum stays at or below 0.1), then into a *~ driven by a volume from 0 to 1 that
    starts at 0 and moves in 50 ms ramps, then into ezdac~. left, right: (box, outlet) lists."""
    p.comment(x, y, 230, "volume, 0 to 1 (starts at 0)", bold=True)
    load = p.obj(x, y + 24, "loadmess 0.", 1, [""], w=75)
    volume = p.flonum(x, y + 52, 0.0, 1.0)
    ramp = p.message(x, y + 80, "$1 50")
    line = p.obj(x, y + 108, "line~", 2, ["signal", "bang"])
    p.connect(load, 0, volume, 0)
    p.connect(volume, 0, ramp, 0)
    p.connect(ramp, 0, line, 0)
    fixed_l = p.obj(x + 90, y + 108, f"*~ {headroom}", 2, ["signal"])
    fixed_r = p.obj(x + 160, y + 108, f"*~ {headroom}", 2, ["signal"])
    gain_l = p.obj(x + 90, y + 140, "*~ 0.", 2, ["signal"])
    gain_r = p.obj(x + 160, y + 140, "*~ 0.", 2, ["signal"])
    dac = p.ui("ezdac~", x + 110, y + 175, 45, 45, 2)
    for box, outlet in left:
        p.connect(box, outlet, fixed_l, 0)
    for box, outlet in right:
        p.connect(box, outlet, fixed_r, 0)
    p.connect(fixed_l, 0, gain_l, 0)
    p.connect(fixed_r, 0, gain_r, 0)
    p.connect(line, 0, gain_l, 1)
    p.connect(line, 0, gain_r, 1)
    p.connect(gain_l, 0, dac, 0)
    p.connect(gain_r, 0, dac, 1)
    p.comment(x + 160, y + 185, 200, "click the loudspeaker to start the audio")


def see_also(p, x, y):
    p.comment(x, y, 70, "see also", bold=True)
    items = []
    for name in SEE_ALSO:
        items += [name, ","]
    menu = p.ui("umenu", x + 70, y, 110, 22, 1, ["int", "", ""], items=items[:-1],
                parameter_enable=0)
    prepend = p.obj(x + 70, y + 30, "prepend help", 1, [""])
    pcontrol = p.obj(x + 70, y + 58, "pcontrol", 1, [""])
    p.connect(menu, 1, prepend, 0)
    p.connect(prepend, 0, pcontrol, 0)


def scopes(p, x, y, source, voices, w=150, h=100):
    for v in range(voices):
        scope = p.ui("scope~", x + v * (w + 10), y, w, h, 2)
        p.connect(source, v, scope, 0)
    return y + h


def header(p, title, digest):
    p.comment(20, 10, 600, title, size=20.0, bold=True)
    return p.comment(20, 42, 860, digest)


def range_presets(p, x, y, target):
    """Message boxes that set both outer bounds, to hear how a range's width changes the pitch,
    and the two bound number boxes under them (limited to -1 .. 1). Returns the bottom edge."""
    p.comment(x, y, 330, "the outer range: its width changes the pitch", bold=True)
    unpack = p.obj(x, y + 112, "unpack f f", 1, ["float", "float"])
    for row, (text, note) in enumerate([("-1. 1.", "width 2: a voice plays its frequency"),
                                        ("0. 1.", "width 1: an octave up"),
                                        ("-0.25 0.25", "width 0.5: two octaves up")]):
        msg = p.message(x, y + 24 + row * 28, text, w=80)
        p.comment(x + 90, y + 24 + row * 28, 240, note)
        p.connect(msg, 0, unpack, 0)
    load = p.obj(x + 90, y + 112, "loadmess -1. 1.", 1, [""], w=100)
    p.connect(load, 0, unpack, 0)
    for inlet, label in enumerate(["lower", "upper"]):
        p.comment(x + 80 * inlet, y + 150, 75, label)
        number = p.flonum(x + 80 * inlet, y + 200, -1, 1)
        p.connect(unpack, inlet, number, 0)
        p.connect(number, 0, target, inlet)
    return y + 222


# ---- The help patcher's tabs --------------------------------------------------------------------

def tab_basic():
    p = Patcher(rect=(100.0, 100.0, 920.0, 720.0))
    y = header(p, "tovi.bounce~", "Chained bouncing-ball oscillators: each ball travels between "
               "its neighbours as a triangle of variable symmetry, and a ball that turns at a "
               "neighbour sends that neighbour the other way.")
    y = p.comment(20, y + 4, 860, "Arguments: voices (1 to 10), lower bound, upper bound, mode "
                  "(0 shaped corners, 1 polynomial corners). This one has 2 voices: inlets 0 and 1 "
                  "are the bounds, 2 and 3 the frequencies, 4 and 5 the symmetries.")
    top = y + 10
    b = bounce(p, 20, top + 262, 2)
    range_presets(p, 20, top, b)
    control(p, 180, top + 150, "freq 1", "220.", b, 2, 0)
    control(p, 260, top + 150, "freq 2", "330.", b, 3, 0)
    control(p, 340, top + 150, "symm 1", "0.5", b, 4, 0, 1)
    control(p, 420, top + 150, "symm 2", "0.3", b, 5, 0, 1)
    text_y = p.comment(520, top, 380, FREQ_MEANING)
    p.comment(520, text_y + 10, 380, CHAIN_LOCK)
    scopes(p, 20, top + 300, b, 2, w=200, h=110)
    gain_stage(p, 460, top + 300, [(b, 0)], [(b, 1)], 0.1)
    see_also(p, 20, top + 425)
    return p


def tab_signals():
    p = Patcher()
    y = header(p, "signals and modulation", "Every inlet takes a signal or a float. A float on an "
               "inlet is used while no signal is connected there. A frequency float sent to an "
               "inlet that carries a signal is replaced by the signal at the next sample, and a "
               "voice whose frequency signal is disconnected goes on at the signal's last value.")
    top = y + 12
    b = bounce(p, 20, top + 220, 2)
    # Upper bound: slowly between 0.5 and 1.
    p.comment(20, top, 160, "upper bound, 0.5 .. 1")
    u_lfo = p.obj(20, top + 24, "cycle~ 0.05", 2, ["signal"])
    u_depth = p.obj(20, top + 52, "*~ 0.25", 2, ["signal"])
    u_centre = p.obj(20, top + 80, "+~ 0.75", 2, ["signal"])
    p.connect(u_lfo, 0, u_depth, 0)
    p.connect(u_depth, 0, u_centre, 0)
    p.connect(u_centre, 0, b, 1)
    lower = p.obj(20, top + 150, "loadmess -1.", 1, [""], w=80)
    p.connect(lower, 0, b, 0)
    # Frequency 1: vibrato around 220 Hz.
    p.comment(180, top, 170, "freq 1: 220 Hz, ±20 Hz")
    f_lfo = p.obj(180, top + 24, "cycle~ 0.25", 2, ["signal"])
    f_depth = p.obj(180, top + 52, "*~ 20.", 2, ["signal"])
    f_centre = p.obj(180, top + 80, "+~ 220.", 2, ["signal"])
    p.connect(f_lfo, 0, f_depth, 0)
    p.connect(f_depth, 0, f_centre, 0)
    p.connect(f_centre, 0, b, 2)
    # Frequency 2 and symmetry 1: floats.
    control(p, 360, top, "freq 2", "330.", b, 3, 0)
    control(p, 440, top, "symm 1", "0.5", b, 4, 0, 1)
    # Symmetry 2: swept from 0.1 to 0.9.
    p.comment(520, top, 170, "symm 2, 0.1 .. 0.9")
    s_lfo = p.obj(520, top + 24, "cycle~ 0.1", 2, ["signal"])
    s_depth = p.obj(520, top + 52, "*~ 0.4", 2, ["signal"])
    s_centre = p.obj(520, top + 80, "+~ 0.5", 2, ["signal"])
    p.connect(s_lfo, 0, s_depth, 0)
    p.connect(s_depth, 0, s_centre, 0)
    p.connect(s_centre, 0, b, 5)
    # Cross-modulation by message.
    p.comment(700, top, 200, "cross-modulation", bold=True)
    for row, (text, note) in enumerate([("fm 1 2 0.5", "ball 1 bends freq 2"),
                                        ("fm 2 1 -2", "ball 2 bends freq 1"),
                                        ("fmoff", "all modulation off")]):
        msg = p.message(700, top + 24 + row * 28, text, w=80)
        p.comment(785, top + 24 + row * 28, 130, note)
        p.connect(msg, 0, b, 0)
    p.comment(700, top + 110, 200, "Depth at most 40, negative allowed; voices count from 1.")
    scopes(p, 20, top + 260, b, 2, w=200, h=110)
    gain_stage(p, 460, top + 250, [(b, 0)], [(b, 1)], 0.1)
    return p


def mode_comparison(p, top):
    """Two instances with the same inputs, mode 0 and mode 1, one of them heard at a time."""
    shaped = bounce(p, 20, top + 200, 2, mode=0)
    ptr = bounce(p, 20, top + 240, 2, mode=1)
    freqs = []
    for column, (label, initial) in enumerate([("freq 1", "880."), ("freq 2", "1320.")]):
        x = 180 + 80 * column
        number = control(p, x, top, label, initial, shaped, 2 + column, 0)
        p.connect(number, 0, ptr, 2 + column)
        freqs.append(number)
    for column, label in enumerate(["symm 1", "symm 2"]):
        x = 340 + 80 * column
        number = control(p, x, top, label, "0.5", shaped, 4 + column, 0, 1)
        p.connect(number, 0, ptr, 4 + column)
    p.comment(20, top, 150, "frequencies", bold=True)
    unpack = p.obj(20, top + 136, "unpack f f", 1, ["float", "float"])
    for row, text in enumerate(["110. 165.", "880. 1320.", "3520. 5280."]):
        msg = p.message(20, top + 24 + row * 28, text, w=90)
        p.connect(msg, 0, unpack, 0)
    p.connect(unpack, 0, freqs[0], 0)
    p.connect(unpack, 1, freqs[1], 0)
    p.comment(500, top, 400, "Mode is the fourth argument, fixed for the object's life. Mode 0 "
              "shapes the corners with sine / hyperbolic-sine tables (the shape message); mode 1 "
              "puts out the raw triangle with a polynomial transition region on each corner "
              "sample, which lowers aliasing; shape has no effect there. Listen at the high "
              "frequencies: mode 0 aliases more.")
    p.comment(500, top + 110, 120, "hear", bold=True)
    select = p.obj(560, top + 200, "selector~ 2 1", 3, ["signal"])
    for row, (text, note) in enumerate([("1", "mode 0, shaped corners"),
                                        ("2", "mode 1, polynomial corners")]):
        msg = p.message(500, top + 134 + row * 28, text, w=30)
        p.comment(535, top + 134 + row * 28, 200, note)
        p.connect(msg, 0, select, 0)
    for v in range(2):
        p.connect(shaped, v, select, 1)
        p.connect(ptr, v, select, 2)
    scope_y = top + 280
    p.comment(20, scope_y, 200, "mode 0")
    p.comment(240, scope_y, 200, "mode 1")
    s0 = p.ui("scope~", 20, scope_y + 22, 200, 110, 2)
    s1 = p.ui("scope~", 240, scope_y + 22, 200, 110, 2)
    p.connect(shaped, 0, s0, 0)
    p.connect(ptr, 0, s1, 0)
    # Two voices summed into one channel: headroom halved.
    gain_stage(p, 500, top + 270, [(select, 0)], [(select, 0)], 0.05)


def tab_mode1():
    p = Patcher()
    y = header(p, "mode 1", "tovi.bounce~ 2 -1 1 1: the same two voices in mode 1 beside mode 0, "
               "with the same inputs.")
    mode_comparison(p, y + 12)
    return p


def tab_messages():
    p = Patcher()
    y = header(p, "messages", "In Max every message has the same effect on every inlet.")
    top = y + 12
    b = bounce(p, 20, top + 380, 3)
    for column, (label, initial) in enumerate([("freq 1", "110."), ("freq 2", "220."),
                                               ("freq 3", "440.")]):
        control(p, 20 + 80 * column, top, label, initial, b, 2 + column, 0)
    rows = [
        ("dc 1 1 1", "DC blockers on for the first voices (nonzero on, 0 off; a flag keeps its "
                     "low 8 bits)"),
        ("dc 0 0 0", "DC blockers off"),
        ("fm 1 2 0.5", "the ball of voice 1 modulates the frequency of voice 2 (depth at most 40, "
                       "negative allowed)"),
        ("fm 3 1 -2", "the ball of voice 3 modulates voice 1; an invalid voice posts \"ERROR - "
                      "invalid cross mod argument\""),
        ("fmoff", "clears the whole modulation matrix"),
        ("shape 1 0.8", "rounds the corners of voice 1 (sine); magnitude held to 0.05 .. 1, mode "
                        "0 only"),
        ("shape 2 -0.6", "sharpens the corners of voice 2 (sinh)"),
        ("shape 3 0.05", "below 0.1 the triangle of voice 3 is left unshaped"),
        ("fmax 2000", "no ball bounces faster than 2000 Hz, whatever its range"),
        ("fmax 15000", "the default ceiling"),
        ("exact 1", "exact contacts between neighbouring balls in mode 1: nonzero on, 0 off; "
                    "stored and without effect in mode 0"),
        ("exact 0", "exact contacts off, as at creation"),
        ("bang", "posts the current ceiling factor and \"bang does nowt\" in the Max window"),
    ]
    msg_y = top + 90
    for row, (text, note) in enumerate(rows):
        msg = p.message(20, msg_y + row * 26, text, w=100)
        p.comment(130, msg_y + row * 26, 640, note)
        p.connect(msg, 0, b, 0)
    p.comment(270, top, 600, FMAX)
    scopes(p, 20, top + 480, b, 3, w=140, h=90)
    # Two voices in a channel, and a DC blocker may double a voice's swing: a quarter.
    gain_stage(p, 500, top + 460, [(b, 0), (b, 2)], [(b, 1)], 0.025)
    return p


def tab_reference():
    p = Patcher()
    y = header(p, "tovi.bounce~ reference", "Chained bouncing-ball oscillators. One instance "
               "renders 1 to 10 voices; each voice is a ball travelling between its neighbours "
               "(the outer bounds for the lowest and the highest voice), its position a triangle "
               "wave of variable symmetry.")
    sections = [
        ("arguments", "tovi.bounce~ [voices] [lower] [upper] [mode]: voices 1 to 10 (default 1); "
                      "lower and upper outer bound (default -1 and 1; an inverted or too narrow "
                      "range is raised while running); mode 0 shaped corners (default) or 1 "
                      "polynomial transition regions (below 0 gives 0, above 1 gives 1)."),
        ("inlets", "With n voices, 2n+2 inlets, each a signal or a float: 0 lower outer bound, 1 "
                   "upper outer bound, 2 .. n+1 frequency in Hz of voices 1 .. n (a float stores "
                   "its magnitude), n+2 .. 2n+1 symmetry of voices 1 .. n, 0 to 1 (0.5 is a "
                   "symmetric triangle; held to 0.001 .. 0.999)."),
        ("outlets", "n signal outlets: the position of ball 1 .. n (shaped in mode 0)."),
        ("frequency", FREQ_MEANING),
        ("chains", CHAIN_LOCK),
        ("messages", "dc flag1 flag2 ...: DC blockers on or off. fm in out depth: the ball of "
                     "voice in modulates the frequency of voice out. fmoff: clears all "
                     "modulation. shape voice amount: corner shaping in mode 0. " + FMAX +
                     ". exact on: exact contacts between neighbouring balls in mode 1 (nonzero "
                     "on, 0 off; off at creation). bang: posts the ceiling factor."),
        ("reference", "The reference page, docs/refpages/tovi.bounce~.maxref.xml in the package, "
                      "holds the same in Max's reference format."),
    ]
    y += 14
    for title, text in sections:
        p.comment(20, y, 110, title, bold=True)
        y = p.comment(130, y, 760, text) + 8
    see_also(p, 20, y + 10)
    return p


def help_patcher():
    p = Patcher(showrootpatcherontab=0)
    header(p, "tovi.bounce~", "Chained bouncing-ball oscillators")
    x = 20
    for name, tab in [("basic", tab_basic()), ("signals", tab_signals()), ("mode 1", tab_mode1()),
                      ("messages", tab_messages()), ("?", tab_reference())]:
        p.subpatcher(x, 80, name, tab)
        x += 110
    return p.to_json(description="Chained bouncing-ball oscillators", digest="", tags="",
                     style="")


# ---- The example patchers -----------------------------------------------------------------------

def example_chain():
    p = Patcher()
    y = header(p, "a chain of four voices", "tovi.bounce~ 4 -1 1 0 with the frequencies 110, 165, "
               "220 and 330 Hz, beside four single-voice instances at the same frequencies.")
    y = p.comment(20, y + 4, 880, CHAIN_LOCK)
    top = y + 12
    chain = bounce(p, 20, top + 100, 4, w=420)
    alone = [bounce(p, 20 + 110 * v, top + 140, 1, w=100) for v in range(4)]
    for v, hz in enumerate(["110.", "165.", "220.", "330."]):
        number = control(p, 20 + 80 * v, top, f"freq {v + 1}", hz, chain, 2 + v, 0)
        p.connect(number, 0, alone[v], 2)
    p.comment(480, top, 120, "hear", bold=True)
    select = p.obj(480, top + 100, "selector~ 2 1", 3, ["signal"])
    for row, (text, note) in enumerate([("1", "the chain"), ("2", "the four voices alone")]):
        msg = p.message(480, top + 24 + row * 28, text, w=30)
        p.comment(515, top + 24 + row * 28, 200, note)
        p.connect(msg, 0, select, 0)
    for v in range(4):
        p.connect(chain, v, select, 1)
        p.connect(alone[v], 0, select, 2)
    p.comment(20, top + 180, 400, "the chained balls, voice 1 (lowest) to 4")
    scopes(p, 20, top + 202, chain, 4, w=110, h=90)
    # Four voices summed: headroom a quarter of the usual.
    gain_stage(p, 600, top + 100, [(select, 0)], [(select, 0)], 0.025)
    return p.to_json()


def example_modes():
    p = Patcher()
    y = header(p, "mode 0 against mode 1", "The same two voices in an instance of each mode; "
               "switch between them to hear the shaped corners against the polynomial ones.")
    mode_comparison(p, y + 12)
    return p.to_json()


def example_symmetry():
    p = Patcher()
    y = header(p, "signal-rate symmetry modulation", "A signal into a symmetry inlet moves the "
               "triangle between rising-heavy (near 0) and falling-heavy (near 1) at any rate: "
               "slow, it sweeps the timbre; at audio rate it adds sidebands.")
    top = y + 12
    b = bounce(p, 20, top + 200, 1, w=160)
    control(p, 20, top, "freq", "220.", b, 2, 0)
    p.comment(120, top, 120, "rate, Hz")
    rate_load = p.obj(120, top + 22, "loadmess 0.5", 1, [""], w=80)
    rate = p.flonum(120, top + 50, 0.0, 2000.0)
    lfo = p.obj(120, top + 110, "cycle~", 2, ["signal"])
    p.connect(rate_load, 0, rate, 0)
    p.connect(rate, 0, lfo, 0)
    p.comment(220, top, 160, "depth, 0 .. 0.49")
    depth_load = p.obj(220, top + 22, "loadmess 0.4", 1, [""], w=80)
    depth = p.flonum(220, top + 50, 0.0, 0.49)
    scale = p.obj(120, top + 140, "*~ 0.4", 2, ["signal"])
    centre = p.obj(120, top + 170, "+~ 0.5", 2, ["signal"])
    p.connect(depth_load, 0, depth, 0)
    p.connect(depth, 0, scale, 1)
    p.connect(lfo, 0, scale, 0)
    p.connect(scale, 0, centre, 0)
    p.connect(centre, 0, b, 3)
    p.comment(400, top, 480, "The symmetry is held to 0.001 .. 0.999; 0.5 is a symmetric "
              "triangle. Try a rate of 0.5 Hz, then 55 or 110 Hz.")
    for row, text in enumerate(["0.5", "5.", "55.", "110.", "330."]):
        msg = p.message(400 + 60 * row, top + 40, text, w=50)
        p.connect(msg, 0, rate, 0)
    p.comment(20, top + 240, 200, "the ball")
    scopes(p, 20, top + 262, b, 1, w=240, h=110)
    p.comment(280, top + 240, 200, "the symmetry")
    s = p.ui("scope~", 280, top + 262, 240, 110, 2)
    p.connect(centre, 0, s, 0)
    gain_stage(p, 560, top + 230, [(b, 0)], [(b, 0)], 0.1)
    return p.to_json()


def example_cross_modulation():
    p = Patcher()
    y = header(p, "cross-modulation", "fm in out depth: the ball of voice in modulates the "
               "frequency of voice out. Voices count from 1; the depth is at most 40 and may be "
               "negative; fmoff clears the whole matrix.")
    top = y + 12
    b = bounce(p, 20, top + 260, 3)
    for column, (label, initial) in enumerate([("freq 1", "55."), ("freq 2", "220."),
                                               ("freq 3", "330.")]):
        control(p, 20 + 80 * column, top, label, initial, b, 2 + column, 0)
    p.comment(280, top, 175, "ball 1 on voice 2, depth", bold=True)
    depth_load = p.obj(280, top + 22, "loadmess 0.", 1, [""], w=80)
    depth = p.flonum(280, top + 50, -40.0, 40.0)
    prefix = p.obj(280, top + 78, "prepend fm 1 2", 1, [""])
    p.connect(depth_load, 0, depth, 0)
    p.connect(depth, 0, prefix, 0)
    p.connect(prefix, 0, b, 0)
    rows = [("fm 2 3 2", "ball 2 on voice 3"), ("fm 3 1 -1", "ball 3 on voice 1"),
            ("fm 1 1 0.3", "ball 1 on its own voice"), ("fmoff", "all off"),
            ("fmax 2000", "no ball bounces faster than 2000 Hz"),
            ("fmax 15000", "the default ceiling")]
    for row, (text, note) in enumerate(rows):
        msg = p.message(460, top + 22 + row * 28, text, w=90)
        p.comment(555, top + 22 + row * 28, 300, note)
        p.connect(msg, 0, b, 0)
    p.comment(20, top + 150, 420, "A slow voice 1 bending voice 2 gives a vibrato; deep "
              "modulation between the balls gives noisy, shifting patterns.")
    scopes(p, 20, top + 300, b, 3, w=140, h=90)
    gain_stage(p, 500, top + 200, [(b, 0), (b, 2)], [(b, 1)], 0.05)
    return p.to_json()


def dump(obj):
    """JSON as Max writes it: tab-indented, arrays of numbers and strings on one line."""
    def encode(value, depth):
        pad = "\t" * depth
        if isinstance(value, dict):
            if not value:
                return "{}"
            items = [f'{pad}\t{json.dumps(k)} : {encode(v, depth + 1)}' for k, v in value.items()]
            return "{\n" + ",\n".join(items) + f"\n{pad}}}"
        if isinstance(value, list):
            if all(not isinstance(v, (dict, list)) for v in value):
                return "[ " + ", ".join(json.dumps(v) for v in value) + " ]"
            items = [f"{pad}\t{encode(v, depth + 1)}" for v in value]
            return "[\n" + ",\n".join(items) + f"\n{pad}]"
        return json.dumps(value, ensure_ascii=False)
    return encode(obj, 0) + "\n"


def main():
    files = {
        "package/help/tovi.bounce~.maxhelp": {"patcher": help_patcher()},
        "package/examples/chain.maxpat": {"patcher": example_chain()},
        "package/examples/mode0_against_mode1.maxpat": {"patcher": example_modes()},
        "package/examples/symmetry_modulation.maxpat": {"patcher": example_symmetry()},
        "package/examples/cross_modulation.maxpat": {"patcher": example_cross_modulation()},
    }
    for name, content in files.items():
        path = ROOT / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(dump(content), encoding="utf-8")
        print(f"wrote {name}")


if __name__ == "__main__":
    main()
