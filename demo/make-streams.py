#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the demo stations' streams: a tune of its own for each station, over
and over for some twenty seconds, as a WAV file at the stream path the
stations file gives.

Usage: make-streams.py STATIONS OUTDIR
Only stream URLs that are relative paths are written; they are made under OUTDIR.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
NOTE_SECONDS = 0.3
# A station plays on: the launcher takes a player that ends in its first
# seconds for one that failed, so a tune is played for a while (8 notes
# of 0.3 s, 8 times: 19.2 s).
TUNE_REPEATS = 8
# Semitone steps of the tune each station plays, from its own root note.
TUNES = [
    [0, 4, 7, 12, 7, 4, 0, 7],    # major arpeggio
    [0, 3, 7, 10, 7, 3, 0, -5],   # minor seventh
    [0, 4, 7, 11, 14, 11, 7, 4],  # major ninth
    [0, 2, 4, 5, 7, 9, 11, 12],   # major scale
    [0, 0, 7, 7, 9, 9, 7, 7],     # a nursery tune
    [0, 3, 5, 7, 10, 12, 10, 7],  # minor pentatonic
    [0, 12, 0, 12, 7, 19, 7, 19], # octave jumps
    [0, 4, 2, 5, 4, 7, 5, 9],     # thirds walking up
]
# A4 and the notes a whole tone apart from it, so no two stations share a key.
ROOTS = [220.0 * 2 ** (step / 12) for step in (0, 2, 4, 5, 7, 9, 11, 12)]


def stations(path):
    with open(path, encoding="utf-8-sig") as lines:
        for line in lines:
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) == 3:
                yield fields[1]


def tune(index):
    root, steps = ROOTS[index % len(ROOTS)], TUNES[index % len(TUNES)]
    samples = []
    per_note = int(RATE * NOTE_SECONDS)
    for step in steps:
        frequency = root * 2 ** (step / 12)
        for n in range(per_note):
            t = n / RATE
            # A soft attack and a decay, so that notes do not click.
            envelope = min(1.0, n / 200) * math.exp(-3.0 * t)
            value = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(
                4 * math.pi * frequency * t)
            samples.append(int(12000 * envelope * value))
    return samples


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    stations_file, out = sys.argv[1], sys.argv[2]
    for index, url in enumerate(stations(stations_file)):
        if not url or "://" in url or url.startswith("/"):
            continue
        path = os.path.join(out, url)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with wave.open(path, "wb") as sound:
            sound.setnchannels(1)
            sound.setsampwidth(2)
            sound.setframerate(RATE)
            samples = tune(index) * TUNE_REPEATS
            sound.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
