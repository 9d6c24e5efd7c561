// One engine, one pass over generated material, nothing timed: the program to run under
// `valgrind --tool=callgrind` (or perf) when comparing engine variants by instruction
// count, which the machine's load does not move.
//
//   velmar_engine_single_run [SECONDS [SPEED% [PITCH [FORMANT [PART [LANES]]]]]]   (default 10 80 3 -3 all eight)
//
// PART is all, sides, centre or a position from -1 to 1 (its cost against "all"). LANES "four"
// forces the four-lane path that baseline x86-64 runs (forceFourLanes).
//
// Stereo 44.1 kHz, settings applied before a reset, pushed as a caller does; prints the
// output length and a checksum, so two variants that should agree bit for bit can be
// compared at a glance. The engine's work is all inside runEngine, so callgrind can count
// it alone: valgrind --tool=callgrind --toggle-collect='runEngine*' velmar_engine_single_run
#include "helpers/TestSignals.h"

#include "EightLanes.h"
#include "Velmar.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int rate = 44100, channels = 2;

__attribute__ ((noinline)) int runEngine (const std::vector<float>& input, float speed, float pitch, float formant,
                                          const VelmarPart& part)
{
    Velmar* engine = nullptr;
    if (createVelmar (&engine, rate, channels) != VelmarStatus::ok)
        return 1;
    engine->setSpeedPercent (speed);
    engine->setPitchSemitones (pitch);
    engine->setFormantSemitones (formant);
    if (setVelmarPart (engine, part) != VelmarStatus::ok)
        return 1;
    engine->reset();

    std::vector<float> output (65536 * channels);
    const size_t frames = input.size() / channels;
    size_t position = 0;
    long total = 0;
    double checksum = 0.0;
    const auto pull = [&]
    {
        const int available = engine->getOutputAvailable();
        engine->pullOutput (output.data(), available);
        for (int i = 0; i < available * channels; ++i)
            checksum += output[(size_t) i];
        total += available;
    };
    for (;;)
    {
        const int needed = engine->getFramesNeeded();
        if (position + (size_t) needed > frames)
            break;
        if (needed > 0)
            engine->pushInput (input.data() + position * channels, needed, PushOrder::forward);
        position += (size_t) needed;
        engine->process();
        pull();
    }
    engine->pushInput (input.data() + position * channels, (int) (frames - position), PushOrder::forward);
    engine->flush();
    pull();
    std::printf ("%ld frames, checksum %.9g\n", total, checksum);
    destroyVelmar (&engine);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi (argv[1]) : 10;
    const float speed = argc > 2 ? (float) std::atof (argv[2]) : 80.0f;
    const float pitch = argc > 3 ? (float) std::atof (argv[3]) : 3.0f;
    const float formant = argc > 4 ? (float) std::atof (argv[4]) : -3.0f;
    VelmarPart part;
    if (argc > 5 && std::string (argv[5]) != "all")
    {
        const std::string chosen = argv[5];
        part.part = chosen == "sides"    ? PartChoice::sides
                    : chosen == "centre" ? PartChoice::centre
                                         : PartChoice::position;
        part.position = part.part == PartChoice::position ? (float) std::atof (argv[5]) : 0.0f;
    }
    forceFourLanes (argc > 6 && std::string (argv[6]) == "four");
    return runEngine (TestSignals::musicLike (rate, rate * seconds, channels), speed, pitch, formant, part);
}
