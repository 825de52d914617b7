#!/usr/bin/env python3
"""Checks the Max package: its patchers, its docs' shared wordings, and the assembled package.

  package_check.py patchers SOURCE_DIR
      The help patcher and the example patchers of SOURCE_DIR/package: valid JSON; every cord's
      ends exist and its outlet and inlet are within the boxes' counts (tovi.bounce~ from its
      voice count: 2n+2 inlets, n outlets; other objects from a table of their counts, which
      the box's own numbers must match); every way to the loudspeaker goes through a fixed gain
      and a volume of at most 1, so that nothing reaches it above 0.1; the help's tabs and its
      see-also. The shared wordings of README.md, the refpage and the help.
  package_check.py package PACKAGE_DIR --version V --debug-dir DIR --built FILE...
      The assembled package: the manifest's keys, its version and the files it names; the
      externals stripped, each with a link to its debug file in DIR, and otherwise section for
      section the built externals FILE...; the licence, the icon and the patchers (checked as
      above).

Only the standard library: the Python first on PATH may have nothing else. Exit 0 when all hold.
"""
import argparse
import json
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

HELP = "help/tovi.bounce~.maxhelp"
REFPAGE = "docs/refpages/tovi.bounce~.maxref.xml"
EXAMPLES = ["chain.maxpat", "mode0_against_mode1.maxpat", "symmetry_modulation.maxpat",
            "cross_modulation.maxpat"]
TABS = ["basic", "signals", "mode 1", "messages", "?"]
# The loudest a patch may send to the loudspeaker at full volume: -20 dBFS.
MAX_OUTPUT_PEAK = 0.1

# Inlet and outlet counts of the Max objects the patchers use, by maxclass, and by the object
# name for "newobj" boxes (a function of the box's arguments where the count depends on them).
UI_COUNTS = {"comment": (1, 0), "message": (2, 1), "flonum": (1, 2), "number": (1, 2),
             "toggle": (1, 1), "ezdac~": (2, 0), "scope~": (2, 0), "umenu": (1, 3)}
OBJECT_COUNTS = {
    "*~": lambda args: (2, 1),
    "+~": lambda args: (2, 1),
    "cycle~": lambda args: (2, 1),
    "line~": lambda args: (2, 2),
    "loadmess": lambda args: (1, 1),
    "prepend": lambda args: (1, 1),
    "pcontrol": lambda args: (1, 1),
    "unpack": lambda args: (1, len(args) if args else 2),
    "selector~": lambda args: (int(args[0]) + 1 if args else 2, 1),
}
# Canonical wordings every doc of the project uses.
FMAX_WORDING = ("the bounce-frequency ceiling: no ball bounces faster than hz Hz, whatever its "
                "range (0.001 to 15000; default 15000; other values are ignored)")
FREQ_WORDING = ("A voice's frequency f makes its ball bounce at 2 f / width Hz, width being the "
                "range it travels: f Hz on a range of width 2 (the default -1 .. 1). On 0 .. 1, "
                "440 bounces at 880 Hz; on -10 .. 10, 5000 bounces at 500 Hz.")
CHAIN_WORDING = ("Chained voices push each other, so they lock to a shared rhythm rather than "
                 "sounding as a chord")

failures = []


def fail(where, message):
    failures.append(f"{where}: {message}")


def words(box):
    return str(box.get("text", "")).split()


def number(token):
    try:
        return float(token)
    except ValueError:
        return None


def voice_count(box):
    """The voice count of a tovi.bounce~ box, as the object reads and clamps its argument."""
    args = words(box)[1:]
    n = int(number(args[0])) if args and number(args[0]) is not None else 1
    return min(10, max(1, n))


def is_bounce(box):
    return box.get("maxclass") == "newobj" and words(box)[:1] == ["tovi.bounce~"]


def expected_counts(box, where):
    """(inlets, outlets) of a box, or None (with a failure) for an object not in the table."""
    maxclass = box.get("maxclass")
    if maxclass != "newobj":
        if maxclass not in UI_COUNTS:
            fail(where, f"{box.get('id')}: unknown maxclass {maxclass!r}")
            return None
        return UI_COUNTS[maxclass]
    name, *args = words(box) or [""]
    if name == "tovi.bounce~":
        n = voice_count(box)
        return 2 * n + 2, n
    if name == "p":
        inner = box.get("patcher", {}).get("boxes", [])
        kinds = [b["box"].get("maxclass") for b in inner]
        return kinds.count("inlet"), kinds.count("outlet")
    if name not in OBJECT_COUNTS:
        fail(where, f"{box.get('id')}: object {name!r} is not in the table of known objects")
        return None
    return OBJECT_COUNTS[name](args)


