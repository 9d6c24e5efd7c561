#include "HeaderCheck.h"

namespace
{
// How far into the file the format chunk is looked for.
constexpr juce::int64 headerSearchBytes = 1 << 20;

bool plausibleChannels (int channels)
{
    return channels >= 1 && channels <= HeaderCheck::mostChannels;
}

// Walks the chunks after a 12-byte RIFF/RF64 or FORM header to the one named `wanted`; false
// when there is none within headerSearchBytes (the framework then refuses the file itself).
bool findChunk (juce::InputStream& input, const char* wanted, bool bigEndian, juce::int64& size)
{
    input.setPosition (12);

    while (input.getPosition() + 8 <= juce::jmin (input.getTotalLength(), headerSearchBytes))
    {
        char name[4];

        if (input.read (name, 4) != 4)
            return false;

        size = (juce::int64) (juce::uint32) (bigEndian ? input.readIntBigEndian() : input.readInt());

        if (std::memcmp (name, wanted, 4) == 0)
            return true;

        input.skipNextBytes (size + (size & 1));
    }

    return false;
}

bool plausibleWav (juce::InputStream& input)
{
    juce::int64 size = 0;

    if (! findChunk (input, "fmt ", false, size) || size < 16)
        return true;

    // The framework itself refuses a WAV whose frames would hold no byte.
    input.readShort(); // the format tag
    return plausibleChannels ((int) (juce::uint16) input.readShort());
}

bool plausibleAiff (juce::InputStream& input)
{
    juce::int64 size = 0;

    if (! findChunk (input, "COMM", true, size) || size < 8)
        return true;

    // The framework's reader divides by the bytes of a frame, as it rounds them down.
    const auto channels = (int) (juce::uint16) input.readShortBigEndian();
    input.readIntBigEndian(); // frames
    const auto bits = (int) (juce::uint16) input.readShortBigEndian();
    return plausibleChannels (channels) && ((channels * bits) >> 3) > 0;
}
} // namespace

namespace HeaderCheck
{
bool isPlausible (juce::InputStream& input)
{
    char start[12] = {};
    const auto read = input.read (start, sizeof (start));
    auto plausible = true;

    if (read == (int) sizeof (start))
    {
        if ((std::memcmp (start, "RIFF", 4) == 0 || std::memcmp (start, "RF64", 4) == 0)
            && std::memcmp (start + 8, "WAVE", 4) == 0)
            plausible = plausibleWav (input);
        else if (std::memcmp (start, "FORM", 4) == 0
                 && (std::memcmp (start + 8, "AIFF", 4) == 0 || std::memcmp (start + 8, "AIFC", 4) == 0))
            plausible = plausibleAiff (input);
    }

    input.setPosition (0);
    return plausible;
}
} // namespace HeaderCheck
