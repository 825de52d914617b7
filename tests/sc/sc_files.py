"""The two binary files a non-real-time scsynth run reads, written directly: a SynthDef file
(format version 2) and a score of OSC bundles. Plain Python, no SuperCollider language.

A synth graph is a list of UGen records; an input is a number (a constant) or a pair
(ugen index, output index).
"""
import struct

SCALAR, CONTROL, AUDIO = 0, 1, 2


class UGen:
    def __init__(self, name, rate, inputs, outputs, special=0):
        self.name = name
        self.rate = rate
        self.inputs = list(inputs)
        # One rate per output; an int is that many outputs at the UGen's rate.
        self.outputs = [rate] * outputs if isinstance(outputs, int) else list(outputs)
        self.special = special


def _pstring(s):
    b = s.encode("ascii")
    return struct.pack(">B", len(b)) + b


def synthdef(name, ugens, params=()):
    """One SynthDef as a complete file (bytes). params: the initial values of its controls,
    named c0, c1, ... (a Control UGen in the list reads them)."""
    constants = []
    index = {}
    for u in ugens:
        for i in u.inputs:
            if not isinstance(i, tuple):
                key = struct.pack(">f", i)
                if key not in index:
                    index[key] = len(constants)
                    constants.append(key)
    out = bytearray(b"SCgf" + struct.pack(">iH", 2, 1))
    out += _pstring(name)
    out += struct.pack(">i", len(constants)) + b"".join(constants)
    out += struct.pack(">i", len(params)) + b"".join(struct.pack(">f", p) for p in params)
    out += struct.pack(">i", len(params))
    for k in range(len(params)):
        out += _pstring("c%d" % k) + struct.pack(">i", k)
    out += struct.pack(">i", len(ugens))
    for u in ugens:
        out += _pstring(u.name)
        out += struct.pack(">biih", u.rate, len(u.inputs), len(u.outputs), u.special)
        for i in u.inputs:
            if isinstance(i, tuple):
                out += struct.pack(">ii", i[0], i[1])
            else:
                out += struct.pack(">ii", -1, index[struct.pack(">f", i)])
        for r in u.outputs:
            out += struct.pack(">b", r)
    out += struct.pack(">h", 0)  # variants
    return bytes(out)


class Double(float):
    """A number sent with the OSC type tag d (64 bits)."""


class Float32(float):
    """A number sent with the OSC type tag f (32 bits)."""


class Int64(int):
    """A number sent with the OSC type tag h (64 bits)."""


class Raw(bytes):
    """Arguments given as their type tags and data, for malformed messages: (tags, data)."""

    def __new__(cls, tags, data):
        obj = bytes.__new__(cls, data)
        obj.tags = tags
        return obj


def _osc_string(s):
    b = s.encode("utf-8") + b"\0"
    return b + b"\0" * (-len(b) % 4)


def osc_message(address, *args):
    tags = ","
    data = b""
    for a in args:
        if isinstance(a, Raw):
            tags += a.tags
            data += bytes(a)
        elif isinstance(a, bytes):
            tags += "b"
            data += struct.pack(">i", len(a)) + a + b"\0" * (-len(a) % 4)
        elif isinstance(a, str):
            tags += "s"
            data += _osc_string(a)
        elif isinstance(a, Float32):
            tags += "f"
            data += struct.pack(">f", a)
        elif isinstance(a, float):
            tags += "d"
            data += struct.pack(">d", a)
        elif isinstance(a, Int64):
            tags += "h"
            data += struct.pack(">q", a)
        elif isinstance(a, int):
            tags += "i"
            data += struct.pack(">i", a)
        else:
            raise TypeError("no OSC type for %r" % (a,))
    return _osc_string(address) + _osc_string(tags) + data


def osc_bundle(seconds, messages):
    """A bundle at a time in seconds from the start (NTP fixed point, 32.32)."""
    tag = int(round(seconds * 2**32))
    out = b"#bundle\0" + struct.pack(">Q", tag)
    for m in messages:
        out += struct.pack(">i", len(m)) + m
    return out


def nrt_score(bundles):
    """The command file of scsynth -N: each bundle prefixed by its length."""
    return b"".join(struct.pack(">i", len(b)) + b for b in bundles)


def write_wav_float(path, channels, rate, samples):
    """A 32-bit float WAV file from interleaved samples (bytes of little-endian float32)."""
    data = bytes(samples)
    fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * channels * 4, channels * 4, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_wav_float(path):
    """(channels, interleaved little-endian float32 bytes) of a 32-bit float WAV file."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError("%s is not a WAV file" % path)
    at, channels, data = 12, None, None
    while at + 8 <= len(raw):
        cid, size = raw[at:at + 4], struct.unpack("<I", raw[at + 4:at + 8])[0]
        body = raw[at + 8:at + 8 + size]
        if cid == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            if tag != 3 or bits != 32:
                raise ValueError("%s is not 32-bit float" % path)
        elif cid == b"data":
            data = body
        at += 8 + size + (size & 1)
    if channels is None or data is None:
        raise ValueError("%s has no fmt or data chunk" % path)
    return channels, data
