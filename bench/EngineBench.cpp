// Throughput of the engine against two peer libraries and against the least transform work
// that an engine of this design must do, on the same generated stereo material, one core.
#include "helpers/TestSignals.h"

#include "EngineState.h"
#include "Velmar.h"

#include <fftw3.h>
#include <malloc.h>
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
// Each measurement is the best of this many runs, so that other work on the machine
// (which only ever slows a run down) disturbs every contender alike.
constexpr int repeats = 3;

struct Setting
{
    const char* name;
    double speed;          // playback speed factor
    double pitchSemitones;
    double formantSemitones;
};

const Setting settings[] = {
    { "speed 80% pitch +3 formant -3", 0.8, 3.0, -3.0 },
    { "speed 100% pitch 0 formant 0", 1.0, 0.0, 0.0 },
    { "speed 200% pitch -5 formant 0", 2.0, -5.0, 0.0 },
};

using Clock = std::chrono::steady_clock;

template <typename Run>
double bestOf (Run&& run)
{
    double best = run();
    for (int i = 1; i < repeats; ++i)
        best = std::min (best, run());
    return best;
}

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

VelmarRun runVelmar (const Setting& setting, const std::vector<float>& material)
{
    Velmar* engine = nullptr;
    createVelmar (&engine, sampleRate, numChannels);
    engine->setSpeedPercent ((float) (setting.speed * 100.0));
    engine->setPitchSemitones ((float) setting.pitchSemitones);
    engine->setFormantSemitones ((float) setting.formantSemitones);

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

double runRubberBand (const Setting& setting, const std::vector<std::vector<float>>& channels, bool finer)
{
    using RubberBand::RubberBandStretcher;
    const auto options = RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever
                       | RubberBandStretcher::OptionFormantPreserved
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

// One forward and one inverse plan of one length, and the buffers they run on.
struct FloorPlans
{
    FloorPlans (int length, FloorKind kind) : length (length)
    {
        real = fftwf_alloc_real ((size_t) length);
        bins = fftwf_alloc_complex ((size_t) length / 2 + 1);
        if (kind == FloorKind::halfcomplex)
        {
            forward = fftwf_plan_r2r_1d (length, real, real, FFTW_R2HC, FFTW_MEASURE);
            inverse = fftwf_plan_r2r_1d (length, real, real, FFTW_HC2R, FFTW_MEASURE);
        }
        else
        {
            forward = fftwf_plan_dft_r2c_1d (length, real, bins, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (length, bins, real, FFTW_MEASURE);
        }
    }

    ~FloorPlans()
    {
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (real);
        fftwf_free (bins);
    }

    // Fresh data before every transform, as the engine windows a new frame; FFTW would
    // otherwise run on values that grow without bound (and c2r overwrites its input).
    void refill (const std::vector<float>& noise)
    {
        std::memcpy (real, noise.data(), sizeof (float) * (size_t) length);
        std::memcpy (bins, noise.data(), sizeof (fftwf_complex) * (size_t) (length / 2 + 1));
    }

    FloorPlans (const FloorPlans&) = delete;
    FloorPlans& operator= (const FloorPlans&) = delete;

    const int length;
    float* real = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan forward {}, inverse {};
};

// The same number of real transforms of each size as the engine ran, done by FFTW.
double runTransformFloor (const VelmarRun& run, FloorKind kind)
{
    const int n = run.fftSize;
    // Every analysis and every sounding synthesis step transforms both bands, so half of
    // each count is of length N and half of length 2N.
    const int64_t forwardEach = run.forwardTransforms / 2, inverseEach = run.inverseTransforms / 2;

    FloorPlans main (n, kind), bass (2 * n, kind);
    const auto noise = TestSignals::noise (2 * n + 2, 0.5f, 9);

    const auto start = Clock::now();
    for (int64_t i = 0; i < forwardEach; ++i)
    {
        main.refill (noise);
        bass.refill (noise);
        fftwf_execute (main.forward);
        fftwf_execute (bass.forward);
    }
    for (int64_t i = 0; i < inverseEach; ++i)
    {
        main.refill (noise);
        bass.refill (noise);
        fftwf_execute (main.inverse);
        fftwf_execute (bass.inverse);
    }
    return secondsSince (start);
}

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

void printRow (const std::string& name, double seconds, double velmarSeconds)
{
    std::printf ("  %-34s %8.3f s %9.1fx real time   Velmar/peer throughput %6.2f\n", name.c_str(), seconds,
                 materialSeconds / seconds, seconds / velmarSeconds);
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

    std::printf ("Generating %.0f s of stereo music-like material at %d Hz...\n", materialSeconds, sampleRate);
    const auto material = TestSignals::musicLike (sampleRate, (int) (materialSeconds * sampleRate), numChannels);
    const auto channels = deinterleave (material);

    std::printf ("Velmar memory per instance (stereo, %d Hz): %.2f MiB\n\n", sampleRate,
                 memoryPerInstance() / (1024.0 * 1024.0));

    std::printf ("Each time is the best of %d runs.\n\n", repeats);

    for (const auto& setting : settings)
    {
        auto velmar = runVelmar (setting, material);
        for (int i = 1; i < repeats; ++i)
            velmar.seconds = std::min (velmar.seconds, runVelmar (setting, material).seconds);
        std::printf ("%s (%lld output frames from Velmar)\n", setting.name, velmar.outputFrames);
        std::printf ("  %-34s %8.3f s %9.1fx real time\n", "Velmar", velmar.seconds, materialSeconds / velmar.seconds);
        if (withPeers)
        {
            printRow ("Rubber Band R2 (faster), formants", bestOf ([&] { return runRubberBand (setting, channels, false); }), velmar.seconds);
            printRow ("Rubber Band R3 (finer), formants", bestOf ([&] { return runRubberBand (setting, channels, true); }), velmar.seconds);
            printRow ("SoundTouch", bestOf ([&] { return runSoundTouch (setting, material); }), velmar.seconds);
        }
        // The floor is the faster of FFTW's two real-data interfaces.
        const double halfcomplex = bestOf ([&] { return runTransformFloor (velmar, FloorKind::halfcomplex); });
        const double complexBins = bestOf ([&] { return runTransformFloor (velmar, FloorKind::complexBins); });
        const double floor = std::min (halfcomplex, complexBins);
        std::printf ("  %-34s %8.3f s %9.1fx real time\n", "FFTW transforms, r2r halfcomplex", halfcomplex,
                     materialSeconds / halfcomplex);
        std::printf ("  %-34s %8.3f s %9.1fx real time\n", "FFTW transforms, r2c / c2r", complexBins,
                     materialSeconds / complexBins);
        std::printf ("  %-34s %8.3f s %9.1fx real time   Velmar/floor %5.2f  (%lld forward, %lld inverse)\n",
                     "FFTW transform floor (faster)", floor, materialSeconds / floor, velmar.seconds / floor,
                     (long long) velmar.forwardTransforms, (long long) velmar.inverseTransforms);
        std::printf ("\n");
    }
    return 0;
}
