// Window tables of a created instance, and the overlap-add gain they give with the
// synthesis scale.
#include "EngineState.h"
#include "Velmar.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct Instance
{
    explicit Instance (int sampleRate) { EXPECT_EQ (createVelmar (&handle, sampleRate, 1), VelmarStatus::ok); }
    ~Instance() { destroyVelmar (&handle); }
    EngineState& state() { return *handle->instance; }
    Velmar* handle = nullptr;
};

TEST (SineWindow, IsZeroAtBothEndsAndPeaksJustBelowOneInTheMiddle)
{
    // Up to 4096 the two middle values round to just below 1 in single precision.
    for (int length : { 1024, 2048, 4096 })
    {
        std::vector<float> w ((size_t) length);
        fillSineWindow (w.data(), length);
        // sin(pi) in double precision is about 1e-16.
        EXPECT_NEAR (w.front(), 0.0f, 1e-7) << length;
        EXPECT_NEAR (w.back(), 0.0f, 1e-7) << length;
        const float middleLeft = w[(size_t) length / 2 - 1], middleRight = w[(size_t) length / 2];
        EXPECT_LT (middleLeft, 1.0f);
        EXPECT_GT (middleLeft, 0.99999f);
        EXPECT_FLOAT_EQ (middleLeft, middleRight);
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (w[(size_t) i], w[(size_t) (length - 1 - i)], 1e-6) << i;
    }
}

class WindowsByRate : public ::testing::TestWithParam<int>
{};

// Sum over the frames that overlap one position, of analysis times synthesis window,
// times the transform pair's gain and the synthesis scale: the gain of a steady signal.
float overlapAddGain (const float* analysis, const float* synthesis, int length, int hop, int position, float pairGain,
                      float scale)
{
    float sum = 0.0f;
    for (int start = position % hop; start < length; start += hop)
        sum += analysis[start] * synthesis[start];
    return sum * pairGain * scale;
}

TEST_P (WindowsByRate, BothBandsPassASteadySignalAtUnityGain)
{
    Instance instance (GetParam());
    auto& s = instance.state();
    const int n = s.fftSize;
    EXPECT_FLOAT_EQ (s.synthesisScale, 1.0f / (2.0f * (float) n));

    // The sine windows sum to their overlap-add constant only approximately, since they
    // span length - 1 steps; 1 % covers that and catches a missing factor of two.
    for (int position = 0; position < s.hopSize; position += 17)
    {
        EXPECT_NEAR (overlapAddGain (s.fhtAnalysisWindow.get(), s.fhtOutputWindow.get(), n, s.hopSize, position,
                                     (float) n, s.synthesisScale),
                     1.0f, 0.01f);
        EXPECT_NEAR (overlapAddGain (s.bassAnalysisWindow.get(), s.bassOutputWindow.get(), 2 * n, s.hopSize, position,
                                     (float) (2 * n), s.synthesisScale),
                     1.0f, 0.01f);
    }
}

TEST_P (WindowsByRate, BassSynthesisWindowIsAQuarterSineMatchingHalfTheMainWeight)
{
    Instance instance (GetParam());
    auto& s = instance.state();
    const int n = s.fftSize;

    float mainWeight = 0.0f, bassWeight = 0.0f;
    for (int i = 0; i < n; ++i)
        mainWeight += s.fhtAnalysisWindow[i] * s.fhtOutputWindow[i];
    for (int i = 0; i < 2 * n; ++i)
        bassWeight += s.bassAnalysisWindow[i] * s.bassOutputWindow[i];
    // Float sums over thousands of terms: 1e-4 relative is rounding, not a wrong factor.
    EXPECT_NEAR (bassWeight, 0.5f * mainWeight, 1e-4f * mainWeight);

    const float peak = *std::max_element (s.bassOutputWindow.get(), s.bassOutputWindow.get() + 2 * n);
    EXPECT_NEAR (peak, 0.25f, 0.001f);
    EXPECT_NEAR (s.bassOutputWindow[0], 0.0f, 1e-7);

    // The other three are plain sine windows of their length.
    std::vector<float> mainSine ((size_t) n), bassSine ((size_t) (2 * n));
    fillSineWindow (mainSine.data(), n);
    fillSineWindow (bassSine.data(), 2 * n);
    EXPECT_TRUE (std::equal (mainSine.begin(), mainSine.end(), s.fhtAnalysisWindow.get()));
    EXPECT_TRUE (std::equal (mainSine.begin(), mainSine.end(), s.fhtOutputWindow.get()));
    EXPECT_TRUE (std::equal (bassSine.begin(), bassSine.end(), s.bassAnalysisWindow.get()));
}

INSTANTIATE_TEST_SUITE_P (OneRatePerSize, WindowsByRate, ::testing::Values (44100, 64000, 96000, 192000));
} // namespace