class Patch:
    """One patcher's boxes and cords, with the counts of every box checked."""

    def __init__(self, patcher, where):
        self.where = where
        self.boxes, self.counts = {}, {}
        for entry in patcher.get("boxes", []):
            box = entry.get("box", {})
            box_id = box.get("id")
            if box_id in self.boxes:
                fail(where, f"box id {box_id} appears twice")
            self.boxes[box_id] = box
            counts = expected_counts(box, where)
            if counts is None:
                continue
            declared = (box.get("numinlets"), box.get("numoutlets"))
            if declared != counts:
                fail(where, f"{box_id} ({box.get('text', box.get('maxclass'))}): declares "
                            f"{declared[0]} inlets and {declared[1]} outlets, has {counts[0]} "
                            f"and {counts[1]}")
            self.counts[box_id] = counts
        self.cords = []
        for entry in patcher.get("lines", []):
            line = entry.get("patchline", {})
            try:
                (src, outlet), (dst, inlet) = line["source"], line["destination"]
            except (KeyError, TypeError, ValueError):
                fail(where, f"a malformed cord: {line}")
                continue
            ok = True
            for end, box_id, index, side in ((0, src, outlet, 1), (1, dst, inlet, 0)):
                if box_id not in self.boxes:
                    fail(where, f"a cord {src}:{outlet} -> {dst}:{inlet} names no box {box_id}")
                    ok = False
                elif box_id in self.counts and not (
                        isinstance(index, int) and 0 <= index < self.counts[box_id][side]):
                    kind = "outlet" if side else "inlet"
                    fail(where, f"a cord {src}:{outlet} -> {dst}:{inlet}: "
                                f"{self.describe(box_id)} has no {kind} {index} (it has "
                                f"{self.counts[box_id][side]})")
                    ok = False
            if ok:
                self.cords.append((src, outlet, dst, inlet))

    def describe(self, box_id):
        box = self.boxes[box_id]
        return f"{box_id} ({box.get('text', box.get('maxclass'))})"

    def into(self, box_id, inlet):
        return [(s, o) for s, o, d, i in self.cords if d == box_id and i == inlet]

    def sends_dc_on(self, box_id):
        """Whether a message box that switches a DC blocker on is wired to this box."""
        for s, _, d, _ in self.cords:
            text = words(self.boxes[s])
            if d == box_id and self.boxes[s].get("maxclass") == "message" and \
                    text[:1] == ["dc"] and any(number(t) for t in text[1:]):
                return True
        return False

    def value_bound(self, box_id, seen):
        """The largest magnitude of the numbers or signal a box can send (inf if unknown)."""
        box = self.boxes[box_id]
        text = words(box)
        maxclass = box.get("maxclass")
        if maxclass == "flonum":
            if "minimum" in box and "maximum" in box:
                return max(abs(box["minimum"]), abs(box["maximum"]))
            return float("inf")
        if maxclass in ("message", "newobj") and text and \
                (maxclass == "message" or text[0] == "loadmess"):
            values = text if maxclass == "message" else text[1:]
            if values and number(values[0]) is None:
                return 0.0  # a message with a selector sets no value
            return max((abs(number(v)) for v in values if number(v) is not None), default=0.0)
        if maxclass == "newobj" and text[0] == "prepend" and len(text) > 1 and \
                number(text[1]) is None:
            return 0.0  # it puts a selector in front
        return self.peak(box_id, seen)

    def inlet_bound(self, box_id, inlet, seen):
        """What reaches an inlet: signals add up there (floats replace each other, so the sum
        bounds them too)."""
        return sum(self.value_bound(s, seen) for s, _ in self.into(box_id, inlet))

    def peak(self, box_id, seen=frozenset()):
        """A bound on the magnitude of the signal a box puts out, from what reaches its inlets."""
        if box_id in seen:
            return float("inf")  # a feedback loop: no bound
        seen = seen | {box_id}
        box = self.boxes[box_id]
        name, *args = words(box) or [""]
        if name == "tovi.bounce~":
            # Each ball stays within the outer bounds; a DC blocker's output is at most twice
            # the largest magnitude of its input (its impulse response sums to 2 in magnitude).
            bounds = []
            for inlet, default in ((0, -1.0), (1, 1.0)):
                arg = number(args[inlet + 1]) if len(args) > inlet + 1 else None
                bounds.append(abs(arg if arg is not None else default))
                if self.into(box_id, inlet):
                    bounds.append(max(self.value_bound(s, seen)
                                      for s, _ in self.into(box_id, inlet)))
            return max(bounds) * (2.0 if self.sends_dc_on(box_id) else 1.0)
        if name == "cycle~":
            return 1.0
        if name == "*~":
            gain = self.into(box_id, 1)
            factor = abs(number(args[0])) if args and number(args[0]) is not None else 0.0
            if gain:
                factor = self.volume_bound(box_id)
            return self.inlet_bound(box_id, 0, seen) * factor
        if name == "+~":
            offset = abs(number(args[0])) if args and number(args[0]) is not None else 0.0
            if self.into(box_id, 1):
                offset = self.inlet_bound(box_id, 1, seen)
            return self.inlet_bound(box_id, 0, seen) + offset
        if name == "selector~":
            # One signal input at a time reaches the outlet.
            return max(self.inlet_bound(box_id, i, seen)
                       for i in range(1, self.counts[box_id][0]))
        if name == "line~":
            return max((self.value_bound(s, seen) for s, _ in self.into(box_id, 0)), default=0.0)
        return float("inf")

    def volume_bound(self, box_id):
        """The gain a *~ takes from its right inlet: a volume is a line~ ramping to the values
        of a number box limited to 0 .. 1, through a "$1 ms" message."""
        largest = 0.0
        for ramp, _ in self.into(box_id, 1):
            if words(self.boxes[ramp])[:1] != ["line~"]:
                return float("inf")
            for message, _ in self.into(ramp, 0):
                msg = self.boxes[message]
                if msg.get("maxclass") != "message" or words(msg)[:1] != ["$1"]:
                    return float("inf")
                for volume, _ in self.into(message, 0):
                    vol = self.boxes[volume]
                    if vol.get("maxclass") != "flonum" or vol.get("minimum", -1) < 0:
                        return float("inf")
                    largest = max(largest, abs(vol.get("maximum", float("inf"))))
        return largest


