#!/usr/bin/python3
"""Regression floors for velmar-render --part on a generated song (bench/part_separation.py's).

The song is the benchmark's: a voice at the centre and a guitar, a piano and strings at -0.6, +0.5
and +0.9. The figures are read with 64-tap distortion filters instead of the benchmark's 512, which
takes seconds instead of minutes and reads the same things a little differently; the floors below
were set from what this reading gave when the part was built, less the margin each one names.

  part_separation_floors.py VELMAR_RENDER
"""

import os
import sys
import tempfile

sys.path.insert (0, os.path.join (os.path.dirname (os.path.abspath (__file__)), "..", "..", "bench"))
sys.path.insert (0, os.path.join (os.path.dirname (os.path.abspath (__file__)), "..", "..", "bench", "analysis"))
import part_separation  # noqa: E402

TAPS = 64
# Measured -15.8 dB: a mask that leaks a quarter more of the voice (1 dB) fails.
SIDES_VOICE_AT_MOST = -14.8
# Measured -0.96, -0.57, -0.56 dB: the 1 dB that "sides" may cost the rest, plus a quarter of a decibel for the reading.
SIDES_OTHERS_WITHIN = 1.25
# SIR gains over the mix, measured 22.9 dB (centre) and 31.9 dB (guitar by its position): 1.5 dB
# under them, while left-plus-right and the constant-power beam gain 1.3 and 3.4 dB.
CENTRE_GAIN_AT_LEAST = 21.4
POSITION_GAIN_AT_LEAST = 30.4


def main():
    velmar = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory (prefix="velmar-part-floors-") as folder:
        images, _ = part_separation.make_song (folder)
        [(_, changes)] = part_separation.sides_rows (velmar, folder, images, TAPS, baselines=False)
        (_, _, [centre]), (_, _, [position]) = part_separation.target_rows (velmar, folder, images, TAPS,
                                                                            baselines=False)
    voice, others = changes[0], changes[1:]
    print ("sides: voice %.2f dB, the others %s dB" % (voice, ", ".join ("%.2f" % c for c in others)))
    print ("SIR gain: centre %.2f dB, position %.2f dB" % (centre[3], position[3]))
    if voice > SIDES_VOICE_AT_MOST:
        failures.append ("sides lowers the voice by %.2f dB only (at most %.1f dB)" % (voice, SIDES_VOICE_AT_MOST))
    if max (abs (c) for c in others) > SIDES_OTHERS_WITHIN:
        failures.append ("sides changes a side source by more than %.2f dB" % SIDES_OTHERS_WITHIN)
    if centre[3] < CENTRE_GAIN_AT_LEAST:
        failures.append ("centre gains %.2f dB of SIR (at least %.1f)" % (centre[3], CENTRE_GAIN_AT_LEAST))
    if position[3] < POSITION_GAIN_AT_LEAST:
        failures.append ("the position gains %.2f dB of SIR (at least %.1f)" % (position[3], POSITION_GAIN_AT_LEAST))
    for failure in failures:
        print ("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit (main())
