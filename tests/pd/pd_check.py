#!/usr/bin/python3
"""Tests of bounce~ in a real Pd, in batch mode. Usage:

  pd_check.py CHECK --external-dir DIR [--renderer PATH] [--work DIR] [--case NAME]
              [--build-dir DIR] [--version X.Y.Z]

CHECK is one of: render, help, creation, messages, floats, deken. Exits 0 on success, 1 on a
failure, 77 when Pd (or, for render, bounce-render) is not installed; deken checks the package's
layout without Pd, and loads it in Pd where there is one.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pd_harness as h  # noqa: E402
from render_cases import CASES, channels, sine  # noqa: E402


def compare_case(case, args, spoil=None):
    """One case through Pd and through bounce-render; raises Failure where they differ."""
    work = os.path.join(args.work, case["name"])
    os.makedirs(work, exist_ok=True)
    score = h.Score(case["score"], case["name"])
    make = case.get("inputs")
    inputs = make(score.frames, score.rate) if make else None
    pd_out, console = h.render_in_pd(score, work, args.external_dir, inputs, spoil)
    expected = case.get("console", [])
    h.check_console([line for line in console if line not in expected])
    if not all(line in console for line in expected):
        raise h.Failure(f"Pd did not report {expected}")
    ref32 = h.render_in_renderer(score, work, args.renderer, inputs).astype(np.float32)
    if not all(np.ptp(ref32[:, v]) > 0 for v in range(ref32.shape[1])):
        raise h.Failure("an outlet is constant: the score shows nothing")
    why = pd_out.mismatch(ref32)
    if why:
        raise h.Failure(why)
    return pd_out


# Samples put into Pd's output on purpose, with the class the check must name for each.
SPOILS = [("sqrt(-1)", h.NAN), ("pow(10, 39)", h.POS_INF), ("-pow(10, 39)", h.NEG_INF),
          ("1e30", h.HUGE)]


def check_spoils(args):
    """A sample spoilt inside Pd, at frame 1000 of outlet 0 of the first case, is caught both
    against bounce-render and by the check of a Pd recording alone; the messages name it."""
    failures = 0
    for expression, kind in SPOILS:
        name = h.CLASS_NAMES[kind]
        caught = []
        try:
            compare_case(CASES[0], args, spoil=(0, 1000, expression))
        except h.Failure as e:
            caught.append(str(e))
        score = h.Score(CASES[0]["score"], CASES[0]["name"])
        work = os.path.join(args.work, "spoilt")
        os.makedirs(work, exist_ok=True)
        recording, _ = h.render_in_pd(score, work, args.external_dir, spoil=(0, 1000, expression))
        try:
            recording.check_finite()
        except h.Failure as e:
            caught.append(str(e))
        if len(caught) == 2 and all("frame 1000, outlet 0: " in c and name in c for c in caught):
            print(f"ok   {expression} put into Pd's outlet 0 at frame 1000 is caught as {name}")
        else:
            failures += 1
            print(f"FAIL {expression} put into Pd's outlet 0 at frame 1000 is not caught as "
                  f"{name}: {caught}")
    return failures


def check_render(args):
    """Each score through Pd and through bounce-render: bit-identical after rounding, and no
    sample that tabwrite~ would hide (see pd_harness.CLASSIFY); a spoilt sample is caught."""
    if not os.path.exists(args.renderer or ""):
        print(f"SKIP: bounce-render was not built ({args.renderer})")
        return h.SKIP
    failures = []
    for case in CASES:
        if args.case and case["name"] != args.case:
            continue
        try:
            compare_case(case, args)
            print(f"ok   {case['name']}: {case['doc']}")
        except h.Failure as e:
            failures.append(case["name"])
            print(f"FAIL {case['name']}: {e}")
    if args.case and not any(c["name"] == args.case for c in CASES):
        print(f"FAIL: no case {args.case}")
        return 1
    spoils_missed = 0 if args.case else check_spoils(args)
    return 1 if failures or spoils_missed else 0


# ---------------------------------------------------------------------------- help patch

HELP = "bounce~-help.pd"
MESSAGES = ["dc", "fm", "fmoff", "shape", "fmax", "exact", "bang"]
# The wordings every doc of the project shares, as the help must show them (Pd escapes commas and
# semicolons in a saved text; meta_and_texts reads them back without).
FMAX_WORDING = ("the bounce-frequency ceiling: no ball bounces faster than hz Hz, whatever its "
                "range (0.001 to 15000; default 15000; other values are ignored)")
PITCH_WORDING = ("A voice's frequency f makes its ball bounce at 2 f / width Hz, width being the "
                 "range it travels: f Hz on a range of width 2 (the default -1 .. 1). On 0 .. 1, "
                 "440 bounces at 880 Hz; on -10 .. 10, 5000 bounces at 500 Hz.")
CHAIN_WORDING = ("Chained voices push each other, so they lock to a shared rhythm rather than "
                 "sounding as a chord.")
# Fields of the META subpatch: the ones deken and Pd's help browser read, and what they hold.
META_FIXED = {"LICENSE": "MIT", "AUTHOR": "the tovi.bounce~ project"}
META_INLET_0 = ["signal", "float"] + MESSAGES + ["list"]


def help_boxes(path):
    """The help patch's boxes per canvas: (canvas, index) -> (kind, text); and connections."""
    boxes, wires, stack, counters = {}, [], [], []
    with open(path) as f:
        records = re.split(r"(?<!\\);\s*\n", f.read())
    for rec in records:
        rec = rec.strip()
        if rec.startswith("#N canvas"):
            stack.append(len(counters))
            counters.append(0)
            continue
        if not stack:
            continue
        canvas = stack[-1]
        if rec.startswith("#X restore"):
            stack.pop()
            if stack:
                boxes[(stack[-1], counters[stack[-1]])] = ("obj", rec.split(None, 4)[-1])
                counters[stack[-1]] += 1
            continue
        kind = rec.split(None, 2)[1] if rec.startswith("#X") else None
        if kind in ("obj", "msg", "text", "floatatom", "symbolatom", "listbox"):
            parts = rec.split(None, 4)
            boxes[(canvas, counters[canvas])] = (kind, parts[4] if len(parts) > 4 else "")
            counters[canvas] += 1
        elif kind == "connect":
            a, o, b, i = (int(v) for v in rec.split()[2:6])
            wires.append(((canvas, a), o, (canvas, b), i))
    return boxes, wires


