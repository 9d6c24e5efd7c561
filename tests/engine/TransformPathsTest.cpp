// The transform's two instruction paths: AVX2/FMA lanes (where the processor has them) and
// the SSE2 (or portable) lanes that forceFourLanes selects. Both must equal the DHT's
// definition within float rounding, and the whole engine must stay within 100 dB of the
// literal engine on either path.
#include "helpers/EngineDriver.h"
#include "helpers/FourLanes.h"
#include "helpers/LiteralEngine.h"
#include "helpers/SignalMeasure.h"
#include "helpers/TestSignals.h"

#include "HartleyTransform.h"
#include "Velmar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Largest error against the plain O(n^2) definition, relative to the largest output.
double errorAgainstDefinition (int size, bool portable)
{
    FourLanes path (portable);
    HartleyTransform t;
    EXPECT_TRUE (t.create (size));
    const auto input = TestSignals::noise (size, 1.0f, (uint32_t) size);
    std::vector<float> x (input);
    t.transform (x.data());
    double worst = 0.0, peak = 0.0;
    for (int k = 0; k < size; ++k)
    {
        double sum = 0.0;
        for (int n = 0; n < size; ++n)
        {
            const double angle = 2.0 * M_PI * (double) ((long long) n * k % size) / size;
            sum += input[(size_t) n] * (std::cos (angle) + std::sin (angle));
        }
        worst = std::max (worst, std::abs (sum - x[(size_t) k]));
        peak = std::max (peak, std::abs (sum));
    }
    return worst / peak;
}

TEST (TransformPaths, BothMatchTheDefinitionAtEverySize)
{
    std::printf ("[measured] AVX2/FMA path available: %s\n", eightLanesAvailable() ? "yes" : "no");
    for (int size = 8; size <= 8192; size *= 2)
        for (const bool portable : { false, true })
        {
            const double error = errorAgainstDefinition (size, portable);
            // Single precision over log2(size) passes: a few times 1e-7 relative; a wrong
            // twiddle or lane order gives errors of order 1.
            EXPECT_LT (error, 2e-6) << size << (portable ? " portable" : " wide");
        }
}

std::vector<float> runEngine (const std::vector<float>& input)
{
    EngineDriver driver (44100, 2);
    driver.engine().setSpeedPercent (100.0f);
    driver.engine().setPitchSemitones (0.0f);
    driver.engine().setFormantSemitones (-3.0f);
    return driver.processInBlocks (input, 1024);
}

TEST (TransformPaths, TheEngineOnThePortablePathStaysWithin100DecibelsOfTheLiteralEngine)
{
    const auto input = TestSignals::musicLike (44100, 44100, 2, 31);
    LiteralEngine literal (44100, 2, 100.0f, 0.0f, -3.0f);
    for (int position = 0; position < 44100; position += 1024)
        literal.push (input.data() + (size_t) position * 2, std::min (1024, 44100 - position));
    const auto reference = literal.finish();

    for (const bool portable : { true, false })
    {
        FourLanes path (portable);
        const auto output = runEngine (input);
        ASSERT_EQ (output.size(), reference.size());
        const double snr = SignalMeasure::signalToNoiseDb (reference, output);
        std::printf ("[measured] %s path: SNR against the literal engine %.1f dB\n", portable ? "portable" : "default",
                     snr);
        EXPECT_GT (snr, 100.0);
    }
}
} // namespace