def subpatchers(patcher, where):
    """Every patcher inside this one (itself first), with where it is."""
    yield patcher, where
    for entry in patcher.get("boxes", []):
        box = entry.get("box", {})
        if isinstance(box.get("patcher"), dict):
            yield from subpatchers(box["patcher"], f"{where} > {box.get('text', '')}")


def check_patcher_file(path, name):
    """Returns the top patcher, after checking it and every subpatcher in it."""
    try:
        top = json.loads(path.read_text(encoding="utf-8"))["patcher"]
    except (OSError, ValueError, KeyError, TypeError) as e:
        fail(name, f"not a Max patcher: {e}")
        return None
    for patcher, where in subpatchers(top, name):
        patch = Patch(patcher, where)
        dacs = [b for b in patch.boxes if patch.boxes[b].get("maxclass") == "ezdac~"
                or words(patch.boxes[b])[:1] == ["dac~"]]
        if any(is_bounce(b) for b in patch.boxes.values()) and not dacs:
            fail(where, "has tovi.bounce~ but no ezdac~ to hear it")
        for dac in dacs:
            for inlet in range(patch.counts.get(dac, (0, 0))[0]):
                level = patch.inlet_bound(dac, inlet, frozenset())
                if level > MAX_OUTPUT_PEAK + 1e-12:
                    fail(where, f"{patch.describe(dac)} inlet {inlet} may get {level:g}, above "
                                f"{MAX_OUTPUT_PEAK}: a gain stage is missing or too loud")
        for box in patch.boxes.values():
            text = str(box.get("text", ""))
            if "chord" in text.lower().replace(CHAIN_WORDING.lower(), ""):
                fail(where, f"calls something a chord: {text!r}")
    return top


