#!/usr/bin/python3
"""Sound at slow speeds, pitch shifts and transients: Velmar beside Rubber Band R3 and SoundTouch.

Generates its own test material (tones after silence, a tone with harmonics, a soft attack,
a plucked note, speech from espeak-ng, a short piece rendered by fluidsynth from a MIDI file
written here, a 3 ms click), runs velmar-render, `rubberband -3` and `soundstretch` on the
same files and prints one table per goal:

  level     output level against the input, in dB, at each speed and pitch shift. A tone's
            level is the RMS of its steady part; a plucked note, speech and music are
            compared over time-aligned 0.25 s windows (mean of the per-window differences).
  sweep     steady pure tones over a sweep of frequencies at 44.1 and 48 kHz, per pitch shift:
            the worst level difference and the tone where it happens.
  click     a 3 ms click at 50 % and 25 %: its span (how long its 1 ms envelope, after a
            600 Hz high-pass, stays within 10 dB of its peak), its strongest echo (the
            envelope more than 3 ms from the peak, against the peak) and its timing (where
            the envelope first reaches 10 dB below the peak, against the input's time / speed).
  formant   speech at +5 semitones with formants kept: the RMS difference in dB between the
            cepstrally smoothed spectra of input and output over voiced frames (100 Hz to
            5 kHz, and 1 to 2.5 kHz alone).
  unchanged transparency at 100 % (SNR against the input) and the pitch error of a tone.

Run from the repository after building velmar-render:

  /usr/bin/python3 bench/slow_speed_quality.py [--velmar PATH] [--only level,sweep,click,formant,unchanged]

Needs numpy and scipy (Debian's python3-numpy, python3-scipy), rubberband-cli, soundstretch,
espeak-ng, fluidsynth with fluid-soundfont-gm. Files go to a temporary folder (--keep DIR keeps them).
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal
from scipy.io import wavfile

RATE = 44100
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
DEFAULT_VELMAR = os.path.join (os.path.dirname (os.path.abspath (__file__)), "..", "build", "tools",
                               "velmar-render_artefacts", "Release", "velmar-render")

SPEEDS = [25, 33, 50, 75, 150, 200, 400, -50]
PITCHES = [-12, -7, -2, -1, 1, 2, 7, 12]
SWEEP_HZ = [220.0, 440.0, 700.0, 1000.0, 1050.0, 2000.0, 3000.0]
TOOLS = ["Velmar", "R3", "SoundTouch"]


# ---------------------------------------------------------------------------------------------
# Material

def silence (seconds, rate=RATE):
    return np.zeros (int (seconds * rate))


def tone (partials, seconds, rate=RATE, fade_in=0.0, decay=None):
    """Sum of (frequency, amplitude) partials after 0.5 s of silence, with 0.5 s of silence after."""
    t = np.arange (int (seconds * rate)) / rate
    x = sum (a * np.sin (2 * np.pi * f * t) for f, a in partials)
    if fade_in > 0:
        x *= np.minimum (1.0, t / fade_in)
    if decay is not None:
        x *= np.exp (-t / decay)
    return np.concatenate ([silence (0.5, rate), x, silence (0.5, rate)])


def pure_tone (hz=440.0, rate=RATE, seconds=4.0):
    return tone ([(hz, 0.3)], seconds, rate)


def harmonic_tone ():
    return tone ([(220.0 * k, 0.3 / k) for k in range (1, 9)], 4.0)


def soft_attack ():
    return tone ([(440.0, 0.3)], 4.0, fade_in=0.05)


def plucked ():
    # A guitar-like note: harmonics decaying faster the higher they are.
    t = np.arange (int (3.0 * RATE)) / RATE
    x = sum ((0.4 / k) * np.exp (-t * (1.0 + 0.6 * k)) * np.sin (2 * np.pi * 196.0 * k * t) for k in range (1, 12))
    attack = np.minimum (1.0, t / 0.002)
    return np.concatenate ([silence (0.5), x * attack, silence (0.5)])


def click ():
    # 3 ms of seeded noise struck at once and dying away (down 36 dB at its end), 1 s into the file.
    rng = np.random.default_rng (3)
    t = np.arange (int (0.003 * RATE)) / RATE
    burst = rng.uniform (-0.9, 0.9, len (t)) * np.exp (-t / 0.00072)
    return np.concatenate ([silence (1.0), burst, silence (1.5)])


CLICK_START = 1.0  # seconds


def speech (folder):
    path = os.path.join (folder, "espeak.wav")
    text = ("The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore, "
            "and every morning we practise the passage slowly.")
    subprocess.run (["espeak-ng", "-s", "150", "-w", path, text], check=True)
    rate, x = wavfile.read (path)
    x = x.astype (np.float64) / 32768.0
    x = signal.resample_poly (x, RATE, rate)
    x *= 0.4 / np.max (np.abs (x))
    return np.concatenate ([silence (0.3), x, silence (0.3)])


def write_midi (path):
    """A format-0 MIDI file: a piano playing a melody over chords and a bass line, 8 s at 120 bpm."""
    ticks = 480
    events = []  # (tick, bytes)

    def note (start_beats, beats, key, velocity, channel=0):
        on = int (start_beats * ticks)
        off = int ((start_beats + beats) * ticks)
        events.append ((on, bytes ([0x90 | channel, key, velocity])))
        events.append ((off, bytes ([0x80 | channel, key, 0])))

    chords = [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]]
    melody = [72, 74, 76, 79, 77, 76, 74, 72, 69, 71, 72, 74, 76, 74, 72, 71]
    for bar, chord in enumerate (chords):
        for key in chord:
            note (bar * 4, 4, key, 70)
        note (bar * 4, 2, chord[0] - 24, 90, 1)
        note (bar * 4 + 2, 2, chord[0] - 17, 85, 1)
    for i, key in enumerate (melody):
        note (i, 0.9, key, 100)
    events.sort (key=lambda e: e[0])

    def varlen (value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert (0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes (out)

    track = bytearray()
    track += varlen (0) + bytes ([0xC0, 0])   # piano
    track += varlen (0) + bytes ([0xC1, 32])  # acoustic bass
    last = 0
    for tick, data in events:
        track += varlen (tick - last) + data
        last = tick
    track += varlen (ticks) + bytes ([0xFF, 0x2F, 0x00])
    with open (path, "wb") as f:
        f.write (b"MThd" + struct.pack (">IHHH", 6, 0, 1, ticks))
        f.write (b"MTrk" + struct.pack (">I", len (track)) + bytes (track))


def music (folder):
    midi = os.path.join (folder, "song.mid")
    rendered = os.path.join (folder, "song-fluidsynth.wav")
    write_midi (midi)
    subprocess.run (["fluidsynth", "-ni", "-q", "-g", "0.8", "-r", str (RATE), "-F", rendered, SOUNDFONT, midi],
                    check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x = read (rendered)[0]
    if x.ndim > 1:
        x = x.mean (axis=1)
    x = x[: int (8.5 * RATE)]
    x *= 0.5 / np.max (np.abs (x))
    return x


# ---------------------------------------------------------------------------------------------
# Files and tools

def write (path, x, rate=RATE):
    wavfile.write (path, rate, np.round (np.clip (x, -1, 1) * 32767).astype (np.int16))


def read (path):
    rate, x = wavfile.read (path)
    if x.dtype == np.int16:
        x = x.astype (np.float64) / 32768.0
    elif x.dtype == np.int32:
        x = x.astype (np.float64) / 2147483648.0
    else:
        x = x.astype (np.float64)
    return x, rate


class Runner:
    def __init__ (self, folder, velmar):
        self.folder = folder
        self.velmar = velmar
        self.count = 0

    def run (self, tool, x, speed, pitch=0.0, formants_kept=False, rate=RATE):
        """Output of one tool for input x at speed percent (negative: backwards) and pitch semitones.
        Backwards runs are given back reversed, so that they line up with the input."""
        self.count += 1
        source = os.path.join (self.folder, "in-%d.wav" % self.count)
        target = os.path.join (self.folder, "out-%d.wav" % self.count)
        backwards = speed < 0
        if backwards and tool != "Velmar":
            x = x[::-1]
        write (source, x, rate)
        factor = abs (speed) / 100.0
        if tool == "Velmar":
            command = [self.velmar, source, target, "--speed", "%g" % speed, "--pitch", "%g" % pitch, "--float", "--quiet"]
            if formants_kept:
                command.append ("--naturalise")
        elif tool == "R3":
            command = ["rubberband", "-3", "-q", "--time", "%.9g" % (1.0 / factor), "--pitch", "%g" % pitch]
            if formants_kept:
                command.append ("--formant")
            command += [source, target]
        else:
            command = ["soundstretch", source, target, "-tempo=%.6g" % (factor * 100.0 - 100.0), "-pitch=%g" % pitch]
        subprocess.run (command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        y = read (target)[0]
        if y.ndim > 1:
            y = y.mean (axis=1)
        os.remove (source)
        os.remove (target)
        return y[::-1] if backwards else y


# ---------------------------------------------------------------------------------------------
# Measurements

def db (ratio):
    return 20.0 * math.log10 (max (ratio, 1e-12))


def rms (x):
    return math.sqrt (np.mean (np.square (x))) if len (x) else 0.0


def steady_level (x, y, factor, rate=RATE):
    """dB of the steady part of a tone that starts after 0.5 s of silence and is followed by 0.5 s."""
    start, end = 0.5 + 0.4, len (x) / rate - 0.5 - 0.4
    reference = rms (x[int (start * rate): int (end * rate)])
    produced = rms (y[int (start / factor * rate): int (end / factor * rate)])
    return db (produced / reference)


def windowed_level (x, y, factor, rate=RATE, window=0.25):
    """Mean dB difference over time-aligned 0.25 s windows where the input is within 30 dB of its loudest."""
    n = int (window * rate)
    levels = []
    for start in range (0, len (x) - n, n):
        a = rms (x[start: start + n])
        out_start = int (start / factor)
        b = rms (y[out_start: out_start + int (n / factor)])
        levels.append ((a, b))
    loudest = max (a for a, _ in levels)
    kept = [db (b / a) for a, b in levels if a > loudest * 10 ** (-30 / 20)]
    return float (np.mean (kept))


def click_figures (y, factor, rate=RATE):
    """(span ms, echo dB, onset in s) of the click in y."""
    sos = signal.butter (4, 600.0, "highpass", fs=rate, output="sos")
    z = signal.sosfiltfilt (sos, y)
    width, step = int (0.001 * rate), max (1, int (0.00025 * rate))
    power = np.convolve (np.square (z), np.ones (width) / width, mode="valid")[::step]
    envelope = 10 * np.log10 (power + 1e-20)
    peak = int (np.argmax (envelope))
    near = np.nonzero (envelope >= envelope[peak] - 10.0)[0]
    span = (near[-1] - near[0]) * step / rate * 1000.0 + 1.0
    away = np.abs (np.arange (len (envelope)) - peak) * step / rate > 0.003
    echo = float (np.max (envelope[away]) - envelope[peak])
    return span, echo, near[0] * step / rate


def cepstral_envelope (frame, lifter):
    spectrum = np.abs (np.fft.rfft (frame * np.hanning (len (frame)))) + 1e-9
    cepstrum = np.fft.irfft (np.log (spectrum))
    cepstrum[lifter: len (cepstrum) - lifter] = 0.0
    return 20.0 / math.log (10.0) * np.fft.rfft (cepstrum).real


def is_voiced (frame, rate):
    frame = frame - np.mean (frame)
    ac = np.correlate (frame, frame, "full")[len (frame) - 1:]
    if ac[0] <= 0:
        return False
    lo, hi = int (rate / 400), int (rate / 70)
    return np.max (ac[lo:hi]) / ac[0] > 0.5


def align (x, y, rate=RATE):
    """y shifted so that it lines up best with x (envelopes cross-correlated within 100 ms)."""
    limit = int (0.1 * rate)
    length = min (len (x), len (y))
    a, b = np.abs (x[:length]), np.abs (y[:length])
    best, shift = -1.0, 0
    for s in range (-limit, limit + 1, 16):
        if s >= 0:
            c = np.dot (a[: length - s], b[s:])
        else:
            c = np.dot (a[-s:], b[: length + s])
        if c > best:
            best, shift = c, s
    return y[shift:] if shift >= 0 else np.concatenate ([np.zeros (-shift), y])


def envelope_distance (x, y, rate=RATE):
    """(RMS dB difference 100 Hz - 5 kHz, the same 1 - 2.5 kHz) between cepstral envelopes, voiced frames."""
    y = align (x, y, rate)
    size, hop = 2048, 512
    lifter = int (0.0025 * rate)
    hz = np.fft.rfftfreq (size, 1.0 / rate)
    wide = (hz >= 100) & (hz <= 5000)
    middle = (hz >= 1000) & (hz <= 2500)
    loudest = max (rms (x[i: i + size]) for i in range (0, len (x) - size, hop))
    wide_sq, middle_sq = [], []
    for i in range (0, min (len (x), len (y)) - size, hop):
        a, b = x[i: i + size], y[i: i + size]
        if rms (a) < loudest * 0.1 or not is_voiced (a, rate):
            continue
        difference = cepstral_envelope (b, lifter) - cepstral_envelope (a, lifter)
        difference -= np.mean (difference[wide])  # the level is measured elsewhere
        wide_sq.append (np.mean (np.square (difference[wide])))
        middle_sq.append (np.mean (np.square (difference[middle])))
    return math.sqrt (np.mean (wide_sq)), math.sqrt (np.mean (middle_sq))


def transparency (x, y, lag):
    """SNR in dB of y against x, y read `lag` samples late (a whole program may add a few samples of delay)."""
    if lag > 0:
        y = y[lag:]
    elif lag < 0:
        y = np.concatenate ([np.zeros (-lag), y])
    n = min (len (x), len (y))
    return 10 * math.log10 (np.sum (np.square (x[:n])) / max (1e-30, np.sum (np.square (y[:n] - x[:n]))))


def peak_frequency (y, rate, near):
    """Frequency of the strongest partial within 20 % of `near`, from a zero-padded Hann spectrum."""
    y = y[len (y) // 4: 3 * len (y) // 4]
    size = 1 << 22
    spectrum = np.abs (np.fft.rfft (y * np.hanning (len (y)), size))
    hz = np.fft.rfftfreq (size, 1.0 / rate)
    band = np.nonzero ((hz > near * 0.8) & (hz < near * 1.2))[0]
    k = band[np.argmax (spectrum[band])]
    a, b, c = np.log (spectrum[k - 1: k + 2])
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + offset) * rate / size


# ---------------------------------------------------------------------------------------------
# Tables

def show (title, header, rows):
    print ("\n" + title)
    widths = [max (len (str (r[i])) for r in [header] + rows) for i in range (len (header))]
    for r in [header] + rows:
        print ("  " + "  ".join (str (v).rjust (w) for v, w in zip (r, widths)))
    sys.stdout.flush()


def level_table (runner, material):
    signals = ["pure", "harmonics", "soft attack", "plucked", "speech", "music"]
    steady = {"pure", "harmonics", "soft attack"}

    def measure (tool, name, speed, pitch):
        x = material[name]
        factor = abs (speed) / 100.0
        y = runner.run (tool, x, speed, pitch)
        return steady_level (x, y, factor) if name in steady else windowed_level (x, y, factor)

    settings = [("speed %d%%" % s, s, 0.0) for s in SPEEDS] + [("pitch %+d" % p, 100, p) for p in PITCHES]
    rows = []
    for label, speed, pitch in settings:
        for tool in TOOLS:
            values = [measure (tool, name, speed, pitch) for name in signals]
            worst = max (values, key=abs)
            rows.append ([label, tool] + ["%+.1f" % v for v in values] + ["%+.1f" % worst])
    show ("Level against the input, dB (goal: within 1 dB)", ["setting", "tool"] + signals + ["worst"], rows)


def sweep_table (runner):
    rows = []
    for pitch in PITCHES:
        for tool in TOOLS:
            worst, where = 0.0, ""
            for rate in (44100, 48000):
                for hz in SWEEP_HZ:
                    x = pure_tone (hz, rate, 3.0)
                    y = runner.run (tool, x, 100, pitch, rate=rate)
                    level = steady_level (x, y, 1.0, rate)
                    if abs (level) >= abs (worst):
                        worst, where = level, "%g Hz at %g kHz" % (hz, rate / 1000.0)
            rows.append (["pitch %+d" % pitch, tool, "%+.1f" % worst, where])
    show ("Pure tones %s Hz at 44.1 and 48 kHz: worst level, dB (goal: within 1 dB)" % ", ".join ("%g" % h for h in SWEEP_HZ),
          ["setting", "tool", "worst", "tone"], rows)


def click_table (runner):
    x = click()
    span, echo, onset = click_figures (x, 1.0)
    rows = [["input", "-", "%.1f" % span, "%+.1f" % echo, "0.0"]]
    for speed in (50, 25):
        for tool in TOOLS:
            span, echo, arrival = click_figures (runner.run (tool, x, speed), speed / 100.0)
            timing = (arrival - onset * 100.0 / speed) * 1000.0
            rows.append (["%d%%" % speed, tool, "%.1f" % span, "%+.1f" % echo, "%+.1f" % timing])
    show ("3 ms click (goals: at 50 % span within 10 ms, echo below -18 dB, timing within 5 ms; "
          "at 25 % span within 40 ms, echo below -15 dB)", ["speed", "tool", "span ms", "echo dB", "timing ms"], rows)


def formant_table (runner, material):
    x = material["speech"]
    rows = []
    for tool in TOOLS:
        wide, middle = envelope_distance (x, runner.run (tool, x, 100, 5.0, formants_kept=True))
        rows.append ([tool + ("" if tool != "SoundTouch" else " (no formant option)"), "%.1f" % wide, "%.1f" % middle])
    show ("Speech at +5 semitones, formants kept: envelope distance, dB (goal: at most 6 dB)",
          ["tool", "100 Hz - 5 kHz", "1 - 2.5 kHz"], rows)


def unchanged_table (runner, material):
    x = material["music"]
    rows = []
    for tool in TOOLS:
        y = runner.run (tool, x, 100, 0.0)
        snr = max (transparency (x, y, lag) for lag in range (-8, 9))
        tone_in = pure_tone (1000.0, RATE, 4.0)
        cents = []
        for pitch in (-7, 7):
            target = 1000.0 * 2 ** (pitch / 12.0)
            measured = peak_frequency (runner.run (tool, tone_in, 100, pitch), RATE, target)
            cents.append (1200 * math.log2 (measured / target))
        rows.append ([tool, "%.1f" % snr, "%+.3f" % cents[0], "%+.3f" % cents[1]])
    show ("Unchanged settings and pitch accuracy (goals: transparency at least 50 dB, pitch error under 0.1 cent)",
          ["tool", "SNR at 100 % (music)", "cents at -7 (1 kHz)", "cents at +7"], rows)


def main():
    parser = argparse.ArgumentParser (description=__doc__.split ("\n")[0])
    parser.add_argument ("--velmar", default=DEFAULT_VELMAR, help="velmar-render to measure")
    parser.add_argument ("--only", default="level,sweep,click,formant,unchanged", help="tables to print")
    parser.add_argument ("--keep", help="keep the generated material in this folder")
    args = parser.parse_args()
    for program in (args.velmar, "rubberband", "soundstretch", "espeak-ng", "fluidsynth"):
        if shutil.which (program) is None and not os.access (program, os.X_OK):
            sys.exit ("not found: " + program)

    folder = args.keep or tempfile.mkdtemp (prefix="velmar-quality-")
    os.makedirs (folder, exist_ok=True)
    runner = Runner (folder, os.path.abspath (args.velmar))
    material = {"pure": pure_tone(), "harmonics": harmonic_tone(), "soft attack": soft_attack(),
                "plucked": plucked(), "speech": speech (folder), "music": music (folder)}
    if args.keep:
        for name, x in material.items():
            write (os.path.join (folder, name.replace (" ", "-") + ".wav"), x)
        write (os.path.join (folder, "click.wav"), click())

    tables = args.only.split (",")
    if "click" in tables:
        click_table (runner)
    if "formant" in tables:
        formant_table (runner, material)
    if "unchanged" in tables:
        unchanged_table (runner, material)
    if "level" in tables:
        level_table (runner, material)
    if "sweep" in tables:
        sweep_table (runner)
    if not args.keep:
        shutil.rmtree (folder)


if __name__ == "__main__":
    main()
