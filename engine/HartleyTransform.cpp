#include "HartleyTransform.h"

#include "BinLanes.h"
#include "RadixFourButterfly.h"

#include <algorithm>
#include <atomic>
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
int firstQuarterLength (int oddPower) { return oddPower != 0 ? 8 : 4; }

// Indices 1 .. quarter/2 - 1, rounded up to whole groups.
int twiddleCountForStage (int quarter) { return hartleyStageTwiddles (quarter, groupWidth); }

// Where the twiddles of index j start; value v of it lies at v * groupWidth from there.
int twiddleOffset (int j) { return hartleyTwiddleOffset (j, groupWidth); }

// The AVX2 pass reads eight-wide groups.
constexpr int wideGroupWidth = 8;

// Runs kernel (e) on every group of `length` consecutive values, e[i] holding element i of
// as many groups side by side as L has lanes; lanes are transposed in and out of place.
template <int length, typename L, typename Kernel>
float* forEachGroup (float* g, const float* end, Kernel&& kernel) noexcept
{
    constexpr int w = L::width;
    for (; g + length * w <= end; g += length * w)
    {
        L e[length], rows[w];
        for (int c = 0; c < length; c += w)
        {
            for (int r = 0; r < w; ++r)
                rows[r] = L::load (g + r * length + c);
            transposeLanes (rows);
            std::copy (rows, rows + w, e + c);
        }
        kernel (e);
        for (int c = 0; c < length; c += w)
        {
            std::copy (e + c, e + c + w, rows);
            transposeLanes (rows);
            for (int r = 0; r < w; ++r)
                rows[r].store (g + r * length + c);
        }
    }
    return g;
}

template <int length, typename Kernel>
void forEveryGroup (float* x, int size, Kernel&& kernel) noexcept
{
    float* rest = forEachGroup<length, Float4> (x, x + size, kernel);
    forEachGroup<length, Float1> (rest, x + size, kernel);
}

// Length-4 transform of one bit-reversed group of four (g[0..3], lanes side by side).
template <typename L>
void fourPoint (L* g) noexcept
{
    const auto s01 = g[0] + g[1], d01 = g[0] - g[1];
    const auto s23 = g[2] + g[3], d23 = g[2] - g[3];
    g[0] = s01 + s23;
    g[1] = d01 + d23;
    g[2] = s01 - s23;
    g[3] = d01 - d23;
}

// Length-8 transform of one bit-reversed group of eight.
template <typename L>
void eightPoint (L* g) noexcept
{
    const auto c1 = g[0] + g[1], s1 = g[0] - g[1];
    const auto c2 = g[2] + g[3], s2 = g[2] - g[3];
    const auto c3 = g[4] + g[5], s3 = g[4] - g[5];
    const auto c4 = g[6] + g[7], s4 = g[6] - g[7];
    const auto f0 = c1 + c2, f1 = c1 - c2, f2 = c3 + c4, f3 = c3 - c4;
    const auto g0 = s1 + s2, g1 = s1 - s2, g2 = L::broadcast (sqrt2) * s3, g3 = L::broadcast (sqrt2) * s4;
    g[0] = f0 + f2;
    g[4] = f0 - f2;
    g[2] = f1 + f3;
    g[6] = f1 - f3;
    g[1] = g0 + g2;
    g[5] = g0 - g2;
    g[3] = g1 + g3;
    g[7] = g1 - g3;
}

// The radix-4 stage of quarter length f on one block of 4f values held as lanes (the same
// element of several blocks side by side): the arithmetic of butterflyWithoutTwiddle and
// butterfly, in the same order, with the twiddles of index j broadcast to every lane.
template <typename L>
void radix4StageInLanes (L* e, int f, const float* stageTwiddles) noexcept
{
    const int h = f / 2;
    {
        const L a0 = e[0], a2 = e[f], a1 = e[2 * f], a3 = e[3 * f];
        const L s02 = a0 + a2, d02 = a0 - a2, s13 = a1 + a3, d13 = a1 - a3;
        e[0] = s02 + s13;
        e[f] = d02 + d13;
        e[2 * f] = s02 - s13;
        e[3 * f] = d02 - d13;
    }
    {
        const L a0 = e[h], a2 = e[f + h], a1 = L::broadcast (sqrt2) * e[2 * f + h], a3 = L::broadcast (sqrt2) * e[3 * f + h];
        const L s02 = a0 + a2, d02 = a0 - a2;
        e[h] = s02 + a1;
        e[f + h] = d02 + a3;
        e[2 * f + h] = s02 - a1;
        e[3 * f + h] = d02 - a3;
    }
    for (int j = 1; j < h; ++j)
    {
        const float* t = stageTwiddles + twiddleOffset (j);
        const L a0 = e[j], b0 = e[f - j], a2 = e[f + j], b2 = e[2 * f - j];
        const L a1 = e[2 * f + j], b1 = e[3 * f - j], a3 = e[3 * f + j], b3 = e[4 * f - j];
        const L c1 = L::broadcast (t[0]), s1 = L::broadcast (t[groupWidth]);
        const L c2 = L::broadcast (t[2 * groupWidth]), s2 = L::broadcast (t[3 * groupWidth]);
        const L c3 = L::broadcast (t[4 * groupWidth]), s3 = L::broadcast (t[5 * groupWidth]);
        const L u1 = mulAdd (c1, a1, s1 * b1), v1 = mulSub (c1, b1, s1 * a1);
        const L u2 = mulAdd (c2, a2, s2 * b2), v2 = mulSub (c2, b2, s2 * a2);
        const L u3 = mulAdd (c3, a3, s3 * b3), v3 = mulSub (c3, b3, s3 * a3);
        e[j] = a0 + u2 + u1 + u3;
        e[f + j] = a0 - u2 + v1 - v3;
        e[2 * f + j] = a0 + u2 - u1 - u3;
        e[3 * f + j] = a0 - u2 - v1 + v3;
        e[f - j] = b0 - v2 + u1 - u3;
        e[2 * f - j] = b0 + v2 - v1 - v3;
        e[3 * f - j] = b0 - v2 - u1 + u3;
        e[4 * f - j] = b0 + v2 + v1 + v3;
    }
}