def check_help(top, refpage_path):
    tabs = {}
    for entry in top.get("boxes", []):
        box = entry["box"]
        if words(box)[:1] == ["p"] and isinstance(box.get("patcher"), dict):
            tabs[" ".join(words(box)[1:])] = box["patcher"]
    if list(tabs) != TABS:
        fail(HELP, f"tabs {list(tabs)}, expected {TABS}")
    for name, patcher in tabs.items():
        if patcher.get("showontab") != 1:
            fail(HELP, f"p {name} is not shown on a tab (showontab)")

    def instances(name):
        return [b["box"] for b in tabs.get(name, {}).get("boxes", []) if is_bounce(b["box"])]
    if not any(len(words(b)) > 4 and number(words(b)[4]) == 1 for b in instances("mode 1")):
        fail(HELP, "the mode 1 tab makes no instance in mode 1")
    signals = Patch(tabs.get("signals", {}), f"{HELP} > p signals")
    fed = [(s, i) for s, _, d, i in signals.cords if is_bounce(signals.boxes[d])
           and signals.boxes[s].get("maxclass") == "newobj"
           and (words(signals.boxes[s]) or [""])[0].endswith("~")]
    if not fed:
        fail(HELP, "the signals tab feeds no signal into an inlet of tovi.bounce~")

    # The see-also: a menu of the refpage's seealso names, into "prepend help" and pcontrol.
    try:
        seealso = [e.get("name") for e in ET.parse(refpage_path).getroot().iter("seealso")]
    except (OSError, ET.ParseError) as e:
        fail(REFPAGE, f"cannot be read: {e}")
        seealso = []
    if not seealso:
        fail(REFPAGE, "has no seealsolist")
    menus = 0
    for patcher, where in subpatchers(top, HELP):
        patch = Patch(patcher, where)
        for s, _, d, _ in patch.cords:
            if patch.boxes[s].get("maxclass") == "umenu" and words(patch.boxes[d]) == \
                    ["prepend", "help"] and any(words(patch.boxes[dd]) == ["pcontrol"]
                                                for ss, _, dd, _ in patch.cords if ss == d):
                menus += 1
                items = [i for i in patch.boxes[s].get("items", []) if i != ","]
                if items != seealso:
                    fail(where, f"see-also {items} differs from the refpage's {seealso}")
    if menus == 0:
        fail(HELP, "has no see-also menu")


def check_wordings(root):
    """The shared wordings of fmax, of a frequency and of chains in every Max doc."""
    texts = {"README.md": (root / "README.md").read_text(encoding="utf-8"),
             REFPAGE: (root / "package" / REFPAGE).read_text(encoding="utf-8"),
             HELP: (root / "package" / HELP).read_text(encoding="utf-8")}
    for name, text in texts.items():
        flat = " ".join(text.split())
        for wording in (FMAX_WORDING, FREQ_WORDING, CHAIN_WORDING):
            if wording not in flat:
                fail(name, f"lacks the shared wording {wording[:50]!r}...")


def check_patchers(root):
    package = root / "package"
    top = check_patcher_file(package / HELP, HELP)
    if top is not None:
        check_help(top, package / REFPAGE)
    for name in EXAMPLES:
        check_patcher_file(package / "examples" / name, f"examples/{name}")
    check_wordings(root)


# ---- The assembled package ----------------------------------------------------------------------

PE_MACHINES = {0x8664: "x64", 0x14C: "ia32"}


