/*
 * Checks that velmarErrorMessage gives the listed text for each status code from -10000 to -9994,
 * and an empty string for -9993 and 0.
 */
#include "Velmar.h"

#include <gtest/gtest.h>

#include <string>

TEST (StatusMessages, EveryCodeHasItsText)
{
    struct Case
    {
        int code;
        const char* text;
    };
    const Case cases[] = {
        { -10000, "Incorrect number of channels." },
        { -9999, "Out of memory." },
        { -9998, "Instance does not exist." },
        { -9997, "Incompatible sample rate." },
        { -9996, "Not initialised." },
        { -9995, "Value out of range." },
        { -9994, "Too Many Frames Requested." },
        { -9993, "" },
        { 0, "" },
    };
    // Wrapping the returned pointer in std::string makes EXPECT_EQ compare the text itself rather
    // than pointer addresses.
    for (const auto& c : cases)
        EXPECT_EQ (std::string (velmarErrorMessage (c.code)), c.text) << c.code;
}
