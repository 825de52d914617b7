"""Measures what a chain of voices plays: renders voices at the given frequencies, chained in one
instance and each alone, through bounce-render, and prints each voice's strongest spectral lines,
the level each chained voice keeps at its own frequency, and the period it repeats with, as the
Markdown table of README.md's "Pitch and chains".

usage: /usr/bin/python3 tools/chain_lock.py [--render build/native/bin/bounce-render]
                                            [--mode 0|1] [HZ ...]     (default 110 165 220 330)
"""
import argparse
import os
import subprocess
import tempfile

import numpy as np

RATE = 44100
# The lines are measured from 1 s to 3 s, once the balls have settled into their pattern.
START_S, LENGTH_S = 1, 2


def render(tool, workdir, name, voices, lower, upper, mode, hz):
    score = os.path.join(workdir, name + ".score")
    out = os.path.join(workdir, name + ".f64")
    lines = [f"new {voices} {lower} {upper} {mode}", f"sr {RATE}",
             f"frames {(START_S + LENGTH_S) * RATE}"]
    lines += [f"@0 {2 + v} float {f}" for v, f in enumerate(hz)]
    with open(score, "w") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([tool, score, "-o", out], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    frames = np.fromfile(out, dtype="<f8").reshape(-1, voices)
    return frames[START_S * RATE:]


def strongest_lines(signal, count):
    """The count strongest local maxima of the spectrum, in Hz, strongest first, with their
    level in dB below the strongest (a peak's position refined by a parabola through 3 bins)."""
    window = np.hanning(len(signal))
    magnitude = np.abs(np.fft.rfft((signal - signal.mean()) * window))
    peaks = np.where((magnitude[1:-1] > magnitude[:-2]) & (magnitude[1:-1] >= magnitude[2:]))[0] + 1
    peaks = peaks[np.argsort(magnitude[peaks])[::-1]][:count]
    result = []
    for k in peaks:
        a, b, c = np.log(magnitude[k - 1:k + 2])
        shift = 0.5 * (a - c) / (a - 2 * b + c)
        result.append(((k + shift) * RATE / len(signal),
                       20 * np.log10(magnitude[k] / magnitude[peaks[0]])))
    return result


def level_at(signal, hz):
    """The spectrum's largest magnitude within 3 Hz of hz, in dB below its strongest line."""
    window = np.hanning(len(signal))
    magnitude = np.abs(np.fft.rfft((signal - signal.mean()) * window))
    freqs = np.fft.rfftfreq(len(signal), 1.0 / RATE)
    return 20 * np.log10(magnitude[np.abs(freqs - hz) <= 3].max() / magnitude.max())


def shared_period(signal):
    """The lag in samples (20 Hz to 2 kHz) at which the signal's autocorrelation peaks, and the
    autocorrelation there (1: the signal repeats exactly)."""
    s = signal - signal.mean()
    ac = np.fft.irfft(np.abs(np.fft.rfft(s, 2 * len(s))) ** 2)[:len(s)]
    lo, hi = RATE // 2000, RATE // 20
    lag = lo + int(np.argmax(ac[lo:hi]))
    return lag, ac[lag] / ac[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", default="build/native/bin/bounce-render")
    parser.add_argument("--mode", type=int, default=0)
    parser.add_argument("hz", type=float, nargs="*", default=[110, 165, 220, 330])
    args = parser.parse_args()
    n = len(args.hz)
    with tempfile.TemporaryDirectory() as workdir:
        chain = render(args.render, workdir, "chain", n, -1, 1, args.mode, args.hz)
        alone = [render(args.render, workdir, f"alone{v}", 1, -1, 1, args.mode, [f])[:, 0]
                 for v, f in enumerate(args.hz)]
    print(f"mode {args.mode}, range -1 .. 1, {RATE} Hz, measured from {START_S} s to "
          f"{START_S + LENGTH_S} s\n")
    print("| voice | frequency | alone: strongest line | chained: strongest lines (dB below the "
          "first) | chained: at its frequency | chained: period |")
    print("|---|---|---|---|---|---|")
    for v, f in enumerate(args.hz):
        solo = strongest_lines(alone[v], 1)[0][0]
        lines = ", ".join(f"{hz:.0f} Hz ({db:.0f})" if i else f"**{hz:.0f} Hz**"
                          for i, (hz, db) in enumerate(strongest_lines(chain[:, v], 3)))
        lag, _ = shared_period(chain[:, v])
        own = level_at(chain[:, v], f)
        print(f"| {v + 1} | {f:g} Hz | {solo:.1f} Hz | {lines} | {own:.0f} dB | {lag} samples "
              f"({RATE / lag:.1f} Hz) |")


if __name__ == "__main__":
    main()
