"""Draws the Max package's icon, package/icon.png (256 x 256): three chained balls of the object
itself, rendered through bounce-render, over a few of their bounces.

usage: /usr/bin/python3 tools/draw_icon.py [--render build/native/bin/bounce-render] [OUT.png]
"""
import argparse
import os
import subprocess
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

RATE = 44100
VOICES = 3
# Slow voices, so that a few bounces of the balls on each other fill the picture; mode 1 keeps
# the corners sharp, and symmetries away from 0.5 tilt the triangles.
SCORE = f"""new {VOICES} -1 1 1
sr {RATE}
frames 8000
@0 2 float 50
@0 3 float 75
@0 4 float 60
@0 5 float 0.3
@0 6 float 0.6
@0 7 float 0.8
"""
SHOWN = slice(3000, 4000)
COLOURS = ["#ff9f1c", "#2ec4b6", "#e71d36"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", default="build/native/bin/bounce-render")
    parser.add_argument("out", nargs="?", default="package/icon.png")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as workdir:
        score = os.path.join(workdir, "icon.score")
        out = os.path.join(workdir, "icon.f64")
        with open(score, "w") as f:
            f.write(SCORE)
        subprocess.run([args.render, score, "-o", out], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        balls = np.fromfile(out, dtype="<f8").reshape(-1, VOICES)[SHOWN]

    fig = plt.figure(figsize=(2.56, 2.56), dpi=100)
    fig.patch.set_facecolor("#14213d")
    ax = fig.add_axes([0.06, 0.06, 0.88, 0.88])
    ax.set_facecolor("#14213d")
    t = np.arange(len(balls))
    for v in range(VOICES):
        ax.plot(t, balls[:, v], color=COLOURS[v], linewidth=4.0, solid_joinstyle="miter")
    ax.set_xlim(0, len(balls) - 1)
    ax.set_ylim(-1.08, 1.08)
    ax.axis("off")
    fig.savefig(args.out, facecolor=fig.get_facecolor())
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
