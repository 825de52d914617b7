"""Measures what the two modes sound like beside the ideal signals: pitch from zero crossings,
the signal-to-alias ratio of one voice (mode 0 unshaped, at its default amount and at the amounts
the help and the demo use; mode 1), the spectra at 4 kHz, and what makes the ratio rise at 8 kHz.
Renders through bounce-render and writes docs/aliasing.md with its pictures.

usage: /usr/bin/python3 tools/alias_report.py [--render PATH] [--before PATH] [--before-name TEXT]
                                              [--out DIR]

--before names the bounce-render of an earlier revision, for a column of its mode 1 pitch;
--before-name says in words what that revision is, --before-rev names its commit. The columns of
docs/aliasing.md came from the revision before the tuning fix of mode 1:

  mkdir -p build/before_tuning/src && git archive 049880c | tar -x -C build/before_tuning/src
  cmake -S build/before_tuning/src -B build/before_tuning/build -G Ninja -DBOUNCE_TESTS=OFF \
        -DBOUNCE_BENCH=OFF && cmake --build build/before_tuning/build --target bounce-render bounce
  /usr/bin/python3 tools/alias_report.py --before build/before_tuning/build/bin/bounce-render \
        --before-name "before the tuning fix" --before-rev 049880c
"""
import argparse
import os
import subprocess
import sys
import tempfile
import textwrap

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
BUMP = [6000, 8000, 10000]  # the fundamentals around the rise at 8 kHz
BUMP_AT = 8000

# The voices measured: (name, mode, shape amount or None for the default, which is sent no
# "shape" message). 0.05 is below 0.1 in magnitude, so unshaped; 0.8 and -0.6 are the amounts
# the help patches and the demo show, one rounding the corners (sine), one sharpening (sinh).
VOICES = [("mode 0, unshaped", 0, 0.05), ("mode 0, default amount (0.1)", 0, None),
          ("mode 0, amount 0.8 (sine)", 0, 0.8), ("mode 0, amount -0.6 (sinh)", 0, -0.6),
          ("mode 1", 1, None)]
IDEALS = ["trivial triangle", "box filter"]
UNSHAPED, PTR = VOICES[0][0], VOICES[-1][0]


def render(program, mode, hz, frames, workdir, shape=0.05):
    """One voice over -1 .. 1, symmetry 0.5, at the given shape amount; returns the samples."""
    score = os.path.join(workdir, "tone.score")
    out = os.path.join(workdir, "tone.f64")
    with open(score, "w") as f:
        f.write(f"new 1 -1 1 {mode}\nframes {frames}\n@0 2 float {hz!r}\n")
        if shape is not None:
            f.write(f"@0 0 shape 1 {shape!r}\n")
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


def harmonic_mask(n_bins, hz):
    signal = np.zeros(n_bins, bool)
    bin_hz = RATE / LENGTH
    k = 1
    while k * hz < RATE / 2:
        c = int(round(k * hz / bin_hz))
        signal[max(c - GUARD, 0):c + GUARD + 1] = True
        k += 1
    return signal


def signal_to_alias(x, hz, top=TOP):
    power = spectrum(x)
    signal = harmonic_mask(len(power), hz)
    band = np.arange(len(power)) * RATE / LENGTH <= top
    return 10 * np.log10(power[signal & band].sum() / power[band & ~signal].sum())


def folded(f):
    """Where a component at f Hz lands once sampled at RATE."""
    f = np.mod(f, RATE)
    return np.minimum(f, RATE - f)


def strongest_aliases(x, hz, count=3):
    """The strongest alias lines of a render: (Hz, dB against the fundamental, harmonic k it
    folds from), the harmonic found as the odd k whose folded frequency lies nearest."""
    power = spectrum(x)
    db = 10 * np.log10(power / power[int(round(hz * LENGTH / RATE))] + 1e-300)
    off = ~harmonic_mask(len(power), hz)
    off[:GUARD + 1] = False
    peaks = np.nonzero(off[1:-1] & (db[1:-1] > db[:-2]) & (db[1:-1] >= db[2:]))[0] + 1
    ks = np.arange(3, 400, 2)
    found = []
    for p in peaks[np.argsort(db[peaks])[::-1][:count]]:
        f = p * RATE / LENGTH
        k = ks[np.argmin(np.abs(folded(ks * hz) - f))]
        found.append((f, db[p], int(k)))
    return found


