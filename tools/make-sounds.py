#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the game's two MIDI files into Resources/Sounds.

SilenceToPrestartMIDI.mid is played once at launch to get the synthesizer and
the audio device running before the first sound that matters, so it holds no
notes at all. MazeSolved.mid is the flourish heard when the ball reaches the
goal: a harp sweeping up a C major chord, a glockenspiel answering, strings
and a low piano chord underneath; under two seconds.

Run it again after changing the music: python3 tools/make-sounds.py
"""

import os
import struct
import sys

TICKS_PER_QUARTER = 480
MICROSECONDS_PER_QUARTER = 500000  # 120 beats per minute
TICKS_PER_SECOND = TICKS_PER_QUARTER * 1000000 // MICROSECONDS_PER_QUARTER


def variable_length(value):
    """A MIDI variable-length quantity: seven bits a byte, high bit = more."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def ticks(seconds):
    return round(seconds * TICKS_PER_SECOND)


def midi_file(events, end_seconds):
    """A format 0 file from (seconds, order, bytes) events; order keeps
    simultaneous events stable (set-up first, note-offs before note-ons)."""
    track = bytearray()
    tempo = struct.pack(">I", MICROSECONDS_PER_QUARTER)[1:]
    track += b"\x00\xff\x51\x03" + tempo
    now = 0
    for when, _order, data in sorted(events, key=lambda e: (ticks(e[0]), e[1])):
        at = ticks(when)
        track += variable_length(at - now) + data
        now = at
    track += variable_length(max(ticks(end_seconds) - now, 0)) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_QUARTER)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def set_up(channel, program, volume, pan, reverb):
    return [
        (0.0, 0, bytes([0xC0 | channel, program])),
        (0.0, 0, bytes([0xB0 | channel, 7, volume])),
        (0.0, 0, bytes([0xB0 | channel, 10, pan])),
        (0.0, 0, bytes([0xB0 | channel, 91, reverb])),
    ]


def note(channel, key, velocity, start, stop):
    return [
        (start, 2, bytes([0x90 | channel, key, velocity])),
        (stop, 1, bytes([0x80 | channel, key, 64])),
    ]


HARP, GLOCKENSPIEL, STRINGS, PIANO = 0, 1, 2, 3
C2, C3, C4, E4, G4, C5, E5, G5, C6, E6, G6, C7 = 36, 48, 60, 64, 67, 72, 76, 79, 84, 88, 91, 96


def maze_solved():
    events = []
    events += set_up(HARP, 46, 110, 52, 70)  # Orchestral Harp
    events += set_up(GLOCKENSPIEL, 9, 80, 76, 80)  # Glockenspiel
    events += set_up(STRINGS, 48, 84, 64, 90)  # String Ensemble 1
    events += set_up(PIANO, 0, 96, 56, 60)  # Acoustic Grand Piano
    # The sweep: each string rings on under the ones that follow.
    for index, key in enumerate([C5, E5, G5, C6, E6]):
        events += note(HARP, key, 92 + 6 * index, 0.07 * index, 1.55)
    # The arrival, just after the sweep's top note.
    arrival = 0.36
    events += note(GLOCKENSPIEL, G6, 70, arrival, 0.9)
    events += note(GLOCKENSPIEL, C7, 84, arrival + 0.12, 1.5)
    for key in [C4, E4, G4, C5]:
        events += note(STRINGS, key, 72, arrival, 1.6)
    for key in [C2, C3]:
        events += note(PIANO, key, 88, arrival, 1.5)
    return midi_file(events, 1.9)


def silence():
    return midi_file([], 0.5)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "Resources", "Sounds")
    os.makedirs(folder, exist_ok=True)
    for name, data in [("SilenceToPrestartMIDI.mid", silence()), ("MazeSolved.mid", maze_solved())]:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
