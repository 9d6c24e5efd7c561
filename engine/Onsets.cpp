#include "BandStages.h"

#include <algorithm>

namespace
{
// Energy growth per analysis step that marks an onset at 0 Hz and above the knee, at the
// reference rate. Low bins need a larger jump because their energy beats more.
constexpr float lowThreshold = 3.7f;
constexpr float highThreshold = 1.4f;
// The knee sits at 1600 Hz at the reference rate.
constexpr float kneeHz = 1600.0f;
// Shapes the fall from the low to the high threshold: steep at first, then flat.
constexpr float kneeCurve = 0.21127598f;
// A bin whose energy falls by more than this factor (or is silent) restarts too.
constexpr float silenceRatio = 1e-8f;
constexpr uint8_t saturatedCount = 255;
}

void fillOnsetThresholds (EngineState& s)
{
    const int numBins = s.numBins;
    const float lo = s.rateScale * lowThreshold;
    const float hi = s.rateScale * highThreshold;
    const int knee = std::min ((int) ((float) s.fftSize * (s.rateScale * kneeHz) / s.sampleRate), numBins - 1);

    float* threshold = s.transThreshold.get();

    for (int k = 0; k < knee; ++k)
    {
        const float t = (float) k / (float) knee;
        threshold[k] = lo + (hi - lo) * t / (t - (t - 1.0f) * kneeCurve);
    }

    std::fill (threshold + knee, threshold + numBins, hi);
}

namespace
{
// Bin k compares with threshold[k >> shift]; a constant shift lets the loop vectorise.
template <int shift>
void countOnsetsWithShift (const float* ratio, const float* threshold, uint8_t* counter, int numBins) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        const float r = ratio[k];
        // Written as "not at least" so that a NaN ratio restarts the bin as well.
        // Both tests are always taken (|, not ||) so the loop has no branch.
        const bool restart = ! (r >= silenceRatio) | (r > threshold[k >> shift]);
        const uint8_t c = counter[k];
        counter[k] = restart ? (uint8_t) 0 : (uint8_t) (c + (c != saturatedCount ? 1 : 0));
    }
}
}

void countOnsets (const EngineState& s, const BandLayout& band) noexcept
{
    const float* threshold = s.transThreshold.get();
    if (band.thresholdShift == 0)
        countOnsetsWithShift<0> (band.energy, threshold, band.onsetCounters, band.numBins);
    else
        countOnsetsWithShift<1> (band.energy, threshold, band.onsetCounters, band.numBins);
}

void joinCrossoverOnsets (EngineState& s) noexcept
{
    // A partial in the crossover sounds from both bands, and only adds up while their phases
    // keep the offset the analysis measured. Each band restarts its phases at its own onsets,
    // and the bass band's longer window sees a note a few frames before the main band does:
    // phases restarted at different frames and then run on at a stretch other than 1 drift
    // apart by the stretch times the frames between, and the two halves of the note cancel
    // for as long as it lasts (1050 Hz at 48 kHz, pitch -7: 8.4 dB low). So a restart in
    // either band restarts the same frequency in the other, in the same frame.
    uint8_t* main = s.fhtLocks.get();
    uint8_t* bass = s.bassLocks.get();
    const float* crossover = s.bassCrossover.get();
    // A bass bin is half a main bin wide: main bin j / 2 holds bass bins j.
    for (int j = 0; j < s.numBassBins; ++j)
        if (crossover[j] < 1.0f && bass[j] == 0)
            main[j / 2] = 0;
    for (int j = 0; j < s.numBassBins; ++j)
        if (crossover[j] < 1.0f && main[j / 2] == 0)
            bass[j] = 0;
}
