"""Songs written as standard MIDI files, with the beat, bar, key and tempo they were written with.

A song is a list of notes on a grid of beats; the tempo map turns beats into seconds, so the
annotations are exact: they are where the notes were placed, not where anything heard them.
"""

import random
import struct

TICKS_PER_BEAT = 480
DRUM_CHANNEL = 9

PITCH_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]

# Scale steps and the chords (root step in the scale, minor third?) a progression is drawn from.
MAJOR_STEPS = [0, 2, 4, 5, 7, 9, 11]
MINOR_STEPS = [0, 2, 3, 5, 7, 8, 11]  # harmonic minor: the raised seventh makes a major dominant
MAJOR_PROGRESSIONS = [[0, 4, 5, 3], [0, 3, 4, 0], [0, 5, 3, 4], [0, 3, 0, 4]]
MINOR_PROGRESSIONS = [[0, 3, 4, 0], [0, 5, 3, 4], [0, 3, 5, 4], [0, 4, 0, 3]]


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class TempoMap:
    """Beats to seconds through a tempo that may change at any beat."""

    def __init__(self, bpm_at_beat, total_beats):
        # bpm_at_beat(b) is the tempo of beat b (constant across that beat).
        self.bpms = [bpm_at_beat(b) for b in range(total_beats + 1)]
        self.starts = [0.0]
        for bpm in self.bpms:
            self.starts.append(self.starts[-1] + 60.0 / bpm)

    def seconds(self, beat):
        whole = min(int(beat), len(self.bpms) - 1)
        return self.starts[whole] + (beat - whole) * 60.0 / self.bpms[whole]


class Song:
    def __init__(self, seed):
        self.random = random.Random(seed)
        self.notes = []  # (start beat, length in beats, channel, pitch, velocity)
        self.programs = {}  # channel -> General MIDI program

    def program(self, channel, number):
        self.programs[channel] = number

    def note(self, beat, length, channel, pitch, velocity):
        # A little human timing and loudness, the same for every library that listens.
        jitter = self.random.gauss(0.0, 0.004)
        velocity = max(1, min(127, int(velocity + self.random.randint(-6, 6))))
        self.notes.append((max(0.0, beat + jitter), length, channel, pitch, velocity))

    def write(self, path, tempo_map, total_beats):
        events = []  # (tick, order, bytes): note-offs sort before note-ons at the same tick
        for beat in range(total_beats + 1):
            micros = int(round(60_000_000 / tempo_map.bpms[beat]))
            events.append((beat * TICKS_PER_BEAT, 0, b"\xff\x51\x03" + micros.to_bytes(3, "big")))
        for channel, number in self.programs.items():
            events.append((0, 1, bytes([0xC0 | channel, number])))
        for start, length, channel, pitch, velocity in self.notes:
            on = int(round(start * TICKS_PER_BEAT))
            off = max(on + 1, int(round((start + length) * TICKS_PER_BEAT)))
            events.append((on, 3, bytes([0x90 | channel, pitch, velocity])))
            events.append((off, 2, bytes([0x80 | channel, pitch, 0])))
        events.sort(key=lambda e: (e[0], e[1]))

        track = bytearray()
        now = 0
        for tick, _, data in events:
            track += variable_length(tick - now) + data
            now = tick
        track += variable_length(TICKS_PER_BEAT * 2) + b"\xff\x2f\x00"

        with open(path, "wb") as out:
            out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT))
            out.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def key_name(tonic, minor):
    return PITCH_NAMES[tonic] + (" minor" if minor else " major")


def scale_pitch(tonic, minor, degree, octave):
    steps = MINOR_STEPS if minor else MAJOR_STEPS
    return 12 * (octave + 1) + tonic + steps[degree % 7] + 12 * (degree // 7)


def chord(tonic, minor, degree, octave):
    return [scale_pitch(tonic, minor, degree + step, octave) for step in (0, 2, 4)]
