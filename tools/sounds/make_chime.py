#!/usr/bin/env python3
"""Writes Qor's countdown chime (circles.wav): two bell-like strikes, our own sound.

Usage: make_chime.py OUT.wav

Each strike sums a few inharmonic partials of a struck bell (ratios 1, 2.76, 5.40 of the
fundamental) with exponential decays; 22050 Hz, 16-bit mono PCM, about 1.4 s. The file
is written through a temporary file and is the same at every run.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
PARTIALS = [(1.0, 1.0, 3.0), (2.76, 0.5, 5.0), (5.40, 0.25, 8.0)]  # ratio, gain, decay 1/s


def strike(fundamental, start, length, samples):
    for i in range(int(length * RATE)):
        t = i / RATE
        v = sum(g * math.exp(-d * t) * math.sin(2 * math.pi * fundamental * r * t)
                for r, g, d in PARTIALS)
        attack = min(1.0, t / 0.004)
        samples[int(start * RATE) + i] += v * attack


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    samples = [0.0] * int(1.4 * RATE)
    strike(880.0, 0.0, 0.9, samples)
    strike(659.25, 0.45, 0.9, samples)
    peak = max(abs(s) for s in samples) or 1.0
    frames = b"".join(struct.pack("<h", int(32000 * s / peak * 0.8)) for s in samples)
    tmp = out + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
