/*
 * Turns an analysis into JSON text by joining strings. An absent optional is written as the word
 * null, each time list becomes a bracketed array of seconds with three decimals, and bpm and cents
 * get one decimal.
 */
#include "AnalysisJson.h"

#include <cmath>
#include <cstdio>

namespace
{
std::string fixed (double value, int decimals)
{
    char text[64];
    // The precision comes from `decimals`, so fixed (123.94, 1) gives 123.9; snprintf never writes
    // past the 64-byte buffer.
    std::snprintf (text, sizeof (text), "%.*f", decimals, value);
    return text;
}

std::string numberOrNull (const std::optional<double>& value, int decimals)
{
    return value ? fixed (*value, decimals) : "null";
}

std::string times (const std::vector<double>& seconds)
{
    std::string list = "[";

    for (size_t i = 0; i < seconds.size(); ++i)
        list += (i > 0 ? ", " : "") + fixed (seconds[i], 3);

    return list + "]";
}
} // namespace

std::string analysisToJson (const MusicAnalysis& analysis)
{
    const auto meter = analysis.meter ? std::to_string (*analysis.meter) : std::string ("null");
    // The key name is put in quotes without escaping; MusicKey::name yields only letters, '#' and
    // a space.
    const auto key = analysis.key ? "\"" + analysis.key->name() + "\"" : std::string ("null");

    return "{\"bpm\": " + numberOrNull (analysis.bpm, 1) + ", \"beats\": " + times (analysis.beats)
           + ", \"downbeats\": " + times (analysis.downbeats) + ", \"meter\": " + meter + ", \"key\": " + key
           + ", \"tuning_cents\": " + numberOrNull (analysis.tuningCents, 1) + "}";
}
