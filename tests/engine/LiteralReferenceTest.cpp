// The fast engine against a straightforward, literal implementation of its definition
// (tests/helpers/LiteralEngine): faster forms (another transform, reassociated sums, FMA)
// may round differently, but the output must agree within 100 dB SNR on music-like
// material, for each band and with formants on, on the eight-lane path (where the processor
// has it) and on the four-lane path that baseline x86-64 runs.
//
// Only where the speed equals the pitch ratio (one analysis per output hop): elsewhere the
// engine departs from the literal algorithm on purpose (bins locked to their spectral peak,
// onsets restarted once per analysed frame, no gain on the closing frame of a group, attacks
// held back and passed in step when slowed), and SoundQualityTest holds what those departures
// are for: the level of held notes and sharp attacks at slow speeds.
#include "helpers/EngineDriver.h"
#include "helpers/FourLanes.h"
#include "helpers/LiteralEngine.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include "Velmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int sampleRate = 44100;
constexpr int channels = 2;
constexpr int seconds = 2;
constexpr int blockFrames = 1024;

// Energy of a mono signal between lowHz and highHz: the power spectrum of the whole signal
// (Hann-windowed, zero-padded), summed over the band's bins.
double bandEnergy (const std::vector<float>& signal, double lowHz, double highHz)
{
    int fftSize = 1;
    while (fftSize < (int) signal.size())
        fftSize *= 2;
    const auto spectrum = SignalMeasure::magnitudeSpectrum (signal, 0, (int) signal.size(), fftSize);
    double energy = 0.0;
    for (size_t k = 0; k < spectrum.size(); ++k)
    {
        const double hz = (double) k * sampleRate / fftSize;
        if (hz >= lowHz && hz < highHz)
            energy += spectrum[k] * spectrum[k];
    }
    return energy;
}

std::vector<float> runEngine (const std::vector<float>& input, float speed, float pitch, float formant)
{
    EngineDriver driver (sampleRate, channels);
    driver.engine().setSpeedPercent (speed);
    driver.engine().setPitchSemitones (pitch);
    driver.engine().setFormantSemitones (formant);
    return driver.processInBlocks (input, blockFrames);
}

std::vector<float> runReference (const std::vector<float>& input, float speed, float pitch, float formant)
{
    LiteralEngine reference (sampleRate, channels, speed, pitch, formant);
    const int frames = (int) (input.size() / channels);
    for (int position = 0; position < frames; position += blockFrames)
        reference.push (input.data() + (size_t) position * channels, std::min (blockFrames, frames - position));
    return reference.finish();
}

struct Case
{
    const char* name;
    float speed, pitch, formant;
};

// Where each band carries the output alone at 44.1 kHz (N = 1024): the bass band below
// 775 Hz (main bins below 18 have weight 0), the main band above 1206 Hz (bass bins from 56
// up have weight 0). The crossover region between them is shared.
struct Region
{
    const char* name;
    double lowHz, highHz;
};
const Region regions[] = { { "whole", 0.0, 30000.0 }, { "bass band", 0.0, 775.0 }, { "main band", 1206.0, 30000.0 } };

// A case and whether the four-lane path is forced.
class AgainstLiteral : public ::testing::TestWithParam<std::tuple<Case, bool>>
{};

TEST_P (AgainstLiteral, AgreesWithin100DecibelsInEachBand)
{
    const Case c = std::get<0> (GetParam());
    const FourLanes path (std::get<1> (GetParam()));
    const auto input = TestSignals::musicLike (sampleRate, sampleRate * seconds, channels, 23);

    const auto fast = runEngine (input, c.speed, c.pitch, c.formant);
    const auto literal = runReference (input, c.speed, c.pitch, c.formant);
    ASSERT_EQ (fast.size(), literal.size());

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto reference = TestSignals::channel (literal, channels, ch);
        const auto test = TestSignals::channel (fast, channels, ch);
        std::vector<float> difference (reference.size());
        for (size_t i = 0; i < reference.size(); ++i)
            difference[i] = test[i] - reference[i];

        for (const Region& region : regions)
        {
            const double snr = 10.0
                               * std::log10 (bandEnergy (reference, region.lowHz, region.highHz)
                                             / std::max (1e-300, bandEnergy (difference, region.lowHz, region.highHz)));
            std::printf ("[measured] %s%s channel %d, %s: SNR against the literal engine %.1f dB\n", c.name,
                         std::get<1> (GetParam()) ? " (four lanes)" : "", ch, region.name, snr);
            // Float rounding alone (another transform algorithm, reassociated sums, FMA)
            // stays far above 100 dB; a changed formula, a wrong bin or a changed onset
            // decision shows as 60 dB or less.
            EXPECT_GT (snr, 100.0) << c.name << " channel " << ch << ", " << region.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, AgainstLiteral,
                          ::testing::Combine (::testing::Values (Case { "unchanged", 100.0f, 0.0f, 0.0f },
                                                                 Case { "formantMinus3", 100.0f, 0.0f, -3.0f },
                                                                 Case { "speed50PitchMinus12Formant12", 50.0f, -12.0f,
                                                                        12.0f }),
                                              ::testing::Bool()),
                          [] (const auto& info) {
    return std::string (std::get<0> (info.param).name) + (std::get<1> (info.param) ? "FourLanes" : "");
});
} // namespace
