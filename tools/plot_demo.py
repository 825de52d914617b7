"""Draws the demo renders: the chained balls of each render over the first 20 ms, and the
spectrum of one voice in each mode.

usage: /usr/bin/python3 tools/plot_demo.py SHAPER.wav PTR.wav OUT.png
"""
import struct
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402


def read_wav_f64(path):
    """Returns (rate, frames x channels) of a WAV file of 64-bit float samples."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no format or data chunk")
    _, channels, rate, _, _, bits = fmt
    if bits != 64:
        raise ValueError(f"{path}: expected 64-bit samples, found {bits}")
    return rate, np.frombuffer(samples, dtype="<f8").reshape(-1, channels)


def spectrum_db(signal, rate):
    window = np.hanning(len(signal))
    magnitude = np.abs(np.fft.rfft((signal - signal.mean()) * window)) / (window.sum() / 2)
    return np.fft.rfftfreq(len(signal), 1.0 / rate), 20 * np.log10(np.maximum(magnitude, 1e-12))


def main(shaper_path, ptr_path, out_path):
    renders = [("mode 0 (shaper)", *read_wav_f64(shaper_path)),
               ("mode 1 (PTR)", *read_wav_f64(ptr_path))]
    fig, axes = plt.subplots(2, 2, figsize=(13, 8))
    for column, (title, rate, frames) in enumerate(renders):
        shown = int(rate * 0.020)
        t_ms = np.arange(shown) * 1000.0 / rate
        ax = axes[0][column]
        for v in range(frames.shape[1]):
            ax.plot(t_ms, frames[:shown, v], linewidth=1.0, label=f"voice {v + 1}")
        ax.set_title(f"{title}: the chained balls, first 20 ms")
        ax.set_xlabel("ms")
        ax.set_ylabel("position")
        ax.legend(loc="upper right", fontsize="small")

        ax = axes[1][column]
        freqs, db = spectrum_db(frames[: int(rate), 0], rate)
        ax.plot(freqs, db, linewidth=0.6)
        ax.set_xscale("log")
        ax.set_xlim(20, rate / 2)
        ax.set_ylim(-140, 10)
        ax.set_title(f"{title}: spectrum of voice 1, first second")
        ax.set_xlabel("Hz")
        ax.set_ylabel("dB")
    fig.tight_layout()
    fig.savefig(out_path, dpi=90)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