def meta_and_texts(path):
    """The help patch's META fields (KEY -> value), the canvas names of its subpatches and every
    comment, with Pd's escapes undone and a box width (", f N") dropped."""
    with open(path) as f:
        records = re.split(r"(?<!\\);\s*\n", f.read())
    meta, texts, names, stack = {}, [], [], []
    for rec in records:
        rec = rec.strip()
        if rec.startswith("#N canvas"):
            stack.append(rec.split()[6] if len(rec.split()) == 8 else None)
            names.append(stack[-1])
        elif rec.startswith("#X restore"):
            stack.pop()
        elif rec.startswith("#X text"):
            words = rec.split(None, 4)
            text = re.sub(r", f \d+$", "", words[4] if len(words) > 4 else "")
            text = re.sub(r" \\([,;])", r"\1", text)
            texts.append(text)
            if stack and stack[-1] == "META":
                key, _, value = text.partition(" ")
                meta[key] = value
    return meta, names, texts


def check_help_text(help_path, version):
    """The help's META subpatch, its see-also, its version and the shared wordings."""
    meta, names, texts = meta_and_texts(help_path)
    if "META" not in names:
        raise h.Failure("the help patch has no [pd META]")
    wrong = {k: meta.get(k) for k, v in META_FIXED.items() if meta.get(k) != v}
    if version and meta.get("VERSION") != version:
        wrong["VERSION"] = meta.get("VERSION")
    if not meta.get("DESCRIPTION"):
        wrong["DESCRIPTION"] = None
    if meta.get("INLET_0", "").split() != META_INLET_0:
        wrong["INLET_0"] = meta.get("INLET_0")
    for key in ("INLET_1", "INLET_N", "OUTLET_N"):
        if not meta.get(key, "").startswith("signal"):
            wrong[key] = meta.get(key)
    if wrong:
        raise h.Failure(f"META fields wrong or missing: {wrong}")
    if version and f"updated for bounce~ {version}" not in texts:
        raise h.Failure(f"the help patch does not say it is updated for bounce~ {version}")
    if not any(t == "see also:" for t in texts):
        raise h.Failure("the help patch has no see also")
    fmax = [t for t in texts if t.startswith("fmax <hz>")]
    if fmax != ["fmax <hz> - " + FMAX_WORDING + "."]:
        raise h.Failure(f"the help words fmax as {fmax}")
    for wording in (PITCH_WORDING, CHAIN_WORDING):
        if not any(wording in t for t in texts):
            raise h.Failure(f"the help does not say: {wording}")
    print(f"ok   {HELP} has META ({', '.join(sorted(meta))}), a see also, the shared wordings")


