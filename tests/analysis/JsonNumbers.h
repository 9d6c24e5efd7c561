#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The numbers of a JSON array as parsed by the framework; empty for anything else.
inline std::vector<double> jsonNumbers (const juce::var& list)
{
    std::vector<double> values;

    if (const auto* array = list.getArray())
        for (const auto& value : *array)
            values.push_back ((double) value);

    return values;
}
