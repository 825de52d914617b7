"""Draws the demo: the chained balls of each render over the first 20 ms, and the spectrum of one
voice alone in each mode, with its harmonics marked, so that the two modes' lines can be told
apart.

usage: /usr/bin/python3 tools/plot_demo.py --render BOUNCE_RENDER SHAPER.wav PTR.wav OUT.png

The two WAVs are the renders of examples/demo.score and examples/demo_ptr.score; the voice alone
is rendered here through BOUNCE_RENDER, once in each mode.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
# A line spectrum is all narrow peaks, which the path simplifier would drop.
matplotlib.rcParams["path.simplify"] = False
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from demo_wav import read_wav_f64  # noqa: E402

RATE = 44100
# The voice alone: symmetric, on -1 .. 1, low enough for its lines to stand apart on a log axis.
# 220 Hz puts each alias about 100 Hz from the nearest harmonic (44100 = 200.45 x 220).
TONE_HZ = 220.0
TONE_SHAPE = 0.8       # mode 0's amount: the sine shaping of the demo's voice 1
TONE_SKIP = RATE // 10  # the spectrum starts 0.1 s in
TONE_LENGTH = 2 ** 16
KAISER_BETA = 20.0     # sidelobes far below the aliases, a main lobe of a few bins
LABELLED = [1, 3, 5, 7, 9, 15, 25, 49, 99]
LOBE = 6               # bins either side of a line that its main lobe covers
ALIAS_BAND_HZ = 1000.0  # where an alias stands out most: below the 5th harmonic, near the note


def render_tone(program, mode, workdir):
    score = os.path.join(workdir, f"tone{mode}.score")
    out = os.path.join(workdir, f"tone{mode}.f64")
    with open(score, "w") as f:
        f.write(f"new 1 -1 1 {mode}\nframes {TONE_SKIP + TONE_LENGTH}\n"
                f"@0 2 float {TONE_HZ!r}\n@0 0 shape 1 {TONE_SHAPE!r}\n")
    subprocess.run([program, score, "-o", out], check=True, stdout=subprocess.DEVNULL)
    return np.fromfile(out, "<f8")[TONE_SKIP:]


def spectrum_db(x):
    """Amplitude spectrum in dB, a full-scale sine at 0 dB."""
    window = np.kaiser(len(x), KAISER_BETA)
    magnitude = np.abs(np.fft.rfft((x - x.mean()) * window)) / (window.sum() / 2)
    return np.fft.rfftfreq(len(x), 1.0 / RATE), 20 * np.log10(np.maximum(magnitude, 1e-12))


def draw_balls(ax, title, rate, frames):
    shown = int(rate * 0.020)
    t_ms = np.arange(shown) * 1000.0 / rate
    for v in range(frames.shape[1]):
        ax.plot(t_ms, frames[:shown, v], linewidth=1.0, label=f"voice {v + 1}")
    ax.set_title(f"{title}: the chained balls, first 20 ms")
    ax.set_xlabel("ms")
    ax.set_ylabel("position")
    ax.legend(loc="upper right", fontsize="small")


def draw_tone(ax, title, x, colour):
    """The spectrum of the voice alone, its odd harmonics marked and numbered beside the ideal
    triangle's, and its strongest alias below ALIAS_BAND_HZ marked; the title gives their levels."""
    freqs, db = spectrum_db(x)
    ax.plot(freqs, db, linewidth=0.7, color=colour)
    # Each harmonic's level is the peak of its main lobe; a symmetric triangle has no even ones.
    k_all = np.arange(1, int(RATE / 2 / TONE_HZ) + 1)
    bins = np.rint(k_all * TONE_HZ * len(x) / RATE).astype(int)
    level = np.array([db[max(b - LOBE, 0):b + LOBE + 1].max() for b in bins])
    odd = k_all % 2 == 1
    k, level = k_all[odd], level[odd]
    ideal = 20 * np.log10(8 / np.pi ** 2 / k ** 2)
    ax.plot(k * TONE_HZ, ideal, "k--", linewidth=0.9, label="the ideal triangle's lines, 1/k²")
    ax.plot(k * TONE_HZ, level, "o", color="black", markersize=3.5, label="odd harmonics, numbered")
    for kk, lv in zip(k, level):
        if kk in LABELLED:
            ax.annotate(str(kk), (kk * TONE_HZ, lv), textcoords="offset points", xytext=(0, 6),
                        ha="center", fontsize=8)
    # Aliases: whatever lies off every harmonic's main lobe (and off DC).
    off = np.ones(len(db), bool)
    for b in np.concatenate(([0], bins)):
        off[max(b - LOBE, 0):b + LOBE + 1] = False
    band = np.nonzero(off & (freqs < ALIAS_BAND_HZ))[0]
    worst = band[np.argmax(db[band])]
    ax.plot(freqs[worst], db[worst], "x", color="red", markersize=9, markeredgewidth=2,
            label=f"strongest alias below {ALIAS_BAND_HZ / 1000:g} kHz")
    ax.set_xscale("log")
    ax.set_xlim(100, RATE / 2)
    ax.set_ylim(-150, 12)
    ax.set_title(f"{title}\n3rd harmonic {level[1]:.1f} dB, 9th {level[4]:.1f} dB; strongest "
                 f"alias below {ALIAS_BAND_HZ / 1000:g} kHz {db[worst]:.1f} dB", fontsize=10.5)
    ax.set_xlabel("Hz")
    ax.set_ylabel("dB (a full-scale sine at 0)")
    ax.grid(alpha=0.3, which="both", linewidth=0.5)
    ax.legend(loc="upper right", fontsize="small")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", required=True, help="the bounce-render program")
    ap.add_argument("shaper")
    ap.add_argument("ptr")
    ap.add_argument("out")
    args = ap.parse_args()
    fig, axes = plt.subplots(2, 2, figsize=(13, 9))
    for column, (title, path) in enumerate((("mode 0 (shaper)", args.shaper),
                                            ("mode 1 (PTR)", args.ptr))):
        draw_balls(axes[0][column], title, *read_wav_f64(path))
    with tempfile.TemporaryDirectory() as work:
        tones = [render_tone(args.render, mode, work) for mode in (0, 1)]
    hz = f"one voice alone at {TONE_HZ:g} Hz, symmetry 0.5"
    draw_tone(axes[1][0], f"mode 0, shape {TONE_SHAPE:g} (rounded corners): {hz}", tones[0], "C0")
    draw_tone(axes[1][1], f"mode 1 (PTR): {hz}", tones[1], "C1")
    axes[1][1].sharey(axes[1][0])
    fig.tight_layout()
    fig.savefig(args.out, dpi=90)


if __name__ == "__main__":
    sys.exit(main())