def check_help(args):
    """The help patch opens in Pd with DSP on and no fault, and shows every inlet, outlet and
    message of bounce~ wired to a working object; its META, see-also and wordings are there."""
    help_path = os.path.join(args.external_dir, HELP)
    check_help_text(help_path, args.version)
    boxes, wires = help_boxes(help_path)
    # The see-also objects are boxes of their own, each made in Pd when the help opens.
    see_also = [k for k, (kind, text) in boxes.items()
                if kind == "obj" and k[0] == 0 and text.split()[0] in ("phasor~", "osc~", "hip~")
                and not any(k in (a, b) for a, o, b, i in wires)]
    if len(see_also) < 3:
        raise h.Failure("the see also shows no unconnected [phasor~], [osc~] and [hip~]")
    objects = {k: v[1] for k, v in boxes.items() if v[0] == "obj" and v[1].startswith("bounce~")}
    if not objects:
        raise h.Failure("no bounce~ in the help patch")
    # Messages reach a bounce~ directly or through a send and a receive of the same name.
    sent = {}
    for a, o, b, i in wires:
        words = boxes[b][1].split()
        if boxes[a][0] == "msg" and boxes[b][0] == "obj" and words[:1] in (["s"], ["send"]):
            sent.setdefault((b[0], words[1]), []).append(boxes[a][1])
    shown = []  # (creation arguments, message text)
    signal_inlet_seen = False
    for a, o, b, i in wires:
        if b not in objects:
            continue
        kind, text = boxes[a]
        words = text.split()
        creation = objects[b].split(",")[0].split()[1:]
        if kind == "msg" and i == 0:
            shown.append((creation, text))
        if kind == "obj" and words[:1] in (["r"], ["receive"]):
            shown += [(creation, m) for m in sent.get((a[0], words[1]), []) if i == 0]
        if kind == "obj" and "~" in words[0]:
            signal_inlet_seen = True
    msgs_in = {text.split()[0] for _, text in shown if text.split()}
    missing = [m for m in MESSAGES if m not in msgs_in]
    if missing:
        raise h.Failure("no message box sends " + ", ".join(missing) + " to a bounce~")
    if not signal_inlet_seen:
        raise h.Failure("no signal feeds a bounce~ inlet in the help patch")
    # The main example shows every inlet and outlet.
    def fully_wired(key):
        words = objects[key].split(",")[0].split()
        n = min(max(int(float(words[1])), 1), 10) if len(words) > 1 else 1
        ins = {i for a, o, b, i in wires if b == key}
        outs = {o for a, o, b, i in wires if a == key}
        return len(ins) == 2 * n + 2 and len(outs) == n
    if not any(fully_wired(key) for key in objects):
        raise h.Failure("no bounce~ in the help patch has all its inlets and outlets wired")

    quitter = os.path.join(args.work, "open_help_then_quit.pd")
    top = h.Canvas()
    load = top.obj("loadbang")
    trig = top.obj("t b b")
    dsp = top.msg("; pd dsp 1")
    wait = top.obj("delay 2000")
    bye = top.msg("; pd dsp 0; pd quit")
    top.connect(load, 0, trig, 0)
    top.connect(trig, 1, dsp, 0)
    top.connect(trig, 0, wait, 0)
    top.connect(wait, 0, bye, 0)
    h.write_patch(top, quitter)
    # The help patch first, as a user opens it; the quitter runs its DSP for two seconds.
    console = h.run_pd(help_path, [args.external_dir], extra_open=[quitter])
    h.check_console(console)
    print(f"ok   {HELP} opens and runs without a fault")

    # Each message shown, sent to a bounce~ made with the same arguments, posts no fault.
    for creation, text in shown:
        name = "help_message_" + re.sub(r"\W", "_", text)
        console = console_of(args, name, message_patch(" ".join(creation), [text]))
        h.check_console(console)
    print("ok   every message it shows works: " + ", ".join(sorted({t for _, t in shown})))
    return 0


