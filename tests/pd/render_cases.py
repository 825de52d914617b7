"""Scores that Pd and bounce-render both play; their outlets must agree bit for bit once the
renderer's are rounded to float32. Each case names its score and the input channels it reads.

A case may name console lines that it causes on purpose (console=[...]). Events sit at multiples of 64 frames (and of the block, when it is larger): Pd delivers messages
between its 64-frame ticks.
"""

import numpy as np


def t(frames, rate):
    return np.arange(frames) / rate


def sine(frames, rate, hz, centre, depth):
    return centre + depth * np.sin(2 * np.pi * hz * t(frames, rate))


def channels(*columns):
    return np.stack(columns, axis=1).astype(np.float32)


CASES = [
    dict(name="shaper_defaults",
         doc="one voice, no arguments: the presets and shape 0.1",
         score="""
new
frames 4096
"""),
    dict(name="shaper_floats",
         doc="three shaped voices set by floats, then reshaped and retuned mid-render",
         score="""
new 3 -1 1 0
frames 8192
@0 2 float 220
@0 3 float 331.5
@0 4 float 97
@0 5 float 0.25
@0 7 float 0.8
@0 0 shape 1 0.5
@0 0 shape 2 -0.7
@0 0 shape 3 0.02
@2048 3 float -440
@2048 6 float 0.05
@4096 0 shape 2 1.5
@4096 0 shape 1 -0.3
@6144 2 float 1e-6
"""),
    dict(name="ptr_signals",
         doc="PTR mode, frequencies and symmetries as signals",
         score="""
new 2 -0.8 0.9 1
frames 8192
connect 2 0
connect 3 1
connect 4 2
connect 5 3
""",
         inputs=lambda f, r: channels(
             sine(f, r, 0.7, 300, 250), sine(f, r, 1.3, 1200, 900),
             sine(f, r, 2.1, 0.5, 0.45), np.linspace(-0.2, 1.2, f))),
    dict(name="ptr_floats_in_block_256",
         doc="PTR mode in a 256-frame block at 48 kHz, float bounds inverted on the way",
         score="""
new 4 -0.5 0.5 1
sr 48000
vs 256
frames 8192
@0 2 float 110
@0 3 float 165
@0 4 float 247.5
@0 5 float 370
@0 8 float 0.125
@0 9 float 0.875
@2048 1 float -0.75
@3072 0 float -0.9
@3072 1 float 0.9
@5120 0 float 2
"""),
    dict(name="raised_bound_kept",
         doc="an upper bound float below the lower one keeps its raise; a negative frequency "
             "float before the first block counts by its magnitude",
         score="""
new 2 -0.5 0.5 0
frames 4096
@0 2 float -300
@0 3 float 700
@1024 1 float -0.8
@2048 0 float -1
@3072 1 float 0.75
"""),
    dict(name="shaper_in_block_16",
         doc="a 16-frame block, floats and a symmetry signal",
         score="""
new 3 -1 1 0
vs 16
frames 4096
connect 6 0
@0 2 float 1500
@0 3 float 2500
@0 4 float 60
@1024 0 dc 0 1 0
@2048 3 float 4000
""",
         inputs=lambda f, r: channels(np.linspace(0, 1, f))),
    dict(name="bounds_as_signals",
         doc="both outer bounds as signals that cross, three voices",
         score="""
new 3 -1 1 0
frames 8192
connect 0 0
connect 1 1
@0 2 float 500
@0 3 float 700
@0 4 float 900
""",
         inputs=lambda f, r: channels(
             sine(f, r, 3, -0.5, 0.6), sine(f, r, 2, 0.5, 0.6))),
    dict(name="modulation",
         doc="the modulation matrix: on, changed, an out-of-range voice, off; the fmax ceiling",
         score="""
new 3 -1 1 0
frames 16384
@0 2 float 150
@0 3 float 220
@0 4 float 330
@0 0 fm 1 2 3.5
@0 0 fm 2 3 -8
@0 0 fm 3 1 100
@4096 0 fm 1 2 0
@4096 0 fm 2 1 12.25
@4096 0 fm 4 1 1
@8192 0 fmax 400
@10240 0 fmax 20000
@12288 0 fmoff
""",
         console=["error: ERROR - invalid cross mod argument"]),
    dict(name="modulation_ptr_signals",
         doc="PTR mode: modulation over signal frequencies",
         score="""
new 2 -1 1 1
frames 8192
connect 2 0
connect 3 0
@0 0 fm 1 2 6
@0 0 fm 2 1 2.5
@0 0 fm 2 2 1
""",
         inputs=lambda f, r: channels(sine(f, r, 0.5, 400, 350))),
    dict(name="dc_blockers",
         doc="DC blockers switched per voice, an integer flag past the low 8 bits, off again",
         score="""
new 3 -0.2 1 0
frames 16384
@0 2 float 0.5
@0 3 float 60
@0 4 float 800
@0 7 float 0.97
@0 0 dc 1 0 1
@4096 0 dc 0 1.9 0 1
@8192 0 dc 256 257 -1
@12288 0 dc 0
"""),
    dict(name="dc_blockers_ptr",
         doc="PTR mode, DC blockers over asymmetric voices fed by signals",
         score="""
new 2 0 1 1
frames 8192
connect 4 1
@0 2 float 40
@0 3 float 2500
@0 0 dc 1 1
""",
         inputs=lambda f, r: channels(np.zeros(f), sine(f, r, 1.5, 0.3, 0.29))),
    dict(name="exact_contacts",
         doc="PTR mode with exact contacts: a chain with one frequency signal, switched off and on",
         score="""
new 4 -1 1 1
frames 8192
connect 3 0
@0 2 float 110
@0 4 float 220
@0 5 float 275
@0 0 exact 1
@4096 0 exact 0
@6144 0 exact 1
""",
         inputs=lambda f, r: channels(sine(f, r, 0.7, 165, 40))),
    dict(name="shaping_over_signals",
         doc="shaper mode: shape amounts across their range on signal-driven voices",
         score="""
new 4 -0.6 0.6 0
frames 8192
connect 2 0
connect 3 0
connect 6 1
@0 4 float 1000
@0 5 float 3000
@0 0 shape 1 1
@0 0 shape 2 -1
@0 0 shape 3 -0.05
@0 0 shape 4 0.75
@4096 0 shape 1 0.1
@4096 0 shape 2 -0.1
""",
         inputs=lambda f, r: channels(
             sine(f, r, 4, 700, 600), sine(f, r, 0.9, 0.5, 0.48))),
    dict(name="creation_clamps",
         doc="a voice count above 10 and a mode above 1",
         score="""
new 14 -1 1 7
frames 2048
@0 11 float 2000
"""),
    dict(name="creation_fractions",
         doc="fractional voice count and mode truncate; a symbol bound reads 0",
         score="""
new 2.9 foo 0.5 -3
frames 2048
"""),
    dict(name="connect_and_disconnect",
         doc="signals connected and disconnected at DSP restarts; the voice keeps the last signal",
         score="""
new 2 -1 1 0
frames 16384
connect 2 0
@0 3 float 300
@4096 disconnect 2
@4096 dsp
@6144 2 float 150
@8192 connect 3 1
@8192 connect 5 2
@8192 dsp
@12288 disconnect 3
@12288 disconnect 5
@12288 dsp
""",
         inputs=lambda f, r: channels(
             sine(f, r, 1, 500, 300), sine(f, r, 0.5, 900, 500), sine(f, r, 3, 0.5, 0.4))),
    dict(name="float_then_disconnect",
         doc="a float sent to a connected inlet just before the signal is disconnected counts",
         score="""
new 2 -1 1 0
frames 4096
connect 4 0
@0 2 float 300
@0 3 float 450
@2048 4 float 0.05
@2048 disconnect 4
@2048 dsp
""",
         inputs=lambda f, r: channels(sine(f, r, 2, 0.5, 0.3))),
    dict(name="floats_on_connected_inlets",
         doc="floats on inlets that carry a signal change nothing while the signal is there",
         score="""
new 2 -1 1 1
frames 8192
connect 2 0
connect 4 1
@0 3 float 250
@2048 2 float 50
@2048 4 float 0.01
@4096 2 float 3000
""",
         inputs=lambda f, r: channels(
             sine(f, r, 1, 400, 300), sine(f, r, 2, 0.5, 0.3))),
]
