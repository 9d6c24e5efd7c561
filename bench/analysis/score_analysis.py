#!/usr/bin/python3
"""Scores Velmar's music analysis beside qm-dsp's and aubio's on the generated test set.

    score_analysis.py BUILD_FOLDER [--set FOLDER] [--detail] [--speed]

Makes the test set (make_test_set.py) in FOLDER unless it is there, runs `velmar-render --analyse`
and bench/velmar_analysis_peers (qm-dsp, aubio) on every song, and prints, library by library:
beat F-measure at 70 ms (and again without the beats found before the music starts or after it
ends); tempo within 4 % (and within 4 % up to octave errors: x2, x1/2, x3, x1/3); downbeat F-measure at 70 ms; meter right; mir_eval's weighted key score; tuning error in cents.
qm-dsp is told each song's true beats per bar, which it cannot find itself. Songs without a steady
beat are scored only on whether the library said so. Uses Debian's python3-mir-eval.

--speed also makes a 10-minute stereo file of the set's songs one after the other and times the
analysis of it on one core: bench/velmar_analysis_speed (the analysis alone, samples in memory) and
velmar-render --analyse (loading the file too), each as CPU seconds against the file's length.
"""

import argparse
import glob
import json
import os
import subprocess
import sys

import mir_eval
import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
LIBRARIES = ["velmar", "qm-dsp", "aubio"]
FINDS_KEY = {"velmar", "qm-dsp"}  # aubio finds beats and tempo only
WINDOW = 0.07  # seconds either side of a true beat


def velmar(build, wav):
    render = os.path.join(build, "tools", "velmar-render_artefacts", "Release", "velmar-render")
    out = subprocess.run([render, "--analyse", "--quiet", wav], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def peers(build, wav, meter):
    tool = os.path.join(build, "bench", "velmar_analysis_peers")
    samples = subprocess.run(["sox", wav, "-t", "f32", "-c", "1", "-"], check=True, capture_output=True).stdout
    rate = subprocess.run(["soxi", "-r", wav], check=True, capture_output=True, text=True).stdout.strip()
    out = subprocess.run([tool, rate, str(meter)], input=samples, check=True, capture_output=True)
    out.stdout = out.stdout.decode()
    found = {}
    for line in out.stdout.splitlines():
        name, _, text = line.partition(" ")
        found[name] = json.loads(text)
    return found


def tempo_right(truth, found, octaves):
    if not found:
        return 0.0
    factors = [1.0, 2.0, 0.5, 3.0, 1.0 / 3.0] if octaves else [1.0]
    return float(any(abs(found - truth * f) <= 0.04 * truth * f for f in factors))


def beat_f(reference, estimated):
    return mir_eval.beat.f_measure(numpy.array(reference), numpy.array(estimated), f_measure_threshold=WINDOW)


def within_music(truth, beats):
    # The beats found where the song plays: a tracker that carries its grid on through the silent
    # tail is not judged on that here.
    return [b for b in beats if truth["beats"][0] - WINDOW <= b <= truth["beats"][-1] + WINDOW]


def score(truth, found, finds_key):
    scores = {"beat_f": beat_f(truth["beats"], found["beats"]),
              "beat_f_music": beat_f(truth["beats"], within_music(truth, found["beats"])),
              "tempo": tempo_right(truth["bpm"], found["bpm"], False),
              "tempo_octave": tempo_right(truth["bpm"], found["bpm"], True)}
    if found.get("meter") is not None:
        scores["downbeat_f"] = beat_f(truth["downbeats"], found["downbeats"])
        scores["meter"] = float(found["meter"] == truth["meter"])
    if finds_key:
        scores["key"] = mir_eval.key.weighted_score(truth["key"], found["key"]) if found["key"] else 0.0
    if found.get("tuning_cents") is not None:
        scores["tuning_error"] = abs(found["tuning_cents"] - truth["tuning_cents"])
    return scores


def speed(build, folder):
    ten_minutes = os.path.join(folder, "ten-minutes.wav")
    songs = sorted(glob.glob(os.path.join(folder, "rock_*.wav")) + glob.glob(os.path.join(folder, "waltz_*.wav")))
    subprocess.run(["sox"] + songs * 3 + [ten_minutes, "trim", "0", "600"], check=True)
    bench = os.path.join(build, "bench", "velmar_analysis_speed_artefacts", "Release", "velmar_analysis_speed")
    print(subprocess.run(["taskset", "-c", "0", bench, ten_minutes], check=True, capture_output=True,
                         text=True).stdout.strip())
    render = os.path.join(build, "tools", "velmar-render_artefacts", "Release", "velmar-render")
    before = os.times()
    subprocess.run(["taskset", "-c", "0", render, "--analyse", "--quiet", ten_minutes], check=True,
                   stdout=subprocess.DEVNULL)
    after = os.times()
    used = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    print("velmar-render --analyse, load included: %.2f s of CPU, %.2f %% of its length" % (used, used / 6.0))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--set", default="/tmp/velmar-analysis-set")
    parser.add_argument("--detail", action="store_true", help="print every song's scores too")
    parser.add_argument("--speed", action="store_true", help="time the analysis of a 10-minute file too")
    arguments = parser.parse_args()

    if not glob.glob(os.path.join(arguments.set, "*.json")):
        subprocess.run([sys.executable, os.path.join(HERE, "make_test_set.py"), arguments.set], check=True)

    table = {name: {} for name in LIBRARIES}
    unsteady = {name: [] for name in LIBRARIES}
    for truth_file in sorted(glob.glob(os.path.join(arguments.set, "*.json"))):
        truth = json.load(open(truth_file))
        wav = truth_file[:-5] + ".wav"
        found = peers(arguments.build, wav, truth["meter"] or 4)
        found["velmar"] = velmar(arguments.build, wav)
        song = os.path.basename(truth_file)[:-5]
        for name in LIBRARIES:
            if not truth["steady"]:
                unsteady[name].append(found[name]["bpm"] is None)
                continue
            scores = score(truth, found[name], name in FINDS_KEY)
            if arguments.detail:
                print("%-28s %-7s %s" % (song, name, " ".join("%s=%.2f" % kv for kv in sorted(scores.items()))))
            for measure, value in scores.items():
                table[name].setdefault(measure, []).append(value)

    measures = [("beat_f", "beat F (70 ms)"), ("beat_f_music", "beat F, music only"), ("tempo", "tempo 4 %"), ("tempo_octave", "tempo 4 %, octaves"),
                ("downbeat_f", "downbeat F"), ("meter", "meter right"), ("key", "key (weighted)"),
                ("tuning_error", "tuning error, cents: mean"), ("tuning_max", "tuning error, cents: worst")]
    print("\n%-28s" % "measure (mean over songs)" + "".join("%10s" % n for n in LIBRARIES))
    for measure, label in measures:
        row = "%-28s" % label
        for name in LIBRARIES:
            values = table[name].get("tuning_error" if measure == "tuning_max" else measure)
            row += "%10s" % ("-" if not values else "%.3f" % (max(values) if measure == "tuning_max" else numpy.mean(values)))
        print(row)
    row = "%-28s" % "free time: 'no steady beat'"
    for name in LIBRARIES:
        row += "%10s" % ("%d of %d" % (sum(unsteady[name]), len(unsteady[name])))
    print(row)
    print("\n%d songs in %s" % (len(table["velmar"].get("beat_f", [])), arguments.set))
    if arguments.speed:
        speed(arguments.build, arguments.set)


if __name__ == "__main__":
    main()
