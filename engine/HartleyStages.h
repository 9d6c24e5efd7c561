#pragma once

#include "BinLanes.h"
#include "RadixFourButterfly.h"

#include <algorithm>

// The transform's first stages on whole blocks held in lanes across neighbouring blocks,
// written once over a lane type: Float4 in HartleyTransform.cpp, Float8 in the AVX2
// translation unit. The twiddles are read from the four-wide table. Internal to
// HartleyTransform.

inline namespace VELMAR_LANE_SET
{
// Runs kernel (e) on every group of `length` consecutive values, e[i] holding element i of
// as many groups side by side as L has lanes; lanes are transposed in and out of place. The
// groups are read from `from` (which may be g itself) and written to g.
template <int length, typename L, typename Kernel>
float* forEachGroup (float* g, const float* end, const float* from, Kernel&& kernel) noexcept
{
    constexpr int w = L::width;
    for (; g + length * w <= end; g += length * w, from += length * w)
    {
        L e[length], rows[w];
        for (int c = 0; c < length; c += w)
        {
            for (int r = 0; r < w; ++r)
                rows[r] = L::load (from + r * length + c);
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

// forEachGroup with L lanes, then one group at a time for what is left.
template <int length, typename L, typename Kernel>
void forEveryGroup (float* x, const float* from, int size, Kernel&& kernel) noexcept
{
    float* rest = forEachGroup<length, L> (x, x + size, from, kernel);
    forEachGroup<length, Float1> (rest, x + size, from + (rest - x), kernel);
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
    const auto g0 = s1 + s2, g1 = s1 - s2, g2 = L::broadcast (hartleySqrt2) * s3, g3 = L::broadcast (hartleySqrt2) * s4;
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
        const L a0 = e[h], a2 = e[f + h], a1 = L::broadcast (hartleySqrt2) * e[2 * f + h],
                a3 = L::broadcast (hartleySqrt2) * e[3 * f + h];
        const L s02 = a0 + a2, d02 = a0 - a2;
        e[h] = s02 + a1;
        e[f + h] = d02 + a3;
        e[2 * f + h] = s02 - a1;
        e[3 * f + h] = d02 - a3;
    }
    for (int j = 1; j < h; ++j)
    {
        const float* t = stageTwiddles + hartleyTwiddleOffset (j, 4);
        const L a0 = e[j], b0 = e[f - j], a2 = e[f + j], b2 = e[2 * f - j];
        const L a1 = e[2 * f + j], b1 = e[3 * f - j], a3 = e[3 * f + j], b3 = e[4 * f - j];
        const L c1 = L::broadcast (t[0]), s1 = L::broadcast (t[4]);
        const L c2 = L::broadcast (t[2 * 4]), s2 = L::broadcast (t[3 * 4]);
        const L c3 = L::broadcast (t[4 * 4]), s3 = L::broadcast (t[5 * 4]);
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

// The first pass and the first one or two radix-4 stages together, on whole blocks (of
// 16 or 64 values for an even power of two, 32 or 128 for an odd one) held in lanes across
// neighbouring blocks (four with Float4, eight with Float8): one trip through memory instead of two or three, and the early
// stages' few butterflies per block run four blocks wide instead of one at a time. Same
// arithmetic in the same order as the separate passes. Reads the bit-reversed values from
// `from` (x itself for a transform in place). Returns the stages done (1 or 2).
template <typename L>
int firstStages (float* x, const float* from, int size, int oddPower, const float* twiddles) noexcept
{
    const float* secondStageTwiddles = twiddles + hartleyStageTwiddles (oddPower != 0 ? 8 : 4, 4);
    if (oddPower != 0)
    {
        if (size < 128)
        {
            forEveryGroup<32, L> (x, from, size,
                                  [=] (auto* e)
                                  {
                for (int q = 0; q < 32; q += 8)
                    eightPoint (e + q);
                radix4StageInLanes (e, 8, twiddles);
            });
            return 1;
        }
        forEveryGroup<128, L> (x, from, size,
                               [=] (auto* e)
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
        forEveryGroup<16, L> (x, from, size,
                              [=] (auto* e)
                              {
            for (int q = 0; q < 16; q += 4)
                fourPoint (e + q);
            radix4StageInLanes (e, 4, twiddles);
        });
        return 1;
    }
    forEveryGroup<64, L> (x, from, size,
                          [=] (auto* e)
                          {
        for (int q = 0; q < 64; q += 4)
            fourPoint (e + q);
        for (int b = 0; b < 64; b += 16)
            radix4StageInLanes (e + b, 4, twiddles);
        radix4StageInLanes (e, 16, secondStageTwiddles);
    });
    return 2;
}
} // namespace VELMAR_LANE_SET

// The AVX2/FMA form of firstStages (HartleyTransformAvx2.cpp); run it only where
// eightLanesAvailable().
int firstStagesAvx2 (float* x, const float* from, int size, int oddPower, const float* twiddles) noexcept;
