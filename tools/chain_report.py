"""Measures chains beside their near-ideal and writes the section "Chains" at the end of
docs/aliasing.md, with its picture of the long-run spectra. Runs chain_report (built with the tests,
tools/chain_report.cpp) and draws what it writes; tools/alias_report.py keeps the section when it
rewrites the rest of the page.

usage: /usr/bin/python3 tools/chain_report.py [--report PATH] [--out DIR] [--factor R]
           [--pitch-factor R]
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
LENGTH = 2 ** 15
TOP_BIN = int(2500.0 / (RATE / LENGTH))
LONG_RUN = ["2 voices, 220/330 Hz", "3 voices, 110/165/220 Hz", "5 voices, 100-300 Hz",
            "10 voices, 50-500 Hz", "3 voices, symmetry 0.3", "5 voices, symmetry 0.7"]
RENDERS = ["near-ideal", "mode 0 unshaped", "mode 1", "mode 1 exact"]
DRAWN = [2, 3]  # the chains drawn: 5 and 10 voices
HEADING = "## Chains"

INTRO = """Chains are what the object is for, and there one voice's measures do not carry over:
mode 1 without `exact` times every contact between neighbouring balls to the frame, so a chain
in mode 1 is little cleaner than the trivial triangle, whatever its corner polynomials do. With
`exact 1` each contact is found at its time within the frame and both balls turn there, each with
its corner's mean over the sample; the squeeze of a ball against the floor, where the frequency
ceiling slows it, is solved in closed form.

Made by `tools/chain_report.py` (which runs `chain_report`, built with the tests). The
near-ideal is the same patch rendered at an odd multiple of the rate in mode 1 without `exact`,
each sample's window (half a sample either side of its instant) averaged over the fine samples
that tile it. Chains squeeze from the start-up layout, and two renders of one chain drift apart,
so each window starts both from the near-ideal's state there (the balls' positions and
directions). Asymmetric chains are chaotic and periodic ones line spectra, so the long run is
judged by the floor between the lines. Everything at 44.1 kHz over -1 .. 1, mode 0 with an
amount below 0.1. The test `PtrExactStep.*` checks the same figures at lower multiples.
"""

OUTRO = """Without `exact`, mode 1 is no cleaner than mode 0 unshaped in a chain: at the contacts
both are trivial triangles, and they fill the gaps between the lines with noise 45 to 70 dB above
the near-ideal's (a 2-voice pair's, 18 dB above). With it, chains of 2 to 10 voices stay more than 80 dB
above their error over 3 ms and 75 dB over 23 ms; their floor between the lines lies at or below
the near-ideal's (whose own contacts are timed to its finer frame, so that it is the noisier one
there); and the 2-voice pairs 110/165, 220/330, 300/500 and 1000/1500 play within a tenth of a
cent of the near-ideal. Two equal frequencies (440/440) are the exception: the pair settles into a
slightly different orbit, 6 cents flat. The start-up layout is where exact contacts fall short:
its balls, packed 0.0044 apart on the floor, meet several times a frame at speeds the ceiling keeps
changing, where the ball above goes otherwise than foreseen; the first 20 frames of the 10-voice
chain come out 37 dB above their error (mode 1 without `exact`, 19 dB), and which orbit a chain
then falls into differs from the near-ideal's, which is why the long run restarts after it. A lone
voice renders to the same bits with `exact` on or off.
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--report", default=os.path.join(root, "build/native/bin/chain_report"))
    ap.add_argument("--out", default=os.path.join(root, "docs"))
    ap.add_argument("--factor", type=int, default=1025)
    ap.add_argument("--pitch-factor", type=int, default=4097)
    args = ap.parse_args()
    spectra_path = os.path.join(tempfile.mkdtemp(), "spectra.f64")
    tables = subprocess.run([args.report, "--factor", str(args.factor), "--pitch-factor",
                             str(args.pitch_factor), "--spectra", spectra_path],
                            check=True, capture_output=True, text=True).stdout
    spectra = np.fromfile(spectra_path, "<f8").reshape(len(LONG_RUN), len(RENDERS), TOP_BIN)

    fig, axes = plt.subplots(len(DRAWN), 1, figsize=(11, 3.6 * len(DRAWN)), sharex=True)
    freqs = np.arange(TOP_BIN) * RATE / LENGTH
    for ax, c in zip(axes, DRAWN):
        scale = spectra[c, 0].max()
        for r, style in ((2, dict(color="tab:red", lw=0.6)), (3, dict(color="tab:blue", lw=0.6)),
                         (0, dict(color="k", lw=0.6))):
            ax.plot(freqs, 10 * np.log10(spectra[c, r] / scale + 1e-30), label=RENDERS[r],
                    **style)
        ax.set_title(f"{LONG_RUN[c]}: the voices' sum, long run")
        ax.set_ylabel("dB")
        ax.set_ylim(-200, 5)
        ax.set_xlim(0, 2500)
        ax.grid(alpha=0.3)
        ax.legend(loc="upper right")
    axes[-1].set_xlabel("Hz")
    fig.tight_layout()
    fig.savefig(os.path.join(args.out, "chain_spectra.png"), dpi=80)
    plt.close(fig)

    section = [HEADING, "", INTRO, tables.rstrip("\n"), "",
               "![Long-run spectra of two chains: the near-ideal, mode 1 and mode 1 with exact "
               "contacts](chain_spectra.png)", "", OUTRO]
    page = os.path.join(args.out, "aliasing.md")
    with open(page) as f:
        text = f.read()
    at = text.find("\n" + HEADING + "\n")
    head = text if at < 0 else text[:at + 1]
    with open(page, "w") as f:
        f.write(head.rstrip("\n") + "\n\n" + "\n".join(section).rstrip("\n") + "\n")
    print(f"wrote the section {HEADING!r} of {page}")


if __name__ == "__main__":
    sys.exit(main())
