#include "HartleyTransform.h"

#include "BinLanes.h"
#include "EightLanes.h"
#include "HartleyStages.h"
#include "RadixFourButterfly.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

namespace
{
constexpr float sqrt2 = 1.4142135f;
constexpr int twiddlesPerIndex = 6;
// Twiddles are stored for groups of four consecutive indices j, each of the six values as
// four lanes side by side, so that a Float4 butterfly loads them directly.
constexpr int groupWidth = 4;
constexpr int twiddlesPerGroup = twiddlesPerIndex * groupWidth;

int log2Of (int size)
{
    int bits = 0;
    while ((1 << bits) < size)
        ++bits;
    return bits;
}

int reverseBits (int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b)
    {
        reversed = (reversed << 1) | (value & 1);
        value >>= 1;
    }
    return reversed;
}

// Quarter-block length of the first radix-4 pass: the first pass has already built
// transforms of length 4 (even power of two) or 8 (odd power).
int firstQuarterLength (int oddPower)
{
    return oddPower != 0 ? 8 : 4;
}

// Indices 1 .. quarter/2 - 1, rounded up to whole groups.
int twiddleCountForStage (int quarter)
{
    return hartleyStageTwiddles (quarter, groupWidth);
}

// Where the twiddles of index j start; value v of it lies at v * groupWidth from there.
int twiddleOffset (int j)
{
    return hartleyTwiddleOffset (j, groupWidth);
}

// The AVX2 pass reads eight-wide groups.
constexpr int wideGroupWidth = 8;

// Length-4 transforms of every bit-reversed group of four.
void firstPassOfFour (float* x, const float* from, int size) noexcept
{
    forEveryGroup<4, Float4> (x, from, size, [] (auto* g) { fourPoint (g); });
}

// Length-8 transforms of every bit-reversed group of eight.
void firstPassOfEight (float* x, const float* from, int size) noexcept
{
    forEveryGroup<8, Float4> (x, from, size, [] (auto* g) { eightPoint (g); });
}

// The SSE2 (or portable) pass; the AVX2/FMA pass lives in HartleyTransformAvx2.cpp.
void radix4Pass (float* x, int size, int quarter, const float* stageTwiddles, int butterflies) noexcept
{
    const int h = std::min (quarter / 2, butterflies);
    for (float* block = x; block < x + size; block += 4 * quarter)
    {
        butterflyWithoutTwiddle (block, quarter);
        int j = 1;
        // A whole group's mirrors stay above quarter / 2, clear of its own bins.
        for (; j + Float4::width <= h; j += Float4::width)
            butterfly<Float4, groupWidth> (block, quarter, j, stageTwiddles + twiddleOffset (j));
        for (; j < h; ++j)
            butterfly<Float1, groupWidth> (block, quarter, j, stageTwiddles + twiddleOffset (j));
    }
}
} // namespace

bool HartleyTransform::create (int newSize)
{
    twiddles.reset();
    wideTwiddles.reset();
    swapPairs.reset();
    bitReversed.reset();
    size = 0;
    swapCount = 0;

    const int bits = log2Of (newSize);
    if (newSize < 8 || newSize > 65536 || (1 << bits) != newSize)
        return false;

    const int newOddPower = bits & 1;

    int twiddleCount = 0, wideCount = 0;
    for (int f = firstQuarterLength (newOddPower); 4 * f <= newSize; f *= 4)
    {
        twiddleCount += twiddleCountForStage (f);
        wideCount += hartleyStageTwiddles (f, wideGroupWidth);
    }

    int pairCount = 0;
    for (int i = 1; i < newSize; ++i)
        if (reverseBits (i, bits) < i)
            ++pairCount;

    // One spare element each so that sizes without stages or swaps still get a table.
    twiddles.reset (new (std::nothrow) float[(size_t) twiddleCount + 1]());
    wideTwiddles.reset (new (std::nothrow) float[(size_t) wideCount + 1]());
    swapPairs.reset (new (std::nothrow) uint16_t[2 * (size_t) pairCount + 1]);
    bitReversed.reset (new (std::nothrow) uint16_t[(size_t) newSize]);
    if (twiddles == nullptr || wideTwiddles == nullptr || swapPairs == nullptr || bitReversed == nullptr)
    {
        twiddles.reset();
        wideTwiddles.reset();
        swapPairs.reset();
        bitReversed.reset();
        return false;
    }

    float* stage = twiddles.get();
    float* wideStage = wideTwiddles.get();
    for (int f = firstQuarterLength (newOddPower); 4 * f <= newSize; f *= 4)
    {
        const int h = f / 2;
        const float theta = 0.7853982f / (float) h;
        for (int i = 1; i < h; ++i)
        {
            const double angle = (double) i * theta;
            const double values[twiddlesPerIndex] = { std::cos (angle),       std::sin (angle),
                                                      std::cos (2.0 * angle), std::sin (2.0 * angle),
                                                      std::cos (3.0 * angle), std::sin (3.0 * angle) };
            for (int v = 0; v < twiddlesPerIndex; ++v)
            {
                stage[twiddleOffset (i) + v * groupWidth] = (float) values[v];
                wideStage[hartleyTwiddleOffset (i, wideGroupWidth) + v * wideGroupWidth] = (float) values[v];
            }
        }
        stage += twiddleCountForStage (f);
        wideStage += hartleyStageTwiddles (f, wideGroupWidth);
    }

    uint16_t* pair = swapPairs.get();
    for (int i = 0; i < newSize; ++i)
    {
        const int d = reverseBits (i, bits);
        bitReversed[i] = (uint16_t) d;
        if (d < i)
        {
            *pair++ = (uint16_t) i;
            *pair++ = (uint16_t) d;
        }
    }

    size = newSize;
    oddPower = newOddPower;
    swapCount = pairCount;
    return true;
}