# ---------------------------------------------------------------------------- Pd-only checks

def console_of(args, name, build):
    """Runs a patch made by build(canvas, box_index) after loadbang; returns console lines
    that bounce~ wrote (Pd's own startup lines are dropped)."""
    top = h.Canvas()
    build(top)
    path = os.path.join(args.work, name + ".pd")
    h.write_patch(top, path)
    return h.run_pd(path, [args.external_dir])


def message_patch(creation, messages):
    def build(top):
        box = top.obj("bounce~ " + creation)
        load = top.obj("loadbang")
        steps = [top.msg(m) for m in messages] + [top.msg("; pd quit")]
        trig = top.obj("t " + " ".join("b" for _ in steps))
        top.connect(load, 0, trig, 0)
        for i, step in enumerate(steps):
            top.connect(trig, len(steps) - 1 - i, step, 0)
            if i < len(messages):
                top.connect(step, 0, box, 0)
    return build


# (creation arguments, messages to the left inlet, the console lines they must give)
MESSAGE_CASES = [
    ("2", ["bang"], ["7500.000000", "bang does nowt"]),
    ("2", ["fmax 1000", "bang"], ["500.000000", "bang does nowt"]),
    ("2", ["fmax 15000", "fmax 15000.5", "fmax 0", "fmax -3", "fmax", "bang"],
     ["7500.000000", "bang does nowt"]),
    ("2", ["fmax 0.001", "fmax foo", "bang"], ["0.000500", "bang does nowt"]),
    ("2", ["fm 0 1 0.5"], ["error: ERROR - invalid cross mod argument"]),
    ("2", ["fm 1 3 0.5", "fm 3 1 0"],
     ["error: ERROR - invalid cross mod argument"] * 2),
    ("2", ["fm 1 2", "fm 1 2 0.5 1", "fm", "fm 1 2 0.5", "fm 2.9 1 foo", "fmoff 3",
           "dc 1 1 1 1", "dc", "shape", "shape 9 1", "shape 1", "shape foo 2"], []),
    ("3", ["fm foo 1 1"], ["error: ERROR - invalid cross mod argument"]),
]


def own_lines(console):
    return [line for line in console if not line.startswith(("watchdog", "priority"))]


def check_messages(args):
    """Message handling that shows in the console: bang, the fmax range, fm's argument checks,
    and messages with missing, extra or symbol arguments, which must post nothing."""
    failures = 0
    for i, (creation, messages, expected) in enumerate(MESSAGE_CASES):
        console = own_lines(console_of(args, f"messages_{i}", message_patch(creation, messages)))
        if console != expected:
            failures += 1
            print(f"FAIL [bounce~ {creation}] {messages}: console {console}, expected {expected}")
        else:
            print(f"ok   [bounce~ {creation}] {messages}")
    return 1 if failures else 0


# (creation arguments, voice count they give)
CREATION_CASES = [
    ("", 1), ("3", 3), ("10", 10), ("11", 10), ("1e9", 10), ("0", 1), ("-4", 1), ("2.99", 2),
    ("foo", 1), ("4 -1 1 0", 4), ("2 0.5 -0.5 1", 2), ("5 a b c d e", 5), ("-1e30", 1),
]


