#!/usr/bin/env python3
"""Instructions per voice-frame of bench/instruction_count.cpp under qemu-user, where no counting
plugin and no valgrind is at hand (a foreign build: aarch64 on x86-64).

qemu logs each translation block as it translates it ("-d in_asm": its guest instructions) and
each time it runs one ("-d exec", with "nochain" so that no block jumps straight into the next
unlogged). The instructions of a block times its runs, summed, is the count of executed guest
instructions. Two runs, of FEW and of MANY blocks, cancel the start-up and the set-up:

    (count(MANY) - count(FEW)) / ((MANY - FEW) * frames per block * voices)

  qemu_count.py [--emulator CMD] [--few N] [--many N] PROGRAM VOICES MODE MATRIX HZ_SIGNALS [LOOP]
      PROGRAM is an instruction_count build; CMD the emulator with its options, split on spaces
      (default: qemu-aarch64 -L /usr/aarch64-linux-gnu).
  qemu_count.py --check PROGRAM
      the method against valgrind on this machine: PROGRAM a native x86-64 instruction_count,
      counted under qemu-x86_64 and by cachegrind, for a few patches, side by side.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# "0x0000005500001234:  d503201f  nop" (aarch64) or "0x40029c2ba0:  48 89 e7  movq ..." (x86).
INSN = re.compile(rb"^0x[0-9a-f]+:\s")
# The disassembler puts the bytes of a long x86 instruction beyond the eighth on a line of their
# own, with an address but no mnemonic: "0x4000128e2e:  00 00 00".
MORE_BYTES = re.compile(rb"^0x[0-9a-f]+:(?:\s+[0-9a-f]{2})+\s*$")
# "Trace 0: 0x7f67e9400100 [0000000000000000/00000040029c2ba0/1040c0b3/00000200] symbol": the
# host address of the translated block identifies it (a guest address may be translated twice,
# under other flags).
TRACE = re.compile(rb"^Trace \d+: (0x[0-9a-f]+) \[")


def frames_per_block():
    with open(os.path.join(ROOT, "bench", "bench_patch.h")) as f:
        m = re.search(r"constexpr long kBenchBlock = (\d+);", f.read())
    if not m:
        sys.exit("qemu_count.py: kBenchBlock not found in bench/bench_patch.h")
    return int(m.group(1))


def qemu_count(emulator, program, args):
    """Guest instructions executed by one run, from qemu's log on its standard error."""
    command = emulator + ["-d", "in_asm,exec,nochain", program] + args
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    size = {}  # host address of a block -> its guest instructions
    pending = None  # the instructions of the block translated last, not yet run
    in_block = False
    total = 0
    for line in proc.stderr:
        if line.startswith(b"IN:"):
            in_block, pending = True, 0
        elif in_block and INSN.match(line):
            pending += 0 if MORE_BYTES.match(line) else 1
        else:
            in_block = False
            m = TRACE.match(line)
            if m:
                host = m.group(1)
                # A block runs first right after its translation; a host address is reused only
                # after qemu flushes its code buffer, and then translated anew.
                if pending is not None:
                    size[host] = pending
                    pending = None
                total += size.get(host, 0)
    if proc.wait() != 0:
        sys.exit(f"qemu_count.py: {' '.join(command)} failed ({proc.returncode})")
    return total


def cachegrind_count(program, args):
    out = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                          "--cachegrind-out-file=/dev/null", program] + args,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True).stderr
    m = re.search(rb"I\s+refs:\s+([\d,]+)", out)
    if not m:
        sys.exit("qemu_count.py: no count in valgrind's output")
    return int(m.group(1).replace(b",", b""))


def per_voice_frame(count, program, patch, few, many):
    voices = int(patch[0])
    a = count(program, patch[:4] + [str(few)] + patch[4:])
    b = count(program, patch[:4] + [str(many)] + patch[4:])
    return (b - a) / ((many - few) * frames_per_block() * voices)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--emulator", default="qemu-aarch64 -L /usr/aarch64-linux-gnu")
    p.add_argument("--few", type=int, default=20)
    p.add_argument("--many", type=int, default=220)
    p.add_argument("--check", action="store_true")
    p.add_argument("program")
    p.add_argument("patch", nargs="*")
    o = p.parse_args()
    if not o.many > o.few >= 0:
        sys.exit("qemu_count.py: --many must be more than --few, and --few at least 0")
    if o.check:
        # "-cpu max" has AVX2 (and no AVX-512, as under valgrind): the block render takes the
        # 256-bit kernel under both.
        qemu = lambda prog, args: qemu_count(["qemu-x86_64", "-cpu", "max"], prog, args)
        print("| patch (voices mode matrix hz_signals [loop]) | qemu-x86_64 log | cachegrind |")
        print("|---|---|---|")
        for patch in (["10", "floor", "0", "0"], ["10", "0", "0", "0", "plain"],
                      ["10", "1", "0", "0", "sse2"], ["10", "0", "0", "0"], ["10", "1", "0", "0"],
                      ["3", "1", "1", "1"]):
            q = per_voice_frame(qemu, o.program, patch, o.few, o.many)
            c = per_voice_frame(cachegrind_count, o.program, patch, o.few, o.many)
            print(f"| {' '.join(patch)} | {q:.2f} | {c:.2f} |")
        return
    if len(o.patch) not in (4, 5):
        sys.exit("qemu_count.py: give VOICES MODE MATRIX HZ_SIGNALS [LOOP] (see --help)")
    emulated = lambda prog, args: qemu_count(o.emulator.split(), prog, args)
    print(f"{per_voice_frame(emulated, o.program, o.patch, o.few, o.many):.2f}")


if __name__ == "__main__":
    main()
