"""Mixes the demo's chains to one stereo file to listen to: each render's voices spread from left
(the lowest ball) to right (the highest), DC-blocked, faded in and out, one render after the
other, the whole scaled to a peak of -12 dBFS and written as 24-bit PCM.

usage: /usr/bin/python3 tools/mix_demo.py RENDER.wav... OUT.wav

The renders are bounce-render's 64-bit float WAVs of one rate. The result depends on the samples
alone: no dither, no randomness.
"""
import sys

import numpy as np

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from demo_wav import PCM24_FULL_SCALE, read_wav_f64, write_wav_pcm24  # noqa: E402

PEAK_DBFS = -12.0
DC_CUTOFF_HZ = 10.0  # the blocker's corner: well below the voices' lowest lines
FADE_S = 0.010       # at each end of a render, so that no section starts or stops with a click


def spread(frames):
    """Equal-power panning of n voices from left to right: n x 2 gains."""
    n = frames.shape[1]
    where = np.linspace(0.0, 1.0, n) if n > 1 else np.array([0.5])
    return np.stack([np.cos(where * np.pi / 2), np.sin(where * np.pi / 2)], axis=1)


def block_dc(x, rate):
    """Each channel's mean taken off, then a one-pole high-pass, y[i] = x[i] - x[i-1] + r y[i-1],
    for the offset that moves as the bounds do. Starting from rest on a signal of zero mean, the
    high-pass has no opening offset of its own to settle."""
    r = 1.0 - 2.0 * np.pi * DC_CUTOFF_HZ / rate
    y = np.empty_like(x)
    for c in range(x.shape[1]):
        prev_x, prev_y, out = 0.0, 0.0, []
        for v in (x[:, c] - x[:, c].mean()).tolist():
            prev_y = v - prev_x + r * prev_y
            prev_x = v
            out.append(prev_y)
        y[:, c] = out
    return y


def fade(x, rate):
    n = min(int(rate * FADE_S), len(x) // 2)
    ramp = 0.5 - 0.5 * np.cos(np.pi * np.arange(n) / n)
    x[:n] *= ramp[:, None]
    x[len(x) - n:] *= ramp[::-1, None]
    return x


def main(paths, out_path):
    sections, rate = [], None
    for path in paths:
        r, frames = read_wav_f64(path)
        if rate not in (None, r):
            sys.exit(f"{path}: {r} Hz, the others {rate} Hz")
        rate = r
        sections.append(fade(block_dc(frames @ spread(frames), rate), rate))
    mix = np.concatenate(sections)
    mix *= 10 ** (PEAK_DBFS / 20) / np.max(np.abs(mix))
    steps = write_wav_pcm24(out_path, rate, mix)
    peak = 20 * np.log10(np.max(np.abs(steps)) / PCM24_FULL_SCALE)
    dc = steps.mean(axis=0) / PCM24_FULL_SCALE
    print(f"{out_path}: 2 channels, 24-bit, {len(mix) / rate:.1f} s, peak {peak:.2f} dBFS, "
          f"DC {dc[0]:+.1e} left, {dc[1]:+.1e} right")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1:-1], sys.argv[-1])