// Length-4 transforms of every bit-reversed group of four.
void firstPassOfFour (float* x, int size) noexcept
{
    forEveryGroup<4> (x, size, [] (auto* g) { fourPoint (g); });
}

// Length-8 transforms of every bit-reversed group of eight.
void firstPassOfEight (float* x, int size) noexcept
{
    forEveryGroup<8> (x, size, [] (auto* g) { eightPoint (g); });
}

// The first pass and the first one or two radix-4 stages together, on whole blocks (of
// 16 or 64 values for an even power of two, 32 or 128 for an odd one) held in lanes across
// four neighbouring blocks: one trip through memory instead of two or three, and the early
// stages' few butterflies per block run four blocks wide instead of one at a time. Same
// arithmetic in the same order as the separate passes. Returns the stages done (1 or 2).
int firstStages (float* x, int size, int oddPower, const float* twiddles) noexcept
{
    const float* secondStageTwiddles = twiddles + hartleyStageTwiddles (oddPower != 0 ? 8 : 4, groupWidth);
    if (oddPower != 0)
    {
        if (size < 128)
        {
            forEveryGroup<32> (x, size, [=] (auto* e)
            {
                for (int q = 0; q < 32; q += 8)
                    eightPoint (e + q);
                radix4StageInLanes (e, 8, twiddles);
            });
            return 1;
        }
        forEveryGroup<128> (x, size, [=] (auto* e)
        {
            for (int q = 0; q < 128; q += 8)
                eightPoint (e + q);
            for (int b = 0; b < 128; b += 32)
                radix4StageInLanes (e + b, 8, twiddles);
            radix4StageInLanes (e, 32, secondStageTwiddles);
        });
        return 2;
    }
    if (size < 64)
    {
        forEveryGroup<16> (x, size, [=] (auto* e)
        {
            for (int q = 0; q < 16; q += 4)
                fourPoint (e + q);
            radix4StageInLanes (e, 4, twiddles);
        });
        return 1;
    }
    forEveryGroup<64> (x, size, [=] (auto* e)
    {
        for (int q = 0; q < 64; q += 4)
            fourPoint (e + q);
        for (int b = 0; b < 64; b += 16)
            radix4StageInLanes (e + b, 4, twiddles);
        radix4StageInLanes (e, 16, secondStageTwiddles);
    });
    return 2;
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

namespace
{
std::atomic<bool> portableOnly { false };
}

void HartleyTransform::forcePortable (bool on) noexcept { portableOnly.store (on, std::memory_order_relaxed); }

bool HartleyTransform::avx2Available() noexcept
{
    static const bool supported = radix4PassAvx2Supported();
    return supported && ! portableOnly.load (std::memory_order_relaxed);
}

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
            const double values[twiddlesPerIndex] = { std::cos (angle), std::sin (angle),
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

    passes (x, size);
}

void HartleyTransform::passes (float* x, int lastStageButterflies) const noexcept
{
    const bool wide = avx2Available();
    const float* stageTwiddles = wide ? wideTwiddles.get() : twiddles.get();
    int f = firstQuarterLength (oddPower);

    if (4 * f > size)
    {
        if (oddPower != 0)
            firstPassOfEight (x, size);
        else
            firstPassOfFour (x, size);
        return;
    }

    const int stagesDone = firstStages (x, size, oddPower, twiddles.get());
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

void HartleyTransform::inverseOfLowBins (float* x, int count) const noexcept
{
    const int half = size / 2;
    // Upper bins that reverseUpperHalf leaves where they are would need the full reordering.
    if (4 * count > size)
    {
        inverse (x);
        return;
    }

    for (int k = 1; k < count; ++k)
        std::swap (x[size - k], x[half + k]);

    // After that reordering only these positions may hold non-zero values.
    const auto mayBeNonZero = [=] (int i) { return i < count || i == half || i > size - count; };
    const auto reversePosition = [&] (int i)
    {
        const int r = bitReversed[i];
        // A pair of two such positions is swapped once, from its upper member.
        if (r < i || ! mayBeNonZero (r))
            std::swap (x[i], x[r]);
    };

    for (int i = 0; i < count; ++i)
        reversePosition (i);
    reversePosition (half);
    for (int i = size - count + 1; i < size; ++i)
        reversePosition (i);

    passes (x, size);
}

void HartleyTransform::forwardOfBitReversed (float* x, int keptBins) const noexcept
{
    const int kept = std::max (1, std::min (keptBins, size / 2));
    // Whole groups of eight butterflies, so every kept bin is computed by the same lanes
    // (and so rounds the same) as in a full transform.
    passes (x, 1 + 8 * ((kept + 6) / 8));
    // Only bins below `kept` are put in place: (x[k], x[size/2 + k]).
    for (int i = 1; i < std::min (kept, size / 4); ++i)
        std::swap (x[size - i], x[size / 2 + i]);
}
