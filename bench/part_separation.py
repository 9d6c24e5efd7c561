#!/usr/bin/python3
"""How well the part (velmar-render --part) takes out or keeps what sits at one place of the stereo image.

Makes its own song: a voice from espeak-ng at the centre, and a guitar, a piano and strings that
fluidsynth renders from MIDI files written here, each a mono stem placed with constant-power
panning (guitar -0.6, piano +0.5, strings +0.9). Renders the mix with velmar-render at "all" and with
each part, aligns every output to the input (the engine's delay), and measures with mir_eval's
BSS-eval decomposition (512-tap distortion filters) against the known stems' stereo images:

  sides     each source's level change against the render at "all" (its projection's energy): the
            centre source should fall by 20 dB or more, each side source change by 1 dB or less;
            beside left-minus-right ((L - R) / 2 and its negative), the oracle soft mask's
            complement (the mix less the oracle's voice) and the mix without the voice at all,
            which shows the lowest level the decomposition can read on this song.
  centre,   SDR and SIR of the output as an estimate of the target source (the voice; the guitar
  position  for position -0.6), and the SIR gain over the mix itself; beside the oracle soft mask
            (each bin of the mix's STFT times |target|^2 / sum |source|^2 from the known stems: the
            upper bound) and the left-minus-right family's linear counterpart ((L + R) / 2 for the
            centre, the constant-power beam L cos a + R sin a towards the position). The goal is
            0.8 of the oracle's gain.

Run from the repository after building velmar-render:

  /usr/bin/python3 bench/part_separation.py [--velmar PATH] [--keep DIR]

Needs numpy, scipy, python3-mir-eval, espeak-ng, fluidsynth with fluid-soundfont-gm.
"""

import argparse
import math
import os
import shutil
import sys
import subprocess
import tempfile

import numpy as np
from mir_eval import separation
from scipy import signal
from scipy.io import wavfile

sys.path.insert (0, os.path.join (os.path.dirname (os.path.abspath (__file__)), "analysis"))
import midi_song  # noqa: E402
from slow_speed_quality import DEFAULT_VELMAR, RATE, SOUNDFONT, read, speech, write

SECONDS = 8.0
# (name, General MIDI program, pan position, notes as (start beat, beats, key)).
ARPEGGIO = [(b * 0.5, 0.5, k) for b, k in enumerate ([52, 55, 59, 64, 57, 60, 64, 69, 53, 57, 60, 65, 55, 59, 62, 67])]
CHORDS = [(bar * 4.0, 4.0, k) for bar, chord in enumerate ([[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]])
          for k in chord]
MELODY = [(bar * 4.0 + b, 1.0, k + 12) for bar, chord in enumerate ([[60, 64, 67, 64], [57, 60, 64, 60],
                                                                      [53, 57, 60, 57], [55, 59, 62, 59]])
          for b, k in enumerate (chord)]
INSTRUMENTS = [("guitar", 24, -0.6, ARPEGGIO * 2), ("piano", 0, 0.5, MELODY),
               ("strings", 48, 0.9, CHORDS)]
VOICE_POSITION = 0.0
GUITAR = -0.6
TAPS = 512  # mir_eval's distortion filters: the length its own evaluations use


def write_midi (path, program, notes):
    """A MIDI file of one instrument at 120 bpm (bench/analysis/midi_song.py writes it)."""
    song = midi_song.Song (seed=len (notes))
    song.program (0, program)
    for start, beats, key in notes:
        song.note (start, beats, 0, key, 90)
    beats = int (SECONDS * 2)
    song.write (path, midi_song.TempoMap (lambda beat: 120.0, beats), beats)


def fit (x, seconds=SECONDS):
    n = int (seconds * RATE)
    return np.concatenate ([x, np.zeros (max (0, n - len (x)))])[:n]


