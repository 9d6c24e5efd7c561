// The fast transform against the plain definition, and the identities the engine relies on.
#include "HartleyTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// x[k] = sum_n x[n] cas(2 pi n k / size), in double precision.
std::vector<double> directHartley (const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<double> cas (n);
    for (size_t i = 0; i < n; ++i)
        cas[i] = std::cos (twoPi * (double) i / (double) n) + std::sin (twoPi * (double) i / (double) n);

    std::vector<double> result (n, 0.0);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            result[k] += x[i] * cas[(i * k) % n];
    return result;
}

std::vector<float> noise (int size, uint32_t seed)
{
    std::vector<float> x ((size_t) size);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float) ((double) (seed >> 8) / (double) (1u << 24) * 2.0 - 1.0);
    }
    return x;
}

std::unique_ptr<HartleyTransform> made (int size)
{
    auto t = std::make_unique<HartleyTransform>();
    EXPECT_TRUE (t->create (size));
    return t;
}

class HartleySizes : public ::testing::TestWithParam<int>
{};

// Every power of two from 8 up covers both first passes (4 and 8 points) and one to five
// radix-4 stages; a wrong twiddle, swap or butterfly index shows up as an error of order 1.
TEST_P (HartleySizes, MatchesTheDefinitionOnNoise)
{
    const int size = GetParam();
    HartleyTransform t;
    ASSERT_TRUE (t.create (size));
    EXPECT_EQ (t.getSize(), size);

    auto x = noise (size, 7u + (uint32_t) size);
    const auto expected = directHartley (x);
    t.transform (x.data());

    // Outputs of unit noise are of order sqrt(size); single-precision rounding over
    // log2(size) passes stays well below 1e-5 of that scale.
    const double tolerance = 1e-5 * std::sqrt ((double) size) * std::log2 ((double) size);
    for (int k = 0; k < size; ++k)
        ASSERT_NEAR (x[(size_t) k], expected[(size_t) k], tolerance) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P (PowersOfTwo, HartleySizes,
                          ::testing::Values (8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192));

class EngineTransformSizes : public ::testing::TestWithParam<int>
{};

TEST_P (EngineTransformSizes, ImpulseGivesAllOnes)
{
    const int size = GetParam();
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    std::vector<float> x ((size_t) size, 0.0f);
    x[0] = 1.0f;
    t.transform (x.data());
    for (int k = 0; k < size; ++k)
        ASSERT_FLOAT_EQ (x[(size_t) k], 1.0f) << k;
}

TEST_P (EngineTransformSizes, OnesGiveSizeAtZeroOnly)
{
    const int size = GetParam();
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    std::vector<float> x ((size_t) size, 1.0f);
    t.transform (x.data());
    EXPECT_NEAR (x[0], (float) size, 1e-3);
    // Cancellation leaves only rounding, far below one unit of the input.
    for (int k = 1; k < size; ++k)
        ASSERT_NEAR (x[(size_t) k], 0.0f, 1e-3) << k;
}

TEST_P (EngineTransformSizes, TwiceGivesSizeTimesTheInput)
{
    const int size = GetParam();
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    const auto input = noise (size, 99u);
    auto x = input;
    t.transform (x.data());
    t.transform (x.data());
    // Relative to size: a lost or doubled term would be off by about 1 / size or more.
    for (int k = 0; k < size; ++k)
        ASSERT_NEAR (x[(size_t) k] / (float) size, input[(size_t) k], 2e-5) << k;
}

TEST_P (EngineTransformSizes, InverseUndoesForwardUpToSize)
{
    const int size = GetParam();
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    const auto input = noise (size, 5u);
    auto x = input;
    t.forward (x.data());
    t.inverse (x.data());
    for (int k = 0; k < size; ++k)
        ASSERT_NEAR (x[(size_t) k] / (float) size, input[(size_t) k], 2e-5) << k;
}

TEST_P (EngineTransformSizes, ForwardPutsACosineInItsBinWithEqualParts)
{
    const int size = GetParam();
    const int half = size / 2;
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    std::vector<float> x ((size_t) size);
    for (int n = 0; n < size; ++n)
        x[(size_t) n] = (float) std::cos (twoPi * 5.0 * n / size);
    t.forward (x.data());

    // Bin k is the pair (x[k], x[half + k]).
    EXPECT_NEAR (x[5], (float) half, 1e-2);
    EXPECT_NEAR (x[(size_t) half + 5], (float) half, 1e-2);
    // Leakage into other bins is rounding only: 1e-2 is 2e-5 of the bin's size.
    for (int k = 0; k < half; ++k)
    {
        if (k == 5)
            continue;
        ASSERT_NEAR (x[(size_t) k], 0.0f, 1e-2) << "real part of bin " << k;
        ASSERT_NEAR (x[(size_t) (half + k)], 0.0f, 1e-2) << "imaginary part of bin " << k;
    }
}

TEST_P (EngineTransformSizes, ForwardPairsEachBinWithItsMirror)
{
    const int size = GetParam();
    const int half = size / 2;
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    auto x = noise (size, 11u);
    const auto plain = directHartley (x);
    t.forward (x.data());

    const double tolerance = 1e-5 * std::sqrt ((double) size) * std::log2 ((double) size);
    EXPECT_NEAR (x[0], plain[0], tolerance);
    EXPECT_NEAR (x[(size_t) half], plain[(size_t) half], tolerance);
    for (int k = 1; k < half; ++k)
    {
        ASSERT_NEAR (x[(size_t) k], plain[(size_t) k], tolerance) << k;
        ASSERT_NEAR (x[(size_t) (half + k)], plain[(size_t) (size - k)], tolerance) << k;
    }
}

// The same values moved to the same places before the same passes: equal to the last bit,
// from a single bin up to the count where the shortcut hands over to the full reordering.
TEST_P (EngineTransformSizes, InverseOfLowBinsEqualsInverseInPlaceAndIntoAnotherBuffer)
{
    const int size = GetParam();
    const int half = size / 2;
    const auto transform = made (size);
    const HartleyTransform& t = *transform;
    for (const int count : { 1, 2, 56, 57, size / 8, size / 4, size / 4 + 1, half })
    {
        auto x = noise (size, 17u);
        for (int k = count; k < half; ++k)
            x[(size_t) k] = x[(size_t) (half + k)] = 0.0f;
        auto expected = x;
        t.inverse (expected.data());
        auto spectrum = x;
        t.inverseOfLowBins (x.data(), count);
        for (int k = 0; k < size; ++k)
            ASSERT_EQ (x[(size_t) k], expected[(size_t) k]) << "count " << count << ", value " << k;

        // Into another buffer: the same values, and the spectrum all zero again (its caller
        // never clears it), so a second spectrum written into its low bins inverts as well.
        for (int round = 0; round < 2; ++round)
        {
            std::vector<float> output ((size_t) size, -1.0f);
            t.inverseOfLowBinsInto (spectrum.data(), output.data(), count);
            for (int k = 0; k < size; ++k)
            {
                ASSERT_EQ (output[(size_t) k], expected[(size_t) k]) << "count " << count << ", value " << k;
                ASSERT_EQ (spectrum[(size_t) k], 0.0f) << "count " << count << ", spectrum value " << k;
            }
            const auto again = noise (size, 29u);
            auto lowBinsOnly = std::vector<float> ((size_t) size, 0.0f);
            for (int k = 0; k < count; ++k)
            {
                spectrum[(size_t) k] = lowBinsOnly[(size_t) k] = again[(size_t) k];
                spectrum[(size_t) (half + k)] = lowBinsOnly[(size_t) (half + k)] = again[(size_t) (half + k)];
            }
            expected = lowBinsOnly;
            t.inverse (expected.data());
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EngineSizes, EngineTransformSizes, ::testing::Values (1024, 2048, 4096, 8192));

TEST (HartleyTransform, RefusesSizesItCannotIndex)
{
    HartleyTransform t;
    for (int size : { 0, 4, 12, 1000, 131072 })
    {
        EXPECT_FALSE (t.create (size)) << size;
        EXPECT_EQ (t.getSize(), 0) << size;
    }
}

TEST (HartleyTransform, RecreatingChangesTheSize)
{
    HartleyTransform t;
    ASSERT_TRUE (t.create (4096));
    ASSERT_TRUE (t.create (16));
    auto x = noise (16, 3u);
    const auto expected = directHartley (x);
    t.transform (x.data());
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR (x[(size_t) k], expected[(size_t) k], 1e-5) << k;
}
} // namespace
