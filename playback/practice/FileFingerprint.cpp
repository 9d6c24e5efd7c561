#include "FileFingerprint.h"

#include <optional>

namespace
{
// 64-bit FNV-1a: not a cryptographic hash, but two files that differ in the bytes read are told
// apart with overwhelming odds, which is all a session needs.
constexpr juce::uint64 fnvOffsetBasis = 14695981039346656037ull;
constexpr juce::uint64 fnvPrime = 1099511628211ull;

std::optional<juce::uint64> hashOfBytes (juce::FileInputStream& stream, juce::int64 from, juce::int64 count)
{
    if (! stream.setPosition (from))
        return {};

    juce::HeapBlock<juce::uint8> buffer ((size_t) count);

    if (stream.read (buffer.get(), (int) count) != (int) count)
        return {};

    auto hash = fnvOffsetBasis;

    for (juce::int64 i = 0; i < count; ++i)
        hash = (hash ^ buffer[(size_t) i]) * fnvPrime;

    return hash;
}
} // namespace

namespace FileFingerprint
{
juce::String of (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    const auto size = stream.getTotalLength();
    const auto sampled = juce::jmin (size, sampledBytes);
    const auto first = hashOfBytes (stream, 0, sampled);
    const auto last = hashOfBytes (stream, size - sampled, sampled);

    if (! first || ! last)
        return {};

    return juce::String (size) + "-" + juce::String::toHexString ((juce::int64) *first).paddedLeft ('0', 16) + "-"
           + juce::String::toHexString ((juce::int64) *last).paddedLeft ('0', 16);
}
} // namespace FileFingerprint
