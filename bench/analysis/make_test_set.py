#!/usr/bin/python3
"""Makes the music analysis test set: songs written as MIDI here, rendered with fluidsynth and the
General MIDI sound font, with their true beats, downbeats, meter, key and tuning beside them.

    make_test_set.py OUTPUT_FOLDER [--only NAME ...]

Writes NAME.wav and NAME.json for every song (and the NAME.mid it was rendered from). The
detuned songs are rendered songs resampled by sox, which moves pitch and time together as a tape
running fast or slow does; their annotations are scaled with them.
"""

import argparse
import json
import math
import os
import subprocess
import sys

from midi_song import (DRUM_CHANNEL, MAJOR_PROGRESSIONS, MINOR_PROGRESSIONS, Song, TempoMap, chord,
                       key_name, scale_pitch)

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
SONG_SECONDS = 25.0

PIANO, BASS, LEAD = 0, 1, 2
KICK, SNARE, CLOSED_HAT, PEDAL_HAT, RIDE, CRASH = 36, 38, 42, 44, 51, 49


class Case:
    def __init__(self, name, bpm, meter, tonic, minor, style, end_bpm=None, intro_bars=0, detune=0.0,
                 of=None):
        self.name, self.bpm, self.end_bpm, self.meter = name, bpm, end_bpm or bpm, meter
        self.tonic, self.minor, self.style = tonic, minor, style
        self.intro_bars, self.detune, self.of = intro_bars, detune, of


def cases():
    rock = [(60, 0, False), (72, 9, True), (84, 7, False), (96, 4, True), (108, 2, False), (120, 11, True),
            (128, 5, False), (136, 2, True), (150, 10, False), (165, 7, True), (180, 3, False), (200, 0, True)]
    out = [Case("rock_%03d" % bpm, bpm, 4, tonic, minor, "rock") for bpm, tonic, minor in rock]
    waltz = [(90, 9, False), (120, 6, True), (150, 4, False), (180, 1, True)]
    out += [Case("waltz_%03d" % bpm, bpm, 3, tonic, minor, "waltz") for bpm, tonic, minor in waltz]
    swing = [(100, 8, False), (140, 5, True), (170, 1, False)]
    out += [Case("swing_%03d" % bpm, bpm, 4, tonic, minor, "swing") for bpm, tonic, minor in swing]
    out += [Case("drift_100_115", 100, 4, 9, True, "rock", end_bpm=115),
            Case("drift_140_126", 140, 4, 7, False, "rock", end_bpm=126),
            Case("drift_waltz_110_122", 110, 3, 3, True, "waltz", end_bpm=122)]
    out += [Case("intro_116", 116, 4, 4, False, "rock", intro_bars=4),
            Case("intro_waltz_96", 96, 3, 2, True, "waltz", intro_bars=4)]
    out += [Case("piano_080", 80, 4, 11, False, "piano"), Case("piano_waltz_105", 105, 3, 8, True, "piano"),
            Case("piano_064", 64, 4, 6, False, "piano")]
    by_name = {c.name: c for c in out}
    for name, cents in (("rock_096", -38.0), ("waltz_120", -15.0), ("rock_128", 9.0), ("swing_140", 27.0),
                        ("piano_080", 44.0)):
        base = by_name[name]
        out.append(Case("detuned_%s_%s%d" % (name, "m" if cents < 0 else "p", abs(cents)), base.bpm, base.meter,
                        base.tonic, base.minor, base.style, detune=cents, of=name))
    # No steady beat: chords at free moments. The analysis should say so rather than draw a grid.
    out += [Case("rubato_chords", 60, 4, 2, False, "rubato"), Case("rubato_chords_minor", 60, 4, 9, True, "rubato"),
            Case("rubato_chords_strings", 60, 4, 5, False, "rubato")]
    return out


def drums(song, case, bar, start):
    meter, style = case.meter, case.style
    if style == "rock":
        for beat in range(meter):
            song.note(start + beat, 0.2, DRUM_CHANNEL, KICK if beat % 2 == 0 else SNARE, 100 if beat == 0 else 88)
            for eighth in (0.0, 0.5):
                song.note(start + beat + eighth, 0.1, DRUM_CHANNEL, CLOSED_HAT, 70 if eighth == 0.0 else 50)
        if bar % 4 == 0:
            song.note(start, 0.5, DRUM_CHANNEL, CRASH, 90)
    elif style == "waltz":
        song.note(start, 0.2, DRUM_CHANNEL, KICK, 105)
        for beat in range(meter):
            song.note(start + beat, 0.1, DRUM_CHANNEL, CLOSED_HAT, 80 if beat == 0 else 55)
        for beat in (1, 2):
            song.note(start + beat, 0.1, DRUM_CHANNEL, SNARE, 50)
    elif style == "swing":
        song.note(start, 0.2, DRUM_CHANNEL, KICK, 80)
        for beat in range(meter):
            song.note(start + beat, 0.3, DRUM_CHANNEL, RIDE, 85 if beat % 2 == 0 else 75)
            if beat % 2 == 1:
                song.note(start + beat, 0.1, DRUM_CHANNEL, PEDAL_HAT, 70)
                song.note(start + beat + 2.0 / 3.0, 0.2, DRUM_CHANNEL, RIDE, 60)


