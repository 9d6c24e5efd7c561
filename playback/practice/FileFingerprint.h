#pragma once

#include <juce_core/juce_core.h>

// Recognises an audio file by its content rather than its name or place, so that a renamed or
// moved file still finds its session: its size and a hash of its first and of its last megabyte
// (the whole file when it is smaller), as "size-firsthash-lasthash" in hex. Reading two
// megabytes costs milliseconds, whatever the file's length. Any thread.
namespace FileFingerprint
{
inline constexpr juce::int64 sampledBytes = 1 << 20;

// Empty when the file cannot be read.
juce::String of (const juce::File& file);
} // namespace FileFingerprint
