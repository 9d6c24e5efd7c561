/*
 * Tests ClockTime against two tables: times that format must show as the given text and that parse
 * must read back to within half a millisecond, and typed texts that parse must turn into seconds
 * or refuse with an empty optional.
 */
#include "ClockTime.h"

#include <gtest/gtest.h>

namespace
{
struct ShownCase
{
    double seconds;
    const char* text;
};

class ClockShown : public ::testing::TestWithParam<ShownCase>
{};

TEST_P (ClockShown, ReadsBackAsTheSameMillisecond)
{
    EXPECT_EQ (ClockTime::format (GetParam().seconds), GetParam().text);
    // Shown to the millisecond: what is typed back lands within half of one.
    EXPECT_NEAR (*ClockTime::parse (GetParam().text), GetParam().seconds, 0.0005);
}

// Rounding to the millisecond can carry into the minutes: 59.9996 shows as 1:00.000. Hours appear
// in the text once present, so 3723.5 shows as 1:02:03.500.
INSTANTIATE_TEST_SUITE_P (Table, ClockShown,
                          ::testing::Values (ShownCase { 0.0, "0:00.000" }, ShownCase { 83.4567, "1:23.457" },
                                             ShownCase { 59.9996, "1:00.000" }, ShownCase { 3723.5, "1:02:03.500" },
                                             ShownCase { 21600.0, "6:00:00.000" }));

struct TypedCase
{
    const char* text;
    // Empty where the text must be refused.
    std::optional<double> seconds;
};

class ClockTyped : public ::testing::TestWithParam<TypedCase>
{};

TEST_P (ClockTyped, ReadsTimesAndRefusesTheRest)
{
    EXPECT_EQ (ClockTime::parse (GetParam().text), GetParam().seconds) << GetParam().text;
}

// Surrounding spaces are accepted. Refused are seconds past 59 (1:75), a sign, a fraction before
// the last field, four fields, empty text and two decimal points.
INSTANTIATE_TEST_SUITE_P (Table, ClockTyped,
                          ::testing::Values (TypedCase { "83.5", 83.5 }, TypedCase { " 1:23.5 ", 83.5 },
                                             TypedCase { "0:07", 7.0 }, TypedCase { "1:02:03", 3723.0 },
                                             TypedCase { "1:75", std::nullopt }, TypedCase { "-3", std::nullopt },
                                             TypedCase { "1.5:20", std::nullopt }, TypedCase { "abc", std::nullopt },
                                             TypedCase { "1:2:3:4", std::nullopt }, TypedCase { "", std::nullopt },
                                             TypedCase { "1..2", std::nullopt }));
} // namespace
