// The log-domain formant envelope's logarithm and exponential: as exact as the float formulas
// they stand for, and the same in a four-bin lane as in a single one.
#include "LaneMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Values over the magnitudes' range: the floor sqrt (1e-30) up to a loud bin of a 4096-point
// transform, in steps of 1.3 %.
std::vector<float> magnitudes()
{
    std::vector<float> values;
    for (double x = 1e-15; x < 1e5; x *= 1.013)
        values.push_back ((float) x);
    return values;
}

template <typename Function>
void expectLanesAgree (const std::vector<float>& inputs, Function function)
{
    for (size_t i = 0; i + 4 <= inputs.size(); i += 4)
    {
        float wide[4];
        function (Float4::load (inputs.data() + i)).store (wide);
        for (size_t lane = 0; lane < 4; ++lane)
        {
            float single;
            function (Float1::load (inputs.data() + i + lane)).store (&single);
            ASSERT_EQ (wide[lane], single) << "input " << inputs[i + lane];
        }
    }
}

TEST (LaneMath, LogIsWithinAFewRoundingsOfTheLibrary)
{
    for (float x : magnitudes())
    {
        float y;
        logOf (Float1::load (&x)).store (&y);
        // About two float roundings of the result (and of ln 2 times the exponent); a wrong
        // polynomial term or exponent step is off by 1e-3 or more.
        ASSERT_NEAR (y, std::log ((double) x), 2e-7 + 2e-7 * std::abs (std::log ((double) x))) << "x = " << x;
    }
}

TEST (LaneMath, ExpIsWithinAFewRoundingsOfTheLibrary)
{
    for (float x = -40.0f; x <= 40.0f; x += 0.0173f)
    {
        float y;
        expOf (Float1::load (&x)).store (&y);
        // 4 units in the last place of the result: the engine's envelope gains need 1e-5 to
        // stay 100 dB from the literal engine; a wrong reduction step is off by percents.
        ASSERT_NEAR (y / std::exp ((double) x), 1.0, 4.8e-7) << "x = " << x;
    }
}

TEST (LaneMath, FourBinLanesGiveTheSingleLaneValues)
{
    const auto inputs = magnitudes();
    expectLanesAgree (inputs, [] (auto lane) { return logOf (lane); });
    std::vector<float> exponents;
    for (float x = -80.0f; x <= 80.0f; x += 0.0173f)
        exponents.push_back (x);
    expectLanesAgree (exponents, [] (auto lane) { return expOf (lane); });
}
} // namespace