def pe_sections(path):
    """(machine, {section name: bytes}) of a PE file, long names read from its string table."""
    data = path.read_bytes()
    if data[:2] != b"MZ":
        raise ValueError("not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    machine, count, _, symtab, symbols, optional, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    strings = symtab + 18 * symbols
    sections = {}
    for k in range(count):
        header = pe + 24 + optional + 40 * k
        name = data[header:header + 8].rstrip(b"\0").decode("ascii", "replace")
        if name.startswith("/"):
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode("ascii", "replace")
        raw_size, raw_pointer = struct.unpack_from("<II", data, header + 16)
        sections[name] = data[raw_pointer:raw_pointer + raw_size]
    return machine, sections


def check_package(package, version, debug_dir, built):
    try:
        info = json.loads((package / "package-info.json").read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        fail("package-info.json", f"cannot be read: {e}")
        return
    where = "package-info.json"
    for key, kind in (("name", str), ("displayname", str), ("version", str), ("author", str),
                      ("description", str), ("website", str), ("tags", list),
                      ("max_version_min", str), ("os", dict), ("package_extra", dict)):
        if not isinstance(info.get(key), kind):
            fail(where, f"{key} is missing or not a {kind.__name__}")
    if failures:
        return
    if info["name"] != "tovi" or package.name != "tovi":
        fail(where, f"names the package {info['name']!r}, in a folder {package.name!r}")
    if info["version"] != version:
        fail(where, f"version {info['version']!r}, the project's is {version!r}")
    if set(info["os"]) != {"windows"}:
        fail(where, f"promises {sorted(info['os'])}; only Windows externals are built")
    platforms = info["os"].get("windows", {}).get("platform", [])
    minimum = [int(p) for p in re.findall(r"\d+", info["max_version_min"])]
    # Max runs 32-bit on Windows up to Max 7 only: a package for Max 8 and later cannot offer ia32.
    if "ia32" in platforms and minimum[:1] >= [8]:
        fail(where, f"offers ia32 from Max {info['max_version_min']}, which is 64-bit only")
    externals = info["package_extra"].get("externals", {})
    offered = sorted(e.get("platform") for e in externals.values())
    if offered != sorted(platforms):
        fail(where, f"platforms {platforms}, externals for {offered}")
    present = sorted(p.name for p in (package / "externals").iterdir())
    if present != sorted(externals):
        fail(where, f"names the externals {sorted(externals)}; externals/ holds {present}")
    for name, entry in externals.items():
        if not entry.get("loaded_by"):
            fail(where, f"does not say which Max loads {name}")
        path = package / "externals" / name
        if not path.exists():
            continue
        try:
            machine, sections = pe_sections(path)
        except (OSError, ValueError, struct.error) as e:
            fail(name, str(e))
            continue
        if PE_MACHINES.get(machine) != entry.get("platform"):
            fail(name, f"is built for machine {machine:#x}, listed as {entry.get('platform')}")
        debug = [s for s in sections if s.startswith(".debug")]
        if debug:
            fail(name, f"is not stripped: {debug}")
        original = [b for b in built if b.name == name]
        if not original:
            fail(name, "no built external of that name given to compare with")
        else:
            kept = {k: v for k, v in pe_sections(original[0])[1].items()
                    if not k.startswith(".debug")}
            changed = [k for k in kept if sections.get(k) != kept[k]]
            if changed or set(sections) - set(kept) != {".gnu_debuglink"}:
                fail(name, f"differs from {original[0]} in more than its debug info: "
                           f"{changed or sorted(set(sections) ^ set(kept))}")
        link = sections.get(".gnu_debuglink", b"")
        linked = link[:link.index(b"\0")].decode() if b"\0" in link else ""
        debug_file = debug_dir / f"{name}.debug"
        if linked != debug_file.name:
            fail(name, f"links the debug file {linked!r}, expected {debug_file.name!r}")
        elif not debug_file.exists():
            fail(name, f"its debug file {debug_file} is missing")
        else:
            # The link ends with the CRC-32 of the debug file, 4-byte aligned after the name.
            crc = struct.unpack_from("<I", link, (len(linked) + 4) & ~3)[0]
            if crc != zlib.crc32(debug_file.read_bytes()):
                fail(name, f"its link's checksum does not match {debug_file}")
            if ".debug_info" not in pe_sections(debug_file)[1]:
                fail(str(debug_file), "holds no debug info")

    licence = (package / "LICENSE").read_text(encoding="utf-8") if \
        (package / "LICENSE").exists() else ""
    if "MIT License" not in licence or "the tovi.bounce~ project" not in licence:
        fail("LICENSE", "missing, or not the project's MIT licence")
    icon = (package / "icon.png").read_bytes() if (package / "icon.png").exists() else b""
    if icon[:8] != b"\x89PNG\r\n\x1a\n" or icon[12:16] != b"IHDR":
        fail("icon.png", "missing or not a PNG")
    else:
        width, height = struct.unpack_from(">II", icon, 16)
        if width != height or width < 64:
            fail("icon.png", f"{width} x {height}: expected a square of at least 64 pixels")
    for name in (HELP, REFPAGE, "init/tovi-objectmappings.txt", "README.md"):
        if not (package / name).is_file() or (package / name).stat().st_size == 0:
            fail(name, "missing from the package")
    examples = sorted(p.name for p in (package / "examples").iterdir())
    if examples != sorted(EXAMPLES):
        fail("examples/", f"holds {examples}, expected {sorted(EXAMPLES)}")
    top = check_patcher_file(package / HELP, HELP)
    if top is not None:
        check_help(top, package / REFPAGE)
    for name in EXAMPLES:
        check_patcher_file(package / "examples" / name, f"examples/{name}")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="what", required=True)
    patchers = sub.add_parser("patchers")
    patchers.add_argument("source", type=Path)
    package = sub.add_parser("package")
    package.add_argument("package", type=Path)
    package.add_argument("--version", required=True)
    package.add_argument("--debug-dir", type=Path, required=True)
    package.add_argument("--built", type=Path, nargs="+", required=True)
    args = parser.parse_args()
    if args.what == "patchers":
        check_patchers(args.source)
    else:
        check_package(args.package, args.version, args.debug_dir, args.built)
    for line in failures:
        print(line)
    print(f"package_check {args.what}: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