def pitch(x):
    i = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    at = i + (-x[i]) / (x[i + 1] - x[i])
    at = at[at > RATE // 10]
    return (len(at) - 1) / (at[-1] - at[0]) * RATE


def cents(measured, asked):
    return 1200 * np.log2(measured / asked)


def draw_ratio(sar, path):
    """Signal to alias against the fundamental. Each ideal signal is a wide pale band under the
    mode that matches it, so that both stay visible where they coincide."""
    fig, ax = plt.subplots(figsize=(8, 4.6))
    ax.plot(FUNDAMENTALS, sar["trivial triangle"], color="C0", lw=9, alpha=0.25,
            solid_capstyle="round", label="trivial triangle (wide band)")
    ax.plot(FUNDAMENTALS, sar["box filter"], color="C1", lw=9, alpha=0.25,
            solid_capstyle="round", label="box filter (wide band)")
    styles = {UNSHAPED: ("C0", "s", 4, "-"), "mode 0, default amount (0.1)": ("C0", "D", 8, ":"),
              "mode 0, amount 0.8 (sine)": ("C2", "^", 5, "-"),
              "mode 0, amount -0.6 (sinh)": ("C3", "v", 5, "-"), PTR: ("C1", "o", 4, "-")}
    for name, (colour, marker, size, line) in styles.items():
        hollow = marker == "D"  # drawn round the unshaped squares it lies on
        ax.plot(FUNDAMENTALS, sar[name], color=colour, marker=marker, ms=size, ls=line, lw=1.2,
                mfc="none" if hollow else colour, label=name)
    hz8 = BUMP_AT * DETUNE
    ax.annotate(f"at {BUMP_AT / 1000:g} kHz the 3rd harmonic's alias,\n"
                f"{folded(3 * hz8) / 1000:.2f} kHz, lies outside the band counted",
                (hz8, sar[PTR][FUNDAMENTALS.index(BUMP_AT)]), xytext=(1100, 21),
                fontsize=8, arrowprops=dict(arrowstyle="->", color="grey"))
    ax.set_xscale("log")
    ax.set_xlabel("fundamental, Hz")
    ax.set_ylabel("signal to alias, dB (0 - 20 kHz)")
    ax.grid(alpha=0.3)
    ax.legend(fontsize="small", loc="upper right")
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def draw_spectra(spectra, hz, path, title, band_edge=False):
    """One panel per (name, samples); with band_edge, the top of the band counted is drawn and
    the three strongest aliases are numbered with the harmonic they fold from."""
    fig, axes = plt.subplots(1, len(spectra), figsize=(5 * len(spectra), 4), sharey=True)
    for ax, (name, x) in zip(axes, spectra):
        p = spectrum(x)
        freqs = np.arange(len(p)) * RATE / LENGTH
        ax.plot(freqs / 1000, 10 * np.log10(p / p.max() + 1e-30), lw=0.5)
        if band_edge:
            ax.axvline(TOP / 1000, color="red", lw=0.8, ls="--")
            ax.text(TOP / 1000 - 0.2, -150, "aliases counted\nup to here", color="red",
                    fontsize=8, ha="right")
            for f, db, k in strongest_aliases(x, hz):
                ax.annotate(f"{k}", (f / 1000, db), textcoords="offset points", xytext=(0, 5),
                            ha="center", fontsize=9, color="red")
        ax.set_title(f"{name} at {hz:.1f} Hz", fontsize=10)
        ax.set_xlabel("kHz")
        ax.set_ylim(-160, 5)
        ax.grid(alpha=0.3)
    axes[0].set_ylabel("dB")
    if title:
        fig.suptitle(title, fontsize=10)
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--render", default=os.path.join(root, "build/native/bin/bounce-render"))
    ap.add_argument("--before", help="bounce-render of an earlier revision")
    ap.add_argument("--before-name", default="of the earlier revision",
                    help="how the table names that revision, in words")
    ap.add_argument("--before-rev", help="the revision's commit, for the text under the table")
    ap.add_argument("--out", default=os.path.join(root, "docs"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    work = tempfile.mkdtemp()

    def voice(name, hz):
        _, mode, shape = next(v for v in VOICES if v[0] == name)
        return render(args.render, mode, hz, SKIP + LENGTH, work, shape)[SKIP:]

    pitch_rows = []
    shaped_cents = 0.0  # how far the shaped voices' pitch lies from the unshaped one's
    for hz in PITCHES:
        row = [hz, pitch(render(args.render, 0, hz, 10 * RATE, work)),
               pitch(render(args.render, 1, hz, 10 * RATE, work))]
        if args.before:
            row.append(pitch(render(args.before, 1, hz, 10 * RATE, work)))
        pitch_rows.append(row)
        for _, mode, shape in VOICES[1:-1]:
            shaped = pitch(render(args.render, mode, hz, 10 * RATE, work, shape))
            shaped_cents = max(shaped_cents, abs(cents(shaped, row[1])))

    sar = {name: [] for name, _, _ in VOICES}
    sar.update({name: [] for name in IDEALS})
    for f in FUNDAMENTALS:
        hz = f * DETUNE
        for name, _, _ in VOICES:
            sar[name].append(signal_to_alias(voice(name, hz), hz))
        for name, box in zip(IDEALS, (False, True)):
            sar[name].append(signal_to_alias(ideal(hz, box), hz))

    # The rise at 8 kHz: the ratio counted to 20 kHz and to half the rate, and the strongest
    # aliases at 8 kHz with the harmonics they fold from.
    bump = {}
    for f in BUMP:
        hz = f * DETUNE
        for name in (UNSHAPED, PTR):
            x = voice(name, hz)
            bump[(f, name)] = (signal_to_alias(x, hz), signal_to_alias(x, hz, RATE / 2))
    hz8 = BUMP_AT * DETUNE
    tones8 = [(name, voice(name, hz8)) for name in (UNSHAPED, PTR)]
    worst8 = {name: strongest_aliases(x, hz8) for name, x in tones8}

    hz4 = 4000 * DETUNE
    draw_spectra([(n, voice(n, hz4)) for n in (UNSHAPED, "mode 0, amount 0.8 (sine)", PTR)],
                 hz4, os.path.join(args.out, "aliasing_spectra.png"), None)
    draw_spectra(tones8, hz8, os.path.join(args.out, "aliasing_8k.png"),
                 "the strongest aliases numbered with the harmonic they fold from", band_edge=True)
    draw_ratio(sar, os.path.join(args.out, "aliasing_ratio.png"))

    def para(text):
        return textwrap.fill(text, 100).split("\n") + [""]

    def table(head, rows):
        return ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)] + \
               ["| " + " | ".join(row) + " |" for row in rows] + [""]

    shaped = [s for _, m, s in VOICES if m == 0 and s not in (None, 0.05)]
    lines = ["# Aliasing and pitch", ""]
    lines += para("Made by `tools/alias_report.py` from renders of `bounce-render`: one voice over "
                  "-1 .. 1, symmetry 0.5, 44.1 kHz. Mode 0 is measured unshaped (amount 0.05: "
                  "magnitudes below 0.1 leave the triangle as it is), at its default amount (0.1, "
                  f"which shapes a little), and at {shaped[0]:g} and {shaped[1]:g}, the amounts "
                  "the help patches and the demo show.")
    lines += ["## Pitch", ""]
    lines += para("Measured from the rising zero crossings of a 10 s render (after the first "
                  "0.1 s), mode 0 unshaped. The waveshaper keeps the sign of every sample, so it "
                  "moves no crossing to another pair of samples, only where the line between "
                  "the two meets zero: at the other amounts mode 0 measures within "
                  f"{shaped_cents:.4f} cents of the figures below.")
    head = ["asked, Hz", "mode 0, Hz", "mode 1, Hz", "mode 1, error in cents"]
    if args.before:
        head += [f"mode 1 {args.before_name}, Hz", "its error, cents"]
    rows = []
    for row in pitch_rows:
        cells = [f"{row[0]}", f"{row[1]:.4f}", f"{row[2]:.4f}", f"{cents(row[2], row[0]):+.4f}"]
        if args.before:
            cells += [f"{row[3]:.4f}", f"{cents(row[3], row[0]):+.2f}"]
        rows.append(cells)
    lines += table(head, rows)
    lines += para("Mode 1 keeps the fold of an early turn for the ball's next step, so each "
                  "corner stays where it falls between two frames; before, the clamp put it on "
                  "the frame grid and every half period became a whole number of frames.")
    if args.before:
        built = f" built at {args.before_rev}" if args.before_rev else ""
        lines += para(f"The columns \"mode 1 {args.before_name}\" are rendered by a "
                      f"`bounce-render`{built}, given with `--before`.")

    below = [i for i, f in enumerate(FUNDAMENTALS) if f <= 6000]

    def gain(name):
        """The mean gain over mode 0 unshaped, up to 6 kHz (above, the 8 kHz rise of the
        measure is in mode 1's figures)."""
        return np.mean([sar[name][i] - sar[UNSHAPED][i] for i in below])

    def apart(a, b):
        return np.max(np.abs(np.array(sar[a]) - np.array(sar[b])))

    def apart_words(a, b):
        d = apart(a, b)
        return "less than 0.0001 dB apart" if d < 0.0001 else f"at most {d:.4f} dB apart"

    lines += ["## Signal to alias", ""]
    lines += para(f"The fundamental is the named one times {DETUNE}, so that aliases fall between "
                  f"the harmonics. {LENGTH} samples after 0.5 s, Kaiser window (beta {BETA:g}); "
                  f"the bins within {GUARD} of a harmonic count as signal, every other bin up to "
                  f"{TOP / 1000:g} kHz as alias. The trivial triangle and the box filter (the "
                  "mean of the ideal triangle over each sample) are computed exactly under the "
                  "same measure.")
    lines += para(f"Mode 0 unshaped is the trivial triangle ("
                  f"{apart_words(UNSHAPED, 'trivial triangle')}) and mode 1 the box filter "
                  f"({apart_words(PTR, 'box filter')}): in the picture each ideal "
                  "signal is the wide pale band under the mode that matches it. The default "
                  f"amount is within {apart(UNSHAPED, VOICES[1][0]):.2f} dB of unshaped, so its "
                  "hollow diamonds ring the squares. The waveshaper's harmonics count as signal. "
                  f"Up to 6 kHz, rounding the corners ({shaped[0]:g}) raises the ratio by "
                  f"{gain(VOICES[2][0]):.1f} dB on average, about what mode 1 gains "
                  f"({gain(PTR):.1f} dB), and sharpening them ({shaped[1]:g}) lowers it by "
                  f"{-gain(VOICES[3][0]):.1f} dB.")
    lines += table(["fundamental, Hz"] + list(sar),
                   [[f"{f}"] + [f"{sar[k][i]:.1f}" for k in sar]
                    for i, f in enumerate(FUNDAMENTALS)])
    lines += ["![Signal to alias against the fundamental](aliasing_ratio.png)", "",
              "![Spectra at 4 kHz: mode 0 unshaped, mode 0 at amount 0.8, mode 1]"
              "(aliasing_spectra.png)", ""]

    # The rise at 8 kHz, from the measurements above.
    third = folded(3 * hz8)
    lines += ["## Why the ratio rises at 8 kHz", ""]
    lines += para(f"At {hz8:.1f} Hz the 3rd harmonic, {3 * hz8:.0f} Hz, lies above half the rate "
                  f"and folds to {RATE} - {3 * hz8:.0f} = {third:.0f} Hz: {third - TOP:.0f} Hz "
                  f"above the {TOP / 1000:g} kHz up to which aliases are counted. At every other "
                  "fundamental of the table the strongest alias is counted; here it is not. "
                  f"Counted up to half the rate ({RATE / 2000:g} kHz), the peak at "
                  f"{BUMP_AT / 1000:g} kHz is gone in both modes:")
    lines += table(["fundamental, Hz"] + [f"{n}, to {t}" for n in (UNSHAPED, PTR)
                                          for t in (f"{TOP / 1000:g} kHz", f"{RATE / 2000:g} kHz")],
                   [[f"{f}"] + [f"{v:.1f}" for n in (UNSHAPED, PTR) for v in bump[(f, n)]]
                    for f in BUMP])
    lines += para(f"The strongest aliases at {hz8:.1f} Hz, measured in the renders: their level "
                  "against the fundamental, and the harmonic k each folds from.")
    lines += table([""] + [f"alias {i + 1}" for i in range(3)],
                   [[name] + [f"{f:.0f} Hz, {db:.1f} dB (k = {k})" for f, db, k in worst8[name]]
                    for name in (UNSHAPED, PTR)])

    def mean_gain_db(k, hz):
        return 20 * np.log10(abs(np.sinc(k * hz / RATE)))

    hz10, hz12 = 10000 * DETUNE, 12000 * DETUNE
    lines += para("In mode 1 the rise is larger, because what the band then holds are the "
                  f"aliases of the 5th and 7th harmonics ({5 * hz8:.0f} and {7 * hz8:.0f} Hz), "
                  "which lie not far from 44.1 kHz, where the gain of the one-sample mean, "
                  "sin(pi f / fs) / (pi f / fs), is zero: it weakens them by "
                  f"{-mean_gain_db(5, hz8):.1f} and {-mean_gain_db(7, hz8):.1f} dB, where the "
                  f"3rd left out was weakened by {-mean_gain_db(3, hz8):.1f} dB. For the same "
                  "reason mode 1 rises again from 10 to 12 kHz: the 3rd "
                  f"harmonic ({3 * hz10:.0f}, then {3 * hz12:.0f} Hz) nears 44.1 kHz, and the "
                  f"mean weakens it by {-mean_gain_db(3, hz10):.1f}, then "
                  f"{-mean_gain_db(3, hz12):.1f} dB. The alias at {third / 1000:.2f} kHz is still "
                  "in the sound; the measure leaves it out as lying above hearing.")
    lines += [f"![Spectra at {BUMP_AT / 1000:g} kHz, the band counted and the strongest aliases "
              "numbered](aliasing_8k.png)", ""]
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
