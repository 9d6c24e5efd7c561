#pragma once

#include "Player.h"
#include "Session.h"

// A session's times as samples of the wave in memory, and its controls applied to a player:
// shared by the window, which also shows them on its controls, and velmar-render. Message thread.
namespace SessionPlayback
{
// The sample at a time, for a wave at `sampleRate`, and back.
juce::int64 sampleAt (double seconds, double sampleRate) noexcept;
double secondsAt (juce::int64 sample, double sampleRate) noexcept;

// The player's wave length in seconds.
double waveSeconds (const Player& player) noexcept;

// The samples of the player's wave that a span covers, clamped to the wave, as [start, end); a
// span that holds no sample of the wave at its rate (1.0 to 1.000001 s) is refused, with the
// reason.
juce::Result samplesOf (const Player& player, const TimeSpan& span, juce::int64& start, juce::int64& end);

// A span as the player's play range (a running transport starts again from it); none is the
// whole wave. A span that holds no sample of the wave at its rate (1.0 to 1.000001 s) is
// refused, with the reason, and the range stays as it was.
juce::Result applyRange (Player& player, const std::optional<TimeSpan>& span);

// The speed, both configurations, the mix and the loop as the session holds them.
void applySound (Player& player, const SoundSettings& sound);
} // namespace SessionPlayback
