#pragma once

#include <juce_core/juce_core.h>

// The fields of a WAV or AIFF header that the framework's readers divide by or allocate by,
// checked before those readers see the file: a damaged AIFF whose frames round down to no byte
// (one channel of 4 bits, its sound chunk before its header) made the reader divide by zero, a
// WAV claiming 32,639 channels made it allocate until bad_alloc. Both ended only the decoder process, as damaged data; they are now refused as files
// that cannot be read. Other files pass as they are.
namespace HeaderCheck
{
// At most this many channels: what any recording has, and more than the player plays.
inline constexpr int mostChannels = 64;

// Whether the header at the start of `input` (left at its start again) may go to the framework.
bool isPlausible (juce::InputStream& input);
} // namespace HeaderCheck