def harmony(song, case, degree, start):
    meter, tonic, minor, style = case.meter, case.tonic, case.minor, case.style
    notes = chord(tonic, minor, degree, 4)
    root = scale_pitch(tonic, minor, degree, 2)
    if style == "piano":
        song.note(start, meter * 0.95, PIANO, root, 70)
        for pitch in notes:
            song.note(start, meter * 0.9, PIANO, pitch, 62)
        return
    song.note(start, 0.9, BASS, root, 100)
    if meter == 4:
        song.note(start + 2, 0.9, BASS, root + 7 if style == "rock" else root, 85)
    if style == "waltz":
        for beat in (1, 2):
            for pitch in notes:
                song.note(start + beat, 0.7, PIANO, pitch, 58)
    elif style == "swing":
        for beat in (1 + 2.0 / 3.0, 3):
            for pitch in notes:
                song.note(start + beat, 0.5, PIANO, pitch, 60)
    else:
        for beat in range(meter):
            for pitch in notes:
                song.note(start + beat, 0.8, PIANO, pitch, 72 if beat == 0 else 58)


def melody(song, case, degree, start):
    meter, tonic, minor = case.meter, case.tonic, case.minor
    beat = 0.0
    while beat < meter:
        length = song.random.choice([1.0, 1.0, 2.0] if case.style != "piano" else [1.0, 2.0, 3.0])
        length = min(length, meter - beat)
        if case.style != "piano" or song.random.random() < 0.6:
            step = degree + song.random.choice([0, 2, 4, 7, 1, 3])
            song.note(start + beat, length * 0.9, LEAD if case.style != "piano" else PIANO,
                      scale_pitch(tonic, minor, step, 5), 78 if beat == 0 else 66)
        beat += length


def rubato(song, case, seconds):
    # Beat units at 60 BPM are seconds: chords held for irregular spans, no grid under them.
    moment = 0.3
    while moment < seconds - 3:
        degree = song.random.choice([0, 3, 4, 5])
        for pitch in chord(case.tonic, case.minor, degree, 4) + [scale_pitch(case.tonic, case.minor, degree, 2)]:
            song.note(moment + song.random.uniform(0.0, 0.25), 2.5, PIANO, pitch, song.random.randint(40, 70))
        moment += song.random.uniform(1.1, 3.7)


def compose(case, midi_path):
    song = Song(seed=case.of or case.name)
    song.program(PIANO, 48 if case.name.endswith("strings") else 0)
    song.program(BASS, 33)
    song.program(LEAD, 11 if case.style == "swing" else 73)

    drift = lambda b: case.bpm + (case.end_bpm - case.bpm) * min(1.0, b / (SONG_SECONDS * case.bpm / 60.0))
    total_beats = int(math.ceil(SONG_SECONDS * max(case.bpm, case.end_bpm) / 60.0)) + case.meter
    tempo = TempoMap(drift, total_beats)
    bars = 0
    while tempo.seconds((bars + 1) * case.meter) <= SONG_SECONDS:
        bars += 1

    if case.style == "rubato":
        rubato(song, case, SONG_SECONDS)
        song.write(midi_path, tempo, total_beats)
        return {"steady": False, "bpm": 0.0, "beats": [], "downbeats": [], "meter": 0}

    progressions = MINOR_PROGRESSIONS if case.minor else MAJOR_PROGRESSIONS
    progression = song.random.choice(progressions)
    for bar in range(bars):
        start = bar * case.meter
        degree = progression[bar % len(progression)]
        harmony(song, case, degree, start)
        if case.style != "piano":
            if bar >= case.intro_bars or bar % 2 == 1:
                melody(song, case, degree, start)
            if bar >= case.intro_bars:
                drums(song, case, bar, start)
        elif bar % 2 == 0:
            melody(song, case, degree, start)
    song.write(midi_path, tempo, total_beats)

    beats = [tempo.seconds(b) for b in range(bars * case.meter)]
    return {"steady": True, "bpm": 60.0 * (len(beats) - 1) / (beats[-1] - beats[0]),
            "beats": beats, "downbeats": beats[::case.meter], "meter": case.meter}


def run(command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make(case, folder):
    wav = os.path.join(folder, case.name + ".wav")
    midi = os.path.join(folder, (case.of or case.name) + ".mid")
    truth = compose(case, midi)
    truth.update({"key": key_name(case.tonic, case.minor), "tuning_cents": case.detune, "style": case.style})

    if case.detune == 0.0:
        run(["fluidsynth", "-ni", "-F", wav, "-r", str(RATE), SOUND_FONT, midi])
    else:
        source = os.path.join(folder, case.of + ".wav")
        if not os.path.exists(source):
            run(["fluidsynth", "-ni", "-F", source, "-r", str(RATE), SOUND_FONT, midi])
        # sox's speed moves pitch by these cents and shortens time by the same ratio.
        run(["sox", source, wav, "speed", "%gc" % case.detune, "rate", "-v", str(RATE)])
        ratio = 2.0 ** (case.detune / 1200.0)
        for field in ("beats", "downbeats"):
            truth[field] = [t / ratio for t in truth[field]]
        truth["bpm"] *= ratio

    with open(os.path.join(folder, case.name + ".json"), "w") as out:
        json.dump(truth, out, indent=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--only", nargs="*", help="make only the songs of these names")
    arguments = parser.parse_args()
    os.makedirs(arguments.folder, exist_ok=True)

    chosen = [c for c in cases() if not arguments.only or c.name in arguments.only]
    if arguments.only and len(chosen) != len(arguments.only):
        sys.exit("unknown song name among " + " ".join(arguments.only))
    for case in chosen:
        make(case, arguments.folder)
        print(case.name, file=sys.stderr)


if __name__ == "__main__":
    main()
