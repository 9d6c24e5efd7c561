// Throughput of the engine against two peer libraries and against FFTW running the same
// transforms the engine ran, on the same generated stereo material, one core. Contenders
// run in interleaved rounds (each round runs every contender once, in a rotating order), so
// the machine's drift between runs touches all of them alike; each figure is the median
// of its rounds, with the best beside it.
#include "helpers/TestSignals.h"

#include "EngineState.h"
#include "Velmar.h"

#include <fftw3.h>
#include <malloc.h>
#include <xmmintrin.h>
#include <rubberband/RubberBandStretcher.h>
#include <sched.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr int numChannels = 2;
constexpr double materialSeconds = 60.0;
constexpr int blockFrames = 512;
// Interleaved rounds per setting.
constexpr int rounds = 5;

struct Setting
{
    const char* name;
    double speed; // playback speed factor
    double pitchSemitones;
    double formantSemitones;
};

const Setting settings[] = {
    { "speed 80% pitch +3 formant -3", 0.8, 3.0, -3.0 },
    { "speed 100% pitch 0 formant 0", 1.0, 0.0, 0.0 },
    { "speed 200% pitch -5 formant +5", 2.0, -5.0, 5.0 },
};

using Clock = std::chrono::steady_clock;

// Times of one contender over the rounds.
struct Times
{
    std::vector<double> seconds;
    double median() const
    {
        auto sorted = seconds;
        std::sort (sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double best() const { return *std::min_element (seconds.begin(), seconds.end()); }
};

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

std::vector<std::vector<float>> deinterleave (const std::vector<float>& interleaved)
{
    std::vector<std::vector<float>> channels;
    for (int ch = 0; ch < numChannels; ++ch)
        channels.push_back (TestSignals::channel (interleaved, numChannels, ch));
    return channels;
}

struct VelmarRun
{
    double seconds;
    long long outputFrames;
    int64_t forwardTransforms, inverseTransforms; // per channel and band, both sizes together
    int fftSize;
};

// One engine through the whole material as a caller drives it: push what it asks for,
// process, pull everything; flush at the end.
VelmarRun runVelmar (double speed, double pitchSemitones, double formantSemitones, const std::vector<float>& material)
{
    Velmar* engine = nullptr;
    createVelmar (&engine, sampleRate, numChannels);
    engine->setSpeedPercent ((float) (speed * 100.0));
    engine->setPitchSemitones ((float) pitchSemitones);
    engine->setFormantSemitones ((float) formantSemitones);

    std::vector<float> pulled (65536 * numChannels);
    const long long totalFrames = (long long) material.size() / numChannels;
    long long position = 0, outputFrames = 0;

    const auto pullAll = [&]
    {
        const int available = engine->getOutputAvailable();
        engine->pullOutput (pulled.data(), available);
        outputFrames += available;
    };

    const auto start = Clock::now();
    for (;;)
    {
        const int needed = engine->getFramesNeeded();
        if (position + needed > totalFrames)
            break;
        // 0: the input held covers the next hop, and process runs on with it.
        if (needed > 0)
            engine->pushInput (material.data() + position * numChannels, needed, PushOrder::forward);
        position += needed;
        engine->process();
        pullAll();
    }
    engine->pushInput (material.data() + position * numChannels, (int) (totalFrames - position), PushOrder::forward);
    engine->flush();
    pullAll();
    const double seconds = secondsSince (start);

    const EngineState& s = *engine->instance;
    VelmarRun run { seconds, outputFrames, s.forwardTransformCount, s.inverseTransformCount, s.fftSize };
    destroyVelmar (&engine);
    return run;
}

// Rubber Band keeps formants exactly where the engine does formant work (a formant shift
// other than 0), so both sides do the same job.
double runRubberBand (const Setting& setting, const std::vector<std::vector<float>>& channels, bool finer)
{
    using RubberBand::RubberBandStretcher;
    const auto formants = setting.formantSemitones != 0.0 ? RubberBandStretcher::OptionFormantPreserved
                                                          : RubberBandStretcher::OptionFormantShifted;
    const auto options = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever | formants
                         | (finer ? RubberBandStretcher::OptionEngineFiner : RubberBandStretcher::OptionEngineFaster);
    RubberBandStretcher stretcher (sampleRate, numChannels, options, 1.0 / setting.speed,
                                   std::pow (2.0, setting.pitchSemitones / 12.0));
    stretcher.setMaxProcessSize (blockFrames);

    std::vector<std::vector<float>> out (numChannels, std::vector<float> (65536));
    float* outPointers[numChannels] = { out[0].data(), out[1].data() };
    const size_t totalFrames = channels[0].size();

    const auto start = Clock::now();
    for (size_t position = 0; position < totalFrames; position += blockFrames)
    {
        const size_t frames = std::min ((size_t) blockFrames, totalFrames - position);
        const float* inPointers[numChannels] = { channels[0].data() + position, channels[1].data() + position };
        stretcher.process (inPointers, frames, position + frames == totalFrames);
        for (int available; (available = stretcher.available()) > 0;)
            stretcher.retrieve (outPointers, std::min ((size_t) available, out[0].size()));
    }
    return secondsSince (start);
}

double runSoundTouch (const Setting& setting, const std::vector<float>& material)
{
    soundtouch::SoundTouch touch;
    touch.setSampleRate (sampleRate);
    touch.setChannels (numChannels);
    touch.setTempo (setting.speed);
    touch.setPitchSemiTones (setting.pitchSemitones);

    std::vector<float> out (65536 * numChannels);
    const size_t totalFrames = material.size() / numChannels;

    const auto start = Clock::now();
    for (size_t position = 0; position < totalFrames; position += blockFrames)
    {
        const size_t frames = std::min ((size_t) blockFrames, totalFrames - position);
        touch.putSamples (material.data() + position * numChannels, (unsigned) frames);
        while (touch.receiveSamples (out.data(), 65536) > 0)
        {
        }
    }
    touch.flush();
    while (touch.receiveSamples (out.data(), 65536) > 0)
    {
    }
    return secondsSince (start);
}

// FFTW's two ways of transforming real data: in place between real and halfcomplex order
// (r2r), or between real samples and complex bins (r2c / c2r, which has SIMD codelets).
enum class FloorKind
{
    halfcomplex,
    complexBins
};

// One forward and one inverse plan of one length, out of place with the input preserved,
// so the timed loop only executes plans: no copies, and the data never grows.
struct FloorPlans
{
    FloorPlans (int length, FloorKind kind, const std::vector<float>& noise)
        : length (length)
    {
        real = fftwf_alloc_real ((size_t) length);
        realOut = fftwf_alloc_real ((size_t) length);
        bins = fftwf_alloc_complex ((size_t) length / 2 + 1);
        binsOut = fftwf_alloc_complex ((size_t) length / 2 + 1);
        const unsigned flags = FFTW_MEASURE | FFTW_PRESERVE_INPUT;
        if (kind == FloorKind::halfcomplex)
        {
            forward = fftwf_plan_r2r_1d (length, real, realOut, FFTW_R2HC, flags);
            inverse = fftwf_plan_r2r_1d (length, realOut, real, FFTW_HC2R, flags);
        }
        else
        {
            forward = fftwf_plan_dft_r2c_1d (length, real, binsOut, flags);
            inverse = fftwf_plan_dft_c2r_1d (length, bins, realOut, flags);
        }
        // Planning with FFTW_MEASURE overwrites the arrays: fill them afterwards.
        std::memcpy (real, noise.data(), sizeof (float) * (size_t) length);
        std::memcpy (realOut, noise.data(), sizeof (float) * (size_t) length);
        std::memcpy (bins, noise.data(), sizeof (fftwf_complex) * (size_t) (length / 2 + 1));
    }

    ~FloorPlans()
    {
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (real);
        fftwf_free (realOut);
        fftwf_free (bins);
        fftwf_free (binsOut);
    }

    FloorPlans (const FloorPlans&) = delete;
    FloorPlans& operator= (const FloorPlans&) = delete;

    const int length;
    float* real = nullptr;
    float* realOut = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_complex* binsOut = nullptr;
    fftwf_plan forward {}, inverse {};
};

// The same number of full-length real transforms of each size as the engine ran, by FFTW.
struct Floor
{
    Floor (const VelmarRun& run, FloorKind kind)
        : noise (TestSignals::noise (4 * run.fftSize + 4, 0.5f, 9)),
          main (run.fftSize, kind, noise),
          bass (2 * run.fftSize, kind, noise),
          // Every analysis and every sounding synthesis step transforms both bands, so half
          // of each count is of length N and half of length 2N.
          forwardEach (run.forwardTransforms / 2),
          inverseEach (run.inverseTransforms / 2)
    {
    }

    double time() const
    {
        const auto start = Clock::now();
        for (int64_t i = 0; i < forwardEach; ++i)
        {
            fftwf_execute (main.forward);
            fftwf_execute (bass.forward);
        }
        for (int64_t i = 0; i < inverseEach; ++i)
        {
            fftwf_execute (main.inverse);
            fftwf_execute (bass.inverse);
        }
        return secondsSince (start);
    }

    std::vector<float> noise;
    FloorPlans main, bass;
    int64_t forwardEach, inverseEach;
};

size_t heapInUse()
{
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

size_t memoryPerInstance()
{
    const size_t before = heapInUse();
    Velmar* engine = nullptr;
    createVelmar (&engine, sampleRate, numChannels);
    const size_t after = heapInUse();
    destroyVelmar (&engine);
    return after - before;
}

void printRow (const char* name, const Times& t, double velmarMedian)
{
    std::printf ("  %-38s %8.3f s (best %6.3f) %8.1fx real time   peer / Velmar A %6.2f\n", name, t.median(), t.best(),
                 materialSeconds / t.median(), t.median() / velmarMedian);
}
}

// "--velmar-only" skips the peers, for quick before/after comparisons of engine changes.
int main (int argc, char** argv)
{
    const bool withPeers = ! (argc > 1 && std::strcmp (argv[1], "--velmar-only") == 0);

    // One core: every measurement runs on CPU 0, and no peer may start threads.
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (0, &one);
    sched_setaffinity (0, sizeof (one), &one);
    // The engine switches its thread to flush-to-zero in process; FFTW runs with it too.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    std::printf ("Generating %.0f s of stereo music-like material at %d Hz...\n", materialSeconds, sampleRate);
    const auto material = TestSignals::musicLike (sampleRate, (int) (materialSeconds * sampleRate), numChannels);
    const auto channels = deinterleave (material);

    std::printf ("Velmar memory per instance (stereo, %d Hz): %.2f MiB\n\n", sampleRate,
                 memoryPerInstance() / (1024.0 * 1024.0));
    std::printf ("Median of %d interleaved rounds (best in brackets); one core.\n"
                 "Velmar A: one engine at the setting; formants off: the same with formant 0, the engine\n"
                 "to set beside SoundTouch, which keeps no formants. Velmar A+B: the pair the app runs,\n"
                 "B at the same speed with pitch and formant 0. Rubber Band keeps formants only where\n"
                 "Velmar shifts them. The FFTW floor: full-length FFTW transforms, as many of each size as\n"
                 "Velmar A ran (out of place, input preserved, no copies in the timed loop).\n\n",
                 rounds);

    for (const auto& setting : settings)
    {
        const VelmarRun counts = runVelmar (setting.speed, setting.pitchSemitones, setting.formantSemitones, material);
        const Floor halfcomplex (counts, FloorKind::halfcomplex), complexBins (counts, FloorKind::complexBins);

        enum
        {
            velmarA,
            velmarFormantsOff,
            velmarAB,
            floorR2r,
            floorR2c,
            rubberR2,
            rubberR3,
            soundTouch,
            contenderCount
        };
        Times times[contenderCount];
        const int contenders = withPeers ? contenderCount : soundTouch - 2;
        const auto runOne = [&] (int which) -> double
        {
            switch (which)
            {
                case velmarA:
                    return runVelmar (setting.speed, setting.pitchSemitones, setting.formantSemitones, material).seconds;
                case velmarFormantsOff: return runVelmar (setting.speed, setting.pitchSemitones, 0.0, material).seconds;
                case velmarAB:
                    return runVelmar (setting.speed, setting.pitchSemitones, setting.formantSemitones, material).seconds
                           + runVelmar (setting.speed, 0.0, 0.0, material).seconds;
                case floorR2r: return halfcomplex.time();
                case floorR2c: return complexBins.time();
                case rubberR2: return runRubberBand (setting, channels, false);
                case rubberR3: return runRubberBand (setting, channels, true);
                default: return runSoundTouch (setting, material);
            }
        };
        for (int round = 0; round < rounds; ++round)
            for (int i = 0; i < contenders; ++i)
            {
                const int which = (i + round) % contenders;
                times[which].seconds.push_back (runOne (which));
            }

        const double a = times[velmarA].median();
        std::printf ("%s (%lld output frames; Velmar A ran %lld forward and %lld inverse transforms)\n", setting.name,
                     counts.outputFrames, (long long) counts.forwardTransforms, (long long) counts.inverseTransforms);
        printRow ("Velmar A", times[velmarA], a);
        if (setting.formantSemitones != 0.0)
            printRow ("Velmar A, formants off", times[velmarFormantsOff], a);
        printRow ("Velmar A+B", times[velmarAB], a);
        if (withPeers)
        {
            printRow ("Rubber Band R2 (faster)", times[rubberR2], a);
            printRow ("Rubber Band R3 (finer)", times[rubberR3], a);
            printRow ("SoundTouch", times[soundTouch], a);
        }
        if (withPeers && setting.formantSemitones != 0.0)
            std::printf ("  Velmar A, formants off / SoundTouch: %.2f (best against best %.2f)\n",
                         times[velmarFormantsOff].median() / times[soundTouch].median(),
                         times[velmarFormantsOff].best() / times[soundTouch].best());
        printRow ("FFTW floor, r2r halfcomplex", times[floorR2r], a);
        printRow ("FFTW floor, r2c / c2r", times[floorR2c], a);
        std::printf ("  Velmar A / FFTW r2c floor: %.2f (best against best %.2f)\n\n", a / times[floorR2c].median(),
                     times[velmarA].best() / times[floorR2c].best());
    }
    return 0;
}