def instrument_stem (folder, name, program, notes):
    midi = os.path.join (folder, name + ".mid")
    rendered = os.path.join (folder, name + "-fluidsynth.wav")
    write_midi (midi, program, notes)
    subprocess.run (["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r", str (RATE), "-F", rendered,
                     SOUNDFONT, midi], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x = read (rendered)[0]
    return fit (x.mean (axis=1) if x.ndim > 1 else x)


def placed (mono, position):
    """Constant-power panning: left cos a, right sin a, a = (position + 1) pi / 4."""
    angle = (position + 1.0) * math.pi / 4.0
    return np.stack ([mono * math.cos (angle), mono * math.sin (angle)], axis=1)


def make_song (folder):
    """The stereo images of the sources (voice first) at equal loudness."""
    stems = [fit (speech (folder))] + [instrument_stem (folder, n, p, notes) for n, p, _, notes in INSTRUMENTS]
    stems = [0.09 * s / math.sqrt (np.mean (np.square (s))) for s in stems]
    positions = [VOICE_POSITION] + [pos for _, _, pos, _ in INSTRUMENTS]
    images = np.stack ([placed (s, pos) for s, pos in zip (stems, positions)])
    return images, positions


def render (velmar, folder, mix, options):
    source = os.path.join (folder, "mix.wav")
    target = os.path.join (folder, "out-%s.wav" % "_".join (options).replace ("-", ""))
    if not os.path.exists (source):
        wavfile_write_float (source, mix)
    subprocess.run ([velmar, source, target, "--float", "--quiet"] + options, check=True)
    return read (target)[0]


def wavfile_write_float (path, x):
    wavfile.write (path, RATE, x.astype (np.float32))


def aligned (reference, y):
    """y moved to line up with the reference (cross-correlation of the channel sums), cut to its length."""
    a, b = reference.sum (axis=1), y.sum (axis=1)
    corr = signal.fftconvolve (b, a[::-1], mode="full")
    lag = int (np.argmax (corr)) - (len (a) - 1)
    y = y[lag:] if lag >= 0 else np.concatenate ([np.zeros ((-lag, 2)), y])
    return fit_frames (y, len (reference))


def fit_frames (y, n):
    return np.concatenate ([y, np.zeros ((max (0, n - len (y)), 2))])[:n]


def projection (images, estimate, j, taps):
    """The part of the estimate that mir_eval's decomposition assigns to source j (target and its spatial distortion)."""
    s_true, e_spat, _, _ = separation._bss_decomp_mtifilt_images (images, estimate, j, taps)
    return s_true + e_spat


def energy_db (x):
    return 10.0 * math.log10 (max (float (np.sum (np.square (x))), 1e-20))


def sdr_sir (images, estimate, j, taps):
    sdr, _, sir, _ = separation._bss_image_crit (*separation._bss_decomp_mtifilt_images (images, estimate, j, taps))
    return sdr, sir


def oracle (images, mix, j):
    """The known stems' soft mask: each channel's STFT bin times |S_j|^2 / sum_i |S_i|^2."""
    out = np.zeros_like (mix)
    for ch in range (2):
        _, _, m = signal.stft (mix[:, ch], nperseg=2048)
        powers = [np.abs (signal.stft (images[i, :, ch], nperseg=2048)[2]) ** 2 for i in range (len (images))]
        mask = powers[j] / (sum (powers) + 1e-12)
        out[:, ch] = fit (signal.istft (mask * m, nperseg=2048)[1])
    return out


def both (mono):
    return np.stack ([mono, mono], axis=1)


def level_changes (images, estimate, base, taps):
    """Each source's level in the estimate against its level in the base, in dB."""
    return [energy_db (projection (images, estimate, j, taps)) - energy_db (projection (images, base, j, taps))
            for j in range (len (images))]


def sides_rows (velmar, folder, images, taps, baselines):
    """(label, level change of each source) for the ways of taking the centre out."""
    mix = images.sum (axis=0)
    whole = aligned (mix, render (velmar, folder, mix, []))
    rows = [("velmar --part sides", level_changes (images, aligned (mix, render (velmar, folder, mix, ["--part", "sides"])),
                                                   whole, taps))]
    if baselines:
        left, right = mix[:, 0], mix[:, 1]
        no_voice = aligned (mix, render (velmar, folder, mix, ["--part", "sides", "--band", "120-9000"]))
        rows += [("velmar no voice", level_changes (images, no_voice, whole, taps)),
                 ("left minus right", level_changes (images, np.stack ([(left - right) / 2, (right - left) / 2], axis=1),
                                                     mix, taps)),
                 ("oracle soft mask", level_changes (images, mix - oracle (images, mix, 0), mix, taps)),
                 ("no centre at all", level_changes (images, images[1:].sum (axis=0), mix, taps))]
    return rows


def target_rows (velmar, folder, images, taps, baselines):
    """(title, [(label, SDR, SIR gain over the mix)]) for each way of keeping one source, velmar first."""
    mix = images.sum (axis=0)
    left, right = mix[:, 0], mix[:, 1]
    guitar = 1
    angle = (GUITAR + 1.0) * math.pi / 4.0
    targets = [("centre (voice)", 0, ["--part", "centre"], both ((left + right) / 2), "(L+R)/2"),
               ("position -0.6 (guitar)", guitar, ["--part", "%g" % GUITAR],
                both (left * math.cos (angle) + right * math.sin (angle)), "beam"),
               ("voice only (band)", 0, ["--part", "centre", "--band", "120-9000"], both ((left + right) / 2),
                "(L+R)/2")]
    if not baselines:
        targets = targets[:2]
    tables = []
    for title, j, options, crude, crude_name in targets:
        _, mix_sir = sdr_sir (images, mix, j, taps)
        estimates = [("velmar", aligned (mix, render (velmar, folder, mix, options)))]
        if baselines:
            estimates += [("oracle soft mask", oracle (images, mix, j)), (crude_name, crude)]
        rows = []
        for label, y in estimates:
            sdr, sir = sdr_sir (images, y, j, taps)
            rows.append ((label, sdr, sir, sir - mix_sir))
        tables.append ((title, mix_sir, rows))
    return tables


def main():
    parser = argparse.ArgumentParser (description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument ("--velmar", default=DEFAULT_VELMAR)
    parser.add_argument ("--keep", help="keep the files in this folder")
    args = parser.parse_args()
    folder = args.keep or tempfile.mkdtemp (prefix="velmar-part-")
    os.makedirs (folder, exist_ok=True)

    images, positions = make_song (folder)
    names = ["voice"] + [n for n, _, _, _ in INSTRUMENTS]

    print ("sides: level change of each source (dB) against the render at \"all\"")
    print ("%-22s" % "" + "".join ("%10s" % ("%s %+.1f" % (n, p)) for n, p in zip (names, positions)))
    for label, changes in sides_rows (args.velmar, folder, images, TAPS, baselines=True):
        print ("%-22s" % label + "".join ("%10.1f" % c for c in changes))
    print ("(\"no centre at all\" is the mix without the voice: the lowest the decomposition can read)")

    print ("\ntarget: SDR, SIR (dB), SIR gain over the mix, share of the oracle's gain")
    for title, mix_sir, rows in target_rows (args.velmar, folder, images, TAPS, baselines=True):
        print (title + ": mix SIR %.1f" % mix_sir)
        oracle_gain = dict ((label, gain) for label, _, _, gain in rows)["oracle soft mask"]
        for label, sdr, sir, gain in rows:
            share = "" if label == "oracle soft mask" else "  (%.2f of oracle)" % (gain / oracle_gain)
            print ("  %-18s SDR %6.1f  SIR %6.1f  gain %6.1f" % (label, sdr, sir, gain) + share)

    if not args.keep:
        shutil.rmtree (folder)


if __name__ == "__main__":
    main()
