"""The WAV files of the demo: the 64-bit float renders of bounce-render in, 24-bit PCM out."""
import struct
import wave

import numpy as np

PCM24_FULL_SCALE = 2 ** 23


def read_wav_f64(path):
    """Returns (rate, frames x channels) of a WAV file of 64-bit float samples."""
    with open(path, "rb") as f:
        data = f.read()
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


def write_wav_pcm24(path, rate, frames):
    """Writes frames x channels of samples in -1 .. 1 as 24-bit PCM, rounded to the nearest step
    (no dither: the result depends on the samples alone)."""
    steps = np.clip(np.round(frames * PCM24_FULL_SCALE), -PCM24_FULL_SCALE,
                    PCM24_FULL_SCALE - 1).astype("<i4")
    # The low three bytes of each little-endian 32-bit integer are its 24-bit sample.
    packed = steps.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(frames.shape[1])
        w.setsampwidth(3)
        w.setframerate(rate)
        w.writeframes(packed)
    return steps