void HartleyTransform::transform (float* x) const noexcept
{
    for (int p = 0; p < swapCount; ++p)
        std::swap (x[swapPairs[2 * p]], x[swapPairs[2 * p + 1]]);

    passes (x, x, size);
}

void HartleyTransform::passes (float* x, const float* from, int lastStageButterflies) const noexcept
{
    const bool wide = eightLanesAvailable();
    const float* stageTwiddles = wide ? wideTwiddles.get() : twiddles.get();
    int f = firstQuarterLength (oddPower);

    if (4 * f > size)
    {
        if (oddPower != 0)
            firstPassOfEight (x, from, size);
        else
            firstPassOfFour (x, from, size);
        return;
    }

    const int stagesDone = wide ? firstStagesAvx2 (x, from, size, oddPower, twiddles.get())
                                : firstStages<Float4> (x, from, size, oddPower, twiddles.get());
    for (int stage = 0; stage < stagesDone; ++stage, f *= 4)
        stageTwiddles += wide ? hartleyStageTwiddles (f, wideGroupWidth) : twiddleCountForStage (f);

    for (; 4 * f <= size; f *= 4)
    {
        // Butterfly j of the last stage writes bins j and size - j (among others), so a
        // caller that keeps only the lowest bins needs only the first butterflies there.
        const int butterflies = 4 * f == size ? lastStageButterflies : size;
        if (wide)
        {
            radix4PassAvx2 (x, size, f, stageTwiddles, butterflies);
            stageTwiddles += hartleyStageTwiddles (f, wideGroupWidth);
            continue;
        }
        radix4Pass (x, size, f, stageTwiddles, butterflies);
        stageTwiddles += twiddleCountForStage (f);
    }
}

namespace
{
// Puts H[size - k] at size/2 + k, so that bin k reads (x[k], x[size/2 + k]).
void reverseUpperHalf (float* x, int size) noexcept
{
    for (int i = 1; i < size / 4; ++i)
        std::swap (x[size - i], x[size / 2 + i]);
}
} // namespace

void HartleyTransform::forward (float* x) const noexcept
{
    transform (x);
    reverseUpperHalf (x, size);
}

void HartleyTransform::inverse (float* x) const noexcept
{
    reverseUpperHalf (x, size);
    transform (x);
}

template <typename Visit>
void HartleyTransform::forEachLowBinPosition (int count, Visit&& visit) const
{
    for (int i = 0; i < count; ++i)
        visit (i);
    visit (size / 2);
    for (int i = size - count + 1; i < size; ++i)
        visit (i);
}

void HartleyTransform::reorderLowBins (float* x, int count) const noexcept
{
    const int half = size / 2;
    for (int k = 1; k < count; ++k)
        std::swap (x[size - k], x[half + k]);

    forEachLowBinPosition (count,
                           [&] (int i)
                           {
        const int r = bitReversed[i];
        // A pair of two such positions is swapped once, from its upper member.
        if (r < i || ! mayHoldLowBin (r, count))
            std::swap (x[i], x[r]);
    });
}

bool HartleyTransform::mayHoldLowBin (int i, int count) const noexcept
{
    // After the upper half's reordering only these positions may hold non-zero values.
    return i < count || i == size / 2 || i > size - count;
}

void HartleyTransform::inverseOfLowBins (float* x, int count) const noexcept
{
    // Upper bins that reverseUpperHalf leaves where they are would need the full reordering.
    if (4 * count > size)
    {
        inverse (x);
        return;
    }

    reorderLowBins (x, count);
    passes (x, x, size);
}

void HartleyTransform::inverseOfLowBinsInto (float* spectrum, float* output, int count) const noexcept
{
    if (4 * count > size)
    {
        std::copy (spectrum, spectrum + size, output);
        std::fill (spectrum, spectrum + size, 0.0f);
        inverse (output);
        return;
    }

    reorderLowBins (spectrum, count);
    passes (output, spectrum, size);

    // The values moved only between the positions that may hold a low bin and their reversed
    // partners: zero those again, and the spectrum is as its caller left it but for the bins.
    forEachLowBinPosition (count,
                           [&] (int i)
                           {
        spectrum[i] = 0.0f;
        spectrum[bitReversed[i]] = 0.0f;
    });
}

void HartleyTransform::forwardOfBitReversed (float* x, int keptBins) const noexcept
{
    const int kept = std::max (1, std::min (keptBins, size / 2));
    // Whole groups of eight butterflies, so every kept bin is computed by the same lanes
    // (and so rounds the same) as in a full transform.
    passes (x, x, 1 + 8 * ((kept + 6) / 8));
    // Only bins below `kept` are put in place: (x[k], x[size/2 + k]).
    for (int i = 1; i < std::min (kept, size / 4); ++i)
        std::swap (x[size - i], x[size / 2 + i]);
}
