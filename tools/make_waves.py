#!/usr/bin/env python3
"""Generates the two new-network chimes: src/res/waves/new_open.wav and new_secured.wav.

Both are 11025 Hz, 8-bit unsigned, mono PCM with an exact number of samples. The open network gets a
short bright rising pair of notes; the secured one a longer, lower falling three-note chime, so the two
are told apart without looking. Standard library only; the output is the same on every run.

    tools/make_waves.py [output folder]      (default: src/res/waves next to this script's project)
"""

import math
import os
import sys
import wave

RATE = 11025

# Bell-like partials: (ratio to the note, relative level, decay rate multiplier).
PARTIALS = ((1.0, 1.0, 1.0), (2.0, 0.35, 1.8), (3.0, 0.12, 2.6), (4.2, 0.05, 3.5))


def chime(length, notes, decay, level):
    """notes: (start in seconds, frequency in Hz, loudness). Each note rings on, decaying, under the next."""
    out = [0.0] * length
    for start, freq, loud in notes:
        first = int(start * RATE)
        for i in range(first, length):
            t = (i - first) / RATE
            attack = min(1.0, t / 0.004)  # 4 ms rise: no click at the onset
            v = 0.0
            for ratio, part_level, part_decay in PARTIALS:
                if freq * ratio > 0.45 * RATE:
                    continue  # above what 11025 Hz can carry: it would fold back as a harsh tone
                v += part_level * math.exp(-decay * part_decay * t) * math.sin(2 * math.pi * freq * ratio * t)
            out[i] += loud * attack * v
    peak = max(abs(v) for v in out) or 1.0
    fade = int(0.015 * RATE)  # the last 15 ms fade to silence so the sound ends without a click
    samples = bytearray()
    for i, v in enumerate(out):
        gain = level / peak
        if i >= length - fade:
            gain *= (length - 1 - i) / fade
        samples.append(max(0, min(255, 128 + round(127 * v * gain))))
    return bytes(samples)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(RATE)
        w.writeframes(samples)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src", "res", "waves")
    os.makedirs(folder, exist_ok=True)
    # 1862 samples, about 0.17 s: C6 then G6, quick and light.
    open_chime = chime(1862, ((0.0, 1046.5, 0.8), (0.065, 1568.0, 1.0)), decay=14.0, level=0.75)
    # 3922 samples, about 0.36 s: E5, C5, A4 falling, darker and longer.
    secured_chime = chime(3922, ((0.0, 659.3, 1.0), (0.11, 523.3, 0.9), (0.22, 440.0, 0.9)), decay=9.0, level=0.8)
    assert len(open_chime) == 1862 and len(secured_chime) == 3922
    write(os.path.join(folder, "new_open.wav"), open_chime)
    write(os.path.join(folder, "new_secured.wav"), secured_chime)


if __name__ == "__main__":
    main()
