/*
 * Trims the text, converts it with strtod, and accepts it only when every byte was consumed, errno
 * shows no range error and the value is finite.
 */
#include "NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    if (utf8.empty() || end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (value))
        return {};

    return value;
}
