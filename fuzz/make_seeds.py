#!/usr/bin/env python3
"""Writes the seed corpus of bounce_fuzz into fuzz/corpus/: a few small inputs in the fuzzer's
byte format (see the top of bounce_fuzz.cpp), each reaching one part of the object. Regression inputs that the
fuzzer once failed on live beside them (regress-*) and are kept as they are."""
import os
import struct
import sys

# The fuzzer's table of values by tag; '-0' and 'nan' are named, since they do not work as keys.
TABLE = {0.0: 0, '-0': 1, 1.0: 2, -1.0: 3, 0.5: 4, 0.4: 5, 2.0: 6, 100.0: 7, 440.0: 8,
         20000.0: 9, 44100.0: 10, 1e6: 11, 'nan': 12, 'inf': 13, '-inf': 14, 1e308: 15,
         -1e308: 16, 1e-310: 17, -1e-310: 18, 3e38: 25, 15000.0: 26, 40.0: 27}


def value(v):
    """A table value by its tag, or any other double as 0x80 plus its 8 raw bytes."""
    if v in TABLE:
        return bytes([TABLE[v]])
    return b'\x80' + struct.pack('<d', v)


def long_atom(i):
    return b'\x00' + struct.pack('<q', i)


def small(i):
    return b'\x01' + struct.pack('<b', i)


def sym():
    return b'\x02'


def flt(v):
    return b'\x03' + value(v)


def create(*atoms):
    return bytes([len(atoms)]) + b''.join(atoms)


def float_to(inlet, v):
    return b'\x00' + struct.pack('<b', inlet) + value(v)


SELECTORS = ['float', 'dc', 'fm', 'fmoff', 'shape', 'fmax', 'bang', 'list', 'int']


def message(sel, inlet, *atoms):
    return b'\x01' + bytes([SELECTORS.index(sel), inlet, len(atoms)]) + b''.join(atoms)


def connect(flags, vs):
    return b'\x02' + bytes(flags) + struct.pack('<H', vs - 1)


def rate(v):
    return b'\x03' + value(v)


def block(frames, inlets, how=0, samples=()):
    """A block; every inlet filled the same way (0 ordinary, 1 one value, 2 up to 8 values, 3 sine)."""
    out = b'\x04' + struct.pack('<H', frames)
    for _ in range(inlets):
        out += bytes([how])
        if how == 1 and frames:
            out += value(samples[0])
        elif how == 2:
            out += b''.join(value(s) for s in list(samples)[:min(8, frames)])
    return out


def recreate(fail_at, *atoms):
    arm = bytes([1, fail_at - 1]) if fail_at else b'\x00'
    return b'\x07' + arm + create(*atoms)


SEEDS = {
    'shaper-messages': b'\x00' + create(small(3), flt(-1.0), flt(1.0), small(0))
        + message('dc', 0, small(1), small(1), small(1)) + message('fm', 0, small(2), small(1), flt(0.5))
        + message('shape', 0, small(3), flt(-1.0)) + block(64, 8) + block(64, 8, 3) + block(17, 8),
    'ptr-signals': b'\x00' + create(small(4), flt(-0.5), flt(0.5), small(1))
        + connect([1] * 10, 64) + block(64, 10, 3) + block(64, 10, 2, [0.4, 0.5, 'nan', 1.0, 2.0, 100.0, 0.0, -1.0])
        + block(64, 10, 3) + block(64, 10, 3),
    'bad-bounds-then-back': b'\x00' + create(small(2), flt(-1.0), flt(1.0), small(1))
        + float_to(0, 'nan') + block(32, 6) + float_to(0, 1e308) + block(32, 6)
        + float_to(0, -1.0) + float_to(1, 1.0) + block(32, 6) + block(32, 6) + block(32, 6),
    'rates-and-sizes': b'\x01' + value(96000.0) + create(small(1))
        + block(64, 4) + rate(3e38) + block(64, 4) + rate(0.0) + block(64, 4)
        + connect([0, 1, 1, 0], 4096) + block(4096, 4, 3) + b'\x06' + rate(44100.0) + block(64, 4) + block(64, 4),
    'allocation-failure': b'\x00' + create(small(10)) + block(16, 22)
        + recreate(5, small(10), flt(0.0), flt(1.0)) + recreate(0, small(10), flt(0.0), flt(1.0), small(1))
        + block(16, 22) + recreate(30, long_atom(-(2 ** 63))) + block(16, 4),
    'messages-odd-arguments': b'\x00' + create(sym(), flt('nan'), flt('inf'), flt(-1e308))
        + message('fm', 0) + message('fm', 1, sym(), sym(), sym()) + message('shape', 2, flt('nan'), flt('nan'))
        + message('fmax', 0, flt(1e-310)) + message('dc', 0, long_atom(2 ** 62), sym()) + message('bang', 3)
        + message('list', 0, flt(1.0)) + float_to(0, -1.0) + float_to(1, 1.0) + block(64, 4) + block(64, 4),
}


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
    print(f'{len(SEEDS)} seeds in {folder}', file=sys.stderr)


if __name__ == '__main__':
    main()
