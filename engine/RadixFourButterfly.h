#pragma once

#include "BinLanes.h"

#include <algorithm>

// The radix-4 butterflies of the fast Hartley transform, written once over a lane type
// (Float1, Float4, and Float8 in the AVX2 translation unit). Internal to HartleyTransform.

inline namespace VELMAR_LANE_SET
{
constexpr float hartleySqrt2 = 1.4142135f;

// Bit reversal leaves the four quarter transforms of a block in the order of the input
// residues 0, 2, 1, 3 (mod 4), hence a0 at quarter 0, a2 at quarter 1, a1 at quarter 2.
// Index 0 covers bins 0 and quarter/2, whose twiddles are 0 and pi/4.
inline void butterflyWithoutTwiddle (float* b, int quarter) noexcept
{
    const int f = quarter, h = quarter / 2;
    {
        const float a0 = b[0], a2 = b[f], a1 = b[2 * f], a3 = b[3 * f];
        const float s02 = a0 + a2, d02 = a0 - a2, s13 = a1 + a3, d13 = a1 - a3;
        b[0] = s02 + s13;
        b[f] = d02 + d13;
        b[2 * f] = s02 - s13;
        b[3 * f] = d02 - d13;
    }
    {
        const float a0 = b[h], a2 = b[f + h], a1 = hartleySqrt2 * b[2 * f + h], a3 = hartleySqrt2 * b[3 * f + h];
        const float s02 = a0 + a2, d02 = a0 - a2;
        b[h] = s02 + a1;
        b[f + h] = d02 + a3;
        b[2 * f + h] = s02 - a1;
        b[3 * f + h] = d02 - a3;
    }
}

// Combines bins j .. j + width - 1 and their mirrors quarter - j .. of the four quarter
// transforms; t holds cos/sin of j, 2j and 3j times the stage angle, the six values
// `stride` apart (the table's group width), lanes side by side.
template <typename L, int stride>
inline void butterfly (float* b, int quarter, int j, const float* t) noexcept
{
    const int f = quarter;
    // The mirrored bins run downwards, so their lanes are loaded and stored reversed.
    const int m = L::width - 1;
    const auto mirrored = [m] (const float* p) { return L::load (p - m).reversed(); };
    const auto storeMirrored = [m] (L v, float* p) { v.reversed().store (p - m); };

    const L a0 = L::load (b + j), b0 = mirrored (b + f - j);
    const L a2 = L::load (b + f + j), b2 = mirrored (b + 2 * f - j);
    const L a1 = L::load (b + 2 * f + j), b1 = mirrored (b + 3 * f - j);
    const L a3 = L::load (b + 3 * f + j), b3 = mirrored (b + 4 * f - j);

    const L c1 = L::load (t), s1 = L::load (t + stride);
    const L c2 = L::load (t + 2 * stride), s2 = L::load (t + 3 * stride);
    const L c3 = L::load (t + 4 * stride), s3 = L::load (t + 5 * stride);
    const L u1 = mulAdd (c1, a1, s1 * b1), v1 = mulSub (c1, b1, s1 * a1);
    const L u2 = mulAdd (c2, a2, s2 * b2), v2 = mulSub (c2, b2, s2 * a2);
    const L u3 = mulAdd (c3, a3, s3 * b3), v3 = mulSub (c3, b3, s3 * a3);

    (a0 + u2 + u1 + u3).store (b + j);
    (a0 - u2 + v1 - v3).store (b + f + j);
    (a0 + u2 - u1 - u3).store (b + 2 * f + j);
    (a0 - u2 - v1 + v3).store (b + 3 * f + j);
    storeMirrored (b0 - v2 + u1 - u3, b + f - j);
    storeMirrored (b0 + v2 - v1 - v3, b + 2 * f - j);
    storeMirrored (b0 - v2 - u1 + u3, b + 3 * f - j);
    storeMirrored (b0 + v2 + v1 + v3, b + 4 * f - j);
}

// Twiddle tables hold, for groups of `width` consecutive indices j (from 1), six values of
// `width` lanes each: four-wide for the SSE2 pass, eight-wide for the AVX2 pass.
constexpr int hartleyTwiddlesPerIndex = 6;
inline int hartleyTwiddleOffset (int j, int width)
{
    return hartleyTwiddlesPerIndex * width * ((j - 1) / width) + (j - 1) % width;
}
// Floats one stage of quarter length `quarter` takes in a table of group width `width`.
inline int hartleyStageTwiddles (int quarter, int width)
{
    return hartleyTwiddlesPerIndex * width * ((quarter / 2 + width - 2) / width);
}
} // namespace VELMAR_LANE_SET

// The AVX2/FMA radix-4 pass (HartleyTransformAvx2.cpp); run it only where eightLanesAvailable().
// Only butterflies j < `butterflies` run (all when it is at least quarter / 2).
void radix4PassAvx2 (float* x, int size, int quarter, const float* stageTwiddles, int butterflies) noexcept;