def check_creation(args):
    """Creation arguments give 2n+2 signal inlets and n signal outlets, n clamped to 1..10:
    every one accepts a connection, and one more inlet or outlet does not exist."""
    failures = 0
    for i, (creation, n) in enumerate(CREATION_CASES):
        def build(top, creation=creation, n=n):
            box = top.obj("bounce~ " + creation)
            src = top.obj("sig~ 0.5")
            sink = top.obj("*~ 0")
            for k in range(2 * n + 2):
                top.connect(src, 0, box, k)
            for v in range(n):
                top.connect(box, v, sink, 0)
            top.connect(src, 0, box, 2 * n + 2)
            top.connect(box, n, sink, 0)
            load = top.obj("loadbang")
            bye = top.msg("; pd dsp 1; pd quit")
            top.connect(load, 0, bye, 0)
        console = console_of(args, f"creation_{i}", build)
        failed = [line for line in console if "connection failed" in line]
        others = h.faults(console, allowed=("connection failed",))
        # Exactly the two connections past the last inlet and outlet fail.
        ok = (len(failed) == 2 and not others
              and f"1 0 0 {2 * n + 2} (sig~->bounce~)" in failed[0]
              and f"0 {n} 2 0 (bounce~->*~)" in failed[1])
        if ok:
            print(f"ok   [bounce~ {creation}]: {2 * n + 2} inlets, {n} outlets")
        else:
            failures += 1
            print(f"FAIL [bounce~ {creation}]: expected {2 * n + 2} inlets and {n} outlets; "
                  f"console: {console}")
    return 1 if failures else 0


def check_floats(args):
    """What floats and signals do in Pd where the hosts differ: a float sent to an inlet that
    carries a signal is discarded, so that it changes nothing after the signal goes away either
    (the Max host keeps one sent to a symmetry inlet, and bounce-render shows that); a constant
    signal is taken as a float in the first block after a DSP start."""
    def inputs(f, r):
        return channels(sine(f, r, 2, 0.5, 0.3), np.full(f, -300.0))

    base = """
new 2 -1 1 0
frames 8192
connect 4 0
@0 2 float 300
@0 3 float 450
{float}
@4096 disconnect 4
@4096 dsp
"""
    work = os.path.join(args.work, "floats")
    os.makedirs(work, exist_ok=True)
    results = {}
    for variant, line in [("without", ""), ("with", "@2048 4 float 0.05")]:
        score = h.Score(base.format(float=line), f"connected_float_{variant}")
        out, console = h.render_in_pd(score, work, args.external_dir, inputs(score.frames,
                                                                            score.rate))
        h.check_console(console)
        out.check_finite()
        results[variant] = (score, out)
    if not results["with"][1].same_as(results["without"][1]):
        raise h.Failure("a float on a connected symmetry inlet changed the output in Pd")
    print("ok   a float on a connected inlet changes nothing, before or after a disconnect")
    if os.path.exists(args.renderer or ""):
        ref = {v: h.render_in_renderer(s, work, args.renderer, inputs(s.frames, s.rate))
               for v, (s, _) in results.items()}
        if np.array_equal(ref["with"], ref["without"]):
            raise h.Failure("bounce-render no longer uses the float after the disconnect: "
                            "docs/pd.md needs an update")
        print("ok   bounce-render keeps that float and uses it after the disconnect")

    # A constant signal right after DSP starts: its first block runs as a float would.
    score = h.Score("""
new 1 -1 1 0
frames 2048
connect 2 1
""", "constant_signal")
    out, console = h.render_in_pd(score, work, args.external_dir,
                                  inputs(score.frames, score.rate))
    h.check_console(console)
    out.check_finite()
    as_float = h.Score("""
new 1 -1 1 0
frames 2048
@0 2 float -300
""", "constant_as_float")
    first, console = h.render_in_pd(as_float, work, args.external_dir)
    h.check_console(console)
    first.check_finite()
    if not (np.array_equal(out.values[:64].view(np.uint32), first.values[:64].view(np.uint32))
            and np.array_equal(out.classes[:64], first.classes[:64])):
        raise h.Failure("the first block of a constant signal is not played as a float")
    if np.array_equal(out.values[64:128].view(np.uint32), first.values[64:128].view(np.uint32)):
        raise h.Failure("the second block of a constant signal is still played as a float")
    print("ok   a constant signal plays as a float for the first block after a DSP start only")
    return 0


