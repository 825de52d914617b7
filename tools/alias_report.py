"""Measures what mode 1 sounds like against mode 0 unshaped and the ideal signals: pitch from zero
crossings, signal-to-alias ratio of one voice, and the spectra at 4 kHz. Renders through
bounce-render and writes docs/aliasing.md with its pictures.

usage: /usr/bin/python3 tools/alias_report.py [--render PATH] [--before PATH] [--out DIR]

--before names the bounce-render of an earlier revision, for a row of its pitch error.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

RATE = 44100
SKIP = RATE // 2      # the spectrum starts 0.5 s in
LENGTH = 2 ** 17      # samples in the spectrum
BETA = 24.0           # Kaiser window
GUARD = 10            # bins either side of a harmonic counted as signal
TOP = 20000.0         # Hz: aliases counted up to here
DETUNE = 1.0013       # keeps aliases off the harmonic grid
PITCHES = [100, 440, 980, 2000, 4016, 8000, 12000]
FUNDAMENTALS = [250, 500, 1000, 2000, 3000, 4000, 6000, 8000, 10000, 12000]


def render(program, mode, hz, frames, workdir):
    """One voice over -1 .. 1, symmetry 0.5, unshaped; returns the samples."""
    score = os.path.join(workdir, "tone.score")
    out = os.path.join(workdir, "tone.f64")
    with open(score, "w") as f:
        f.write(f"new 1 -1 1 {mode}\nframes {frames}\n@0 2 float {hz!r}\n@0 0 shape 1 0.05\n")
    subprocess.run([program, score, "-o", out], check=True, stdout=subprocess.DEVNULL)
    return np.fromfile(out, "<f8")


def antiderivative(u):
    """Integral of the unit triangle (-1 at phase 0, +1 at phase 1/2) from phase 0, periodic."""
    u = u - np.floor(u)
    return np.where(u < 0.5, 2 * u * u - u, -2 * u * u + 3 * u - 1)


def ideal(hz, box):
    """The trivial triangle, or its mean over each sample (the one-sample box filter)."""
    phase = hz * np.arange(SKIP, SKIP + LENGTH) / RATE
    if not box:
        u = phase - np.floor(phase)
        return np.where(u < 0.5, 4 * u - 1, 3 - 4 * u)
    d = hz / RATE
    return (antiderivative(phase + d / 2) - antiderivative(phase - d / 2)) / d


def spectrum(x):
    return np.abs(np.fft.rfft(x * np.kaiser(len(x), BETA))) ** 2


def signal_to_alias(x, hz):
    power = spectrum(x)
    bin_hz = RATE / len(x)
    signal = np.zeros(len(power), bool)
    k = 1
    while k * hz < RATE / 2:
        c = int(round(k * hz / bin_hz))
        signal[max(c - GUARD, 0):c + GUARD + 1] = True
        k += 1
    band = np.arange(len(power)) * bin_hz <= TOP
    return 10 * np.log10(power[signal & band].sum() / power[band & ~signal].sum())


def pitch(x):
    i = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    at = i + (-x[i]) / (x[i + 1] - x[i])
    at = at[at > RATE // 10]
    return (len(at) - 1) / (at[-1] - at[0]) * RATE


def cents(measured, asked):
    return 1200 * np.log2(measured / asked)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", default=os.path.join(root, "build/native/bin/bounce-render"))
    ap.add_argument("--before", help="bounce-render of an earlier revision")
    ap.add_argument("--before-name", default="before", help="how the table names that revision")
    ap.add_argument("--out", default=os.path.join(root, "docs"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp()

    pitch_rows = []
    for hz in PITCHES:
        row = [hz, pitch(render(args.render, 0, hz, 10 * RATE, work)),
               pitch(render(args.render, 1, hz, 10 * RATE, work))]
        if args.before:
            row.append(pitch(render(args.before, 1, hz, 10 * RATE, work)))
        pitch_rows.append(row)

    sar = {"mode 0 (unshaped)": [], "mode 1": [], "trivial triangle": [], "box filter": []}
    for f in FUNDAMENTALS:
        hz = f * DETUNE
        for mode, name in ((0, "mode 0 (unshaped)"), (1, "mode 1")):
            x = render(args.render, mode, hz, SKIP + LENGTH, work)[SKIP:]
            sar[name].append(signal_to_alias(x, hz))
        sar["trivial triangle"].append(signal_to_alias(ideal(hz, False), hz))
        sar["box filter"].append(signal_to_alias(ideal(hz, True), hz))

    # Pictures: the spectra at 4 kHz, and the ratio against the fundamental.
    hz = 4000 * DETUNE
    fig, axes = plt.subplots(1, 2, figsize=(12, 4), sharey=True)
    for ax, mode, title in ((axes[0], 0, "mode 0, unshaped"), (axes[1], 1, "mode 1")):
        x = render(args.render, mode, hz, SKIP + LENGTH, work)[SKIP:]
        p = spectrum(x)
        freqs = np.arange(len(p)) * RATE / LENGTH
        ax.plot(freqs / 1000, 10 * np.log10(p / p.max() + 1e-30), lw=0.5)
        ax.set_title(f"{title} at {hz:.1f} Hz")
        ax.set_xlabel("kHz")
        ax.set_ylim(-160, 5)
        ax.grid(alpha=0.3)
    axes[0].set_ylabel("dB")
    fig.tight_layout()
    fig.savefig(os.path.join(args.out, "aliasing_spectra.png"), dpi=90)
    plt.close(fig)

    fig, ax = plt.subplots(figsize=(7, 4))
    for name, style in (("box filter", "k--"), ("mode 1", "o-"), ("trivial triangle", "k:"),
                        ("mode 0 (unshaped)", "s-")):
        ax.plot(FUNDAMENTALS, sar[name], style, label=name, ms=4)
    ax.set_xscale("log")
    ax.set_xlabel("fundamental, Hz")
    ax.set_ylabel("signal to alias, dB (0 - 20 kHz)")
    ax.grid(alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(os.path.join(args.out, "aliasing_ratio.png"), dpi=90)
    plt.close(fig)

    lines = ["# Aliasing and pitch", "",
             "Made by `tools/alias_report.py` from renders of `bounce-render`: one voice over -1 .. 1,",
             "symmetry 0.5, 44.1 kHz, mode 0 with an amount below 0.1 (so unshaped).", "",
             "## Pitch", "",
             "Measured from the rising zero crossings of a 10 s render (after the first 0.1 s).", ""]
    head = "| asked, Hz | mode 0 | mode 1 | mode 1, cents |"
    rule = "|---|---|---|---|"
    if args.before:
        head += f" mode 1 {args.before_name} | cents |"
        rule += "---|---|"
    lines += [head, rule]
    for row in pitch_rows:
        text = f"| {row[0]} | {row[1]:.4f} | {row[2]:.4f} | {cents(row[2], row[0]):+.4f} |"
        if args.before:
            text += f" {row[3]:.4f} | {cents(row[3], row[0]):+.2f} |"
        lines.append(text)
    lines += ["", "Mode 1 keeps the fold of an early turn for the ball's next step, so each corner",
              "stays where it falls between two frames; before, the clamp put it on the frame grid",
              "and every half period became a whole number of frames.", "",
              "## Signal to alias", "",
              f"The fundamental is the named one times {DETUNE}, so that aliases fall between the",
              f"harmonics. {LENGTH} samples after 0.5 s, Kaiser window (beta {BETA:g}); the bins within",
              f"{GUARD} of a harmonic count as signal, every other bin up to {TOP / 1000:g} kHz as",
              "alias. The trivial triangle and the box filter (the mean of the ideal triangle over",
              "each sample) are computed exactly under the same measure.", "",
              "| fundamental, Hz | " + " | ".join(sar) + " |",
              "|---|" + "---|" * len(sar)]
    for i, f in enumerate(FUNDAMENTALS):
        lines.append(f"| {f} | " + " | ".join(f"{sar[k][i]:.1f}" for k in sar) + " |")
    lines += ["", "![Signal to alias against the fundamental](aliasing_ratio.png)", "",
              "![Spectra at 4 kHz, mode 0 unshaped and mode 1](aliasing_spectra.png)", ""]
    # The section on chains is tools/chain_report.py's: kept as it stands.
    page = os.path.join(args.out, "aliasing.md")
    chains = ""
    if os.path.exists(page):
        with open(page) as f:
            text = f.read()
        at = text.find("\n## Chains\n")
        if at >= 0:
            chains = "\n" + text[at + 1:]
    with open(page, "w") as f:
        f.write("\n".join(lines) + chains)
    print(f"wrote {os.path.join(args.out, 'aliasing.md')}")


if __name__ == "__main__":
    sys.exit(main())
