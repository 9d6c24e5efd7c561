/*
 * Chooses the meter (3 or 4) and the index of the first downbeat from a list of beat times.
 * describeBeats gives each beat three values: the strongest bass onset near it, the harmony summed
 * over the chroma frames up to the next beat, and how far that harmony moved from the previous
 * beat's. The bass and change values are standardised and added into one weight per beat. findBars
 * scores each meter and phase by how far that phase's weights stand above the rest, plus how much
 * more the harmony repeats at this meter's lag than at the other's, and keeps the highest score.
 */
#include "BarFinder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Fewer beats than this (three bars of four) give no fair count of how bars repeat.
constexpr size_t fewestBeats = 12;
// How far around a beat (seconds) its bass onset may fall: human timing and the frame step.
constexpr double bassReachSeconds = 0.05;

using Vector = std::array<double, 12>;

double cosine (const Vector& a, const Vector& b)
{
    const auto dot = std::inner_product (a.begin(), a.end(), b.begin(), 0.0);
    const auto norms = std::sqrt (std::inner_product (a.begin(), a.end(), a.begin(), 0.0)
                                  * std::inner_product (b.begin(), b.end(), b.begin(), 0.0));
    // An all-zero vector, such as a silent beat, gives 0, as if the two were unlike.
    return norms > 0.0 ? dot / norms : 0.0;
}

// Centred and scaled to unit spread, so that features of different units can be added.
void standardise (std::vector<double>& values)
{
    const auto n = (double) values.size();
    const auto mean = std::accumulate (values.begin(), values.end(), 0.0) / n;
    double squares = 0.0;

    for (auto& v : values)
        squares += (v - mean) * (v - mean);

    // A constant feature has zero spread and becomes all zeros, so it adds nothing to the weight.
    const auto spread = std::sqrt (squares / n);

    for (auto& v : values)
        v = spread > 0.0 ? (v - mean) / spread : 0.0;
}

struct BeatFeatures
{
    std::vector<double> bass, change;
    std::vector<Vector> harmony;
};

BeatFeatures describeBeats (const std::vector<double>& beats, const BarEvidence& evidence)
{
    BeatFeatures features;
    const auto count = beats.size();
    features.bass.assign (count, 0.0);
    features.change.assign (count, 0.0);
    features.harmony.assign (count, Vector {});

    for (size_t i = 0; i < count; ++i)
    {
        const auto toNoveltyFrame = [&] (double t)
        { return (long) std::lround ((t - evidence.noveltyFrameOffsetSeconds) * evidence.noveltyFramesPerSecond); };
        const auto first = std::max (0L, toNoveltyFrame (beats[i] - bassReachSeconds));
        // The window is ±bassReachSeconds in frames, clamped to the array. Near the ends first can
        // exceed last; the loop is then skipped and bass stays 0.
        const auto last = std::min ((long) evidence.bassNovelty.size() - 1, toNoveltyFrame (beats[i] + bassReachSeconds));

        for (auto f = first; f <= last; ++f)
            features.bass[i] = std::max (features.bass[i], (double) evidence.bassNovelty[(size_t) f]);

        // The last beat has no next beat, so its span is as long as the previous interval. i > 0
        // holds here because findBars requires at least 12 beats.
        const auto end = i + 1 < count ? beats[i + 1] : beats[i] + (beats[i] - beats[i - 1]);
        // With ceil at both ends, frame f is counted when its time lies in [beat, end). Each
        // chroma frame between two beats therefore goes to exactly one beat.
        const auto toChromaFrame = [&] (double t)
        { return (long) std::ceil ((t - evidence.chromaFrameOffsetSeconds) * evidence.chromaFramesPerSecond); };

        for (auto f = std::max (0L, toChromaFrame (beats[i]));
             f < std::min ((long) evidence.chroma.size(), toChromaFrame (end)); ++f)
            for (size_t p = 0; p < 12; ++p)
                features.harmony[i][p] += evidence.chroma[(size_t) f][p];

        // The first beat has no predecessor, so change[0] stays 0 before standardising.
        if (i > 0)
            features.change[i] = 1.0 - cosine (features.harmony[i - 1], features.harmony[i]);
    }

    standardise (features.bass);
    standardise (features.change);
    return features;
}

// How much the beats at this phase of this meter stand out from the others.
double phaseContrast (const std::vector<double>& weight, int meter, int phase)
{
    double on = 0.0, off = 0.0;
    int onCount = 0, offCount = 0;

    for (size_t i = 0; i < weight.size(); ++i)
    {
        // Beat i is on the phase when i mod meter equals it; meter 4, phase 1 takes beats 1, 5, 9.
        if ((int) (i % (size_t) meter) == phase)
            on += weight[i], ++onCount;
        else
            off += weight[i], ++offCount;
    }

    // Means are compared rather than sums, so 3 on-beats against 9 off-beats weigh fairly. max(1,
    // …) stops a division by zero when a group is empty.
    return on / std::max (1, onCount) - off / std::max (1, offCount);
}

// How much each beat's harmony resembles the harmony `lag` beats later, on average.
double repetition (const std::vector<Vector>& harmony, int lag)
{
    double sum = 0.0;

    for (size_t i = 0; i + (size_t) lag < harmony.size(); ++i)
        sum += cosine (harmony[i], harmony[i + (size_t) lag]);

    // The divisor is the pair count. The lag is 3 or 4 and there are at least 12 beats, so it is
    // positive.
    return sum / (double) std::max<size_t> (1, harmony.size() - (size_t) lag);
}
} // namespace

std::optional<BarGrid> findBars (const std::vector<double>& beats, const BarEvidence& evidence)
{
    if (beats.size() < fewestBeats)
        return {};

    const auto features = describeBeats (beats, evidence);
    std::vector<double> weight (beats.size());

    for (size_t i = 0; i < beats.size(); ++i)
        weight[i] = features.bass[i] + features.change[i];

    BarGrid best;
    // -1e30 lies below any reachable score, so the first candidate always becomes best.
    double bestScore = -1e30;

    for (const auto meter : { 3, 4 })
    {
        // This term is the same for every phase of one meter, so it only separates the meters;
        // phaseContrast picks the phase.
        const auto bars = repetition (features.harmony, meter) - repetition (features.harmony, meter == 3 ? 4 : 3);

        for (int phase = 0; phase < meter; ++phase)
        {
            const auto score = phaseContrast (weight, meter, phase) + bars;

            // Strict > keeps the earlier candidate on a tie: meter 3 before 4, lower phase first.
            if (score > bestScore)
            {
                bestScore = score;
                best = { meter, phase };
            }
        }
    }

    return best;
}