# ---------------------------------------------------------------------------- deken package

MAKE_DEKEN = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "tools", "make_deken.py")
EXTERNAL = "bounce~.l_amd64"
DEKEN_ENTRIES = ["bounce~/", "bounce~/LICENSE.txt", "bounce~/README.txt",
                 "bounce~/bounce~-help.pd", "bounce~/" + EXTERNAL]


def make_deken(build_dir, out):
    done = subprocess.run(["/usr/bin/python3", MAKE_DEKEN, "--build", build_dir, "--out", out],
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def elf_sections(path):
    done = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True, check=True)
    return set(re.findall(r"\]\s+(\.\S+)", done.stdout))


def check_deken_layout(args, out):
    """The package from tools/make_deken.py: its name, its entries, its checksum and objects
    file, an external that is the build's without debug info; the same bytes when made again;
    a help whose version is not the build's refused."""
    code, text = make_deken(args.build_dir, out)
    if code != 0:
        raise h.Failure(f"make_deken.py exited with {code}: {text}")
    files = sorted(os.listdir(out))
    stem = f"bounce~[v{args.version}](Linux-amd64-32)"
    expected = sorted([stem + ".dek", stem + ".dek.sha256", stem + ".dek.txt",
                       EXTERNAL + ".debug"])
    if files != expected:
        raise h.Failure(f"make_deken.py wrote {files}, expected {expected}")
    dek = os.path.join(out, stem + ".dek")
    with open(dek, "rb") as f:
        data = f.read()
    with open(dek + ".sha256") as f:
        if f.read() != hashlib.sha256(data).hexdigest():
            raise h.Failure(f"{dek}.sha256 is not the package's SHA-256")
    with open(dek + ".txt") as f:
        objects = f.read().split("\n")
    if len(objects) != 2 or not objects[0].startswith("bounce~\t") or objects[1]:
        raise h.Failure(f"the objects file is not one line 'bounce~<TAB>description': {objects}")
    with zipfile.ZipFile(dek) as z:
        names = z.namelist()
        if names != DEKEN_ENTRIES:
            raise h.Failure(f"the package holds {names}, expected {DEKEN_ENTRIES}")
        mode = z.getinfo("bounce~/" + EXTERNAL).external_attr >> 16
        if mode & 0o777 != 0o755:
            raise h.Failure(f"the external is packed with mode {oct(mode)}")
        unpacked = os.path.join(args.work, "unpacked")
        shutil.rmtree(unpacked, ignore_errors=True)
        z.extractall(unpacked)
    folder = os.path.join(unpacked, "bounce~")
    with open(os.path.join(args.external_dir, HELP), "rb") as a, \
         open(os.path.join(folder, HELP), "rb") as b:
        if a.read() != b.read():
            raise h.Failure("the packaged help patch is not the build's")
    inside = os.path.join(folder, EXTERNAL)
    built = os.path.join(args.external_dir, "bounce~.pd_linux")
    if ".debug_info" not in elf_sections(built) or ".debug_info" in elf_sections(inside):
        raise h.Failure("the packaged external keeps its debug info, or the build had none")
    dynamic = subprocess.run(["nm", "-D", "--defined-only", inside], capture_output=True,
                             text=True, check=True).stdout.split()
    if dynamic[-2:] != ["T", "bounce_tilde_setup"] or len(dynamic) != 3:
        raise h.Failure(f"the packaged external exports {dynamic}")
    print(f"ok   {stem}.dek: {', '.join(names)}; checksum, objects file; external "
          f"{os.path.getsize(inside)} bytes, built {os.path.getsize(built)} with debug info")

    again = os.path.join(args.work, "again")
    shutil.rmtree(again, ignore_errors=True)
    code, text = make_deken(args.build_dir, again)
    with open(os.path.join(again, stem + ".dek"), "rb") as f:
        if code != 0 or f.read() != data:
            raise h.Failure("the package made again from the same build differs")
    print("ok   the package made again from the same build is the same bytes")

    # A build whose version the help's META does not carry is refused, with no package.
    fake = os.path.join(args.work, "fake_build")
    shutil.rmtree(fake, ignore_errors=True)
    os.makedirs(os.path.join(fake, "pd"))
    for name in ("bounce~.pd_linux", HELP):
        shutil.copy(os.path.join(args.external_dir, name), os.path.join(fake, "pd"))
    with open(os.path.join(fake, "CMakeCache.txt"), "w") as f:
        f.write("CMAKE_PROJECT_VERSION:STATIC=9.9.9\n")
    code, text = make_deken(fake, os.path.join(fake, "deken"))
    left = [n for n in os.listdir(os.path.join(fake, "deken")) if n.endswith(".dek")] \
        if os.path.isdir(os.path.join(fake, "deken")) else []
    if code != 2 or "VERSION" not in text or left:
        raise h.Failure(f"a help patch of another version is not refused: {code} {text} {left}")
    print("ok   a build of another version than the help's META is refused")
    return folder


def check_deken(args):
    """The deken package's layout, then the package unpacked as deken installs it: Pd finds
    bounce~ in the folder bounce~/ under a path entry, loads the packaged file, and it renders
    as bounce-render does."""
    if not args.build_dir or not args.version:
        raise h.Failure("deken needs --build-dir and --version")
    folder = check_deken_layout(args, os.path.join(args.work, "deken"))
    if not h.find_pd():
        print("SKIP: pd is not installed (Debian: puredata-core): the package was not loaded")
        return h.SKIP
    extdir = os.path.dirname(folder)
    patch = os.path.join(args.work, "load_packaged.pd")
    top = h.Canvas()
    top.obj("bounce~ 2")
    load = top.obj("loadbang")
    bye = top.msg("; pd quit")
    top.connect(load, 0, bye, 0)
    h.write_patch(top, patch)
    console = h.run_pd(patch, [extdir], flags=["-verbose"])
    loaded = os.path.join(folder, EXTERNAL)
    if not any(f"tried {loaded} and succeeded" in line for line in console):
        raise h.Failure(f"Pd did not load {loaded}:\n  " + "\n  ".join(console))
    h.check_console([line for line in console if not line.startswith("tried ")])
    print(f"ok   Pd finds bounce~ in {os.path.basename(extdir)}/bounce~/ and loads {EXTERNAL}")
    if os.path.exists(args.renderer or ""):
        args.external_dir = folder
        for case in CASES[:2]:
            compare_case(case, args)
        print(f"ok   the packaged external renders {CASES[0]['name']} and {CASES[1]['name']} "
              "as bounce-render does")
    return 0


CHECKS = {"render": check_render, "help": check_help, "creation": check_creation,
          "messages": check_messages, "floats": check_floats, "deken": check_deken}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("check", choices=sorted(CHECKS))
    p.add_argument("--external-dir", required=True)
    p.add_argument("--renderer")
    p.add_argument("--work")
    p.add_argument("--case")
    p.add_argument("--build-dir", help="the CMake build directory (deken)")
    p.add_argument("--version", help="the project's version, which the help must carry")
    p.add_argument("--pd", help="the Pd program to run (default: pd on the PATH); NONE: a "
                   "cross build that has no Pd of its architecture")
    args = p.parse_args()
    if args.pd == "NONE":
        print("SKIP: no Pd of the build's architecture was given (BOUNCE_PD_ROOT)")
        return h.SKIP
    if args.pd:
        h.PD_PROGRAM = args.pd
    if not h.find_pd() and args.check != "deken":
        print("SKIP: pd is not installed (Debian: puredata-core)")
        return h.SKIP
    if args.external_dir == "NONE":
        print("SKIP: bounce~ was not built: m_pd.h is missing (Debian: puredata-dev)")
        return h.SKIP
    if not os.path.exists(os.path.join(args.external_dir, "bounce~.pd_linux")):
        print(f"FAIL: no bounce~.pd_linux in {args.external_dir}")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        args.work = args.work or tmp
        os.makedirs(args.work, exist_ok=True)
        try:
            return CHECKS[args.check](args)
        except h.Failure as e:
            print(f"FAIL: {e}")
            return 1


if __name__ == "__main__":
    sys.exit(main())
