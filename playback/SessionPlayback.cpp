/*
 * Turns session times in seconds into sample positions of the player's wave and back, and applies
 * a session's range and sound settings to a Player. samplesOf rounds both ends of a span to the
 * nearest sample and clamps them to the wave. applyRange builds on it and changes the play range
 * only when the span covers at least one sample. applySound sets the speed and then both
 * configurations, the mix and the loop.
 */
#include "SessionPlayback.h"

#include "SpeedScale.h"

#include <cmath>

namespace SessionPlayback
{
juce::int64 sampleAt (double seconds, double sampleRate) noexcept
{
    // Rounds to the nearest sample, halves away from zero: 1.5 s at 44100 Hz gives 66150.
    return (juce::int64) std::llround (seconds * sampleRate);
}

double secondsAt (juce::int64 sample, double sampleRate) noexcept
{
    // A rate of zero or less gives 0 s instead of dividing by it.
    return sampleRate > 0.0 ? (double) sample / sampleRate : 0.0;
}

double waveSeconds (const Player& player) noexcept
{
    return secondsAt (player.getLength(), player.getWaveSampleRate());
}

juce::Result samplesOf (const Player& player, const TimeSpan& span, juce::int64& start, juce::int64& end)
{
    const auto rate = player.getWaveSampleRate();
    const auto length = player.getLength();
    // Clamping can make both ends equal. For a 44100-sample wave at 44100 Hz, a span of 2.0 to 3.0
    // s clamps to 44100 and 44100, so it is refused.
    start = juce::jlimit ((juce::int64) 0, length, sampleAt (span.start, rate));
    end = juce::jlimit ((juce::int64) 0, length, sampleAt (span.end, rate));

    // Also refuses reversed spans, where start is after end.
    if (start >= end)
        return juce::Result::fail ("the range " + juce::String (span.start, 6) + " to " + juce::String (span.end, 6)
                                   + " s holds no sample at " + juce::String (rate, 0) + " Hz");

    return juce::Result::ok();
}

juce::Result applyRange (Player& player, const std::optional<TimeSpan>& span)
{
    if (! span)
    {
        player.setPlayRange (0, player.getLength());
        return juce::Result::ok();
    }

    juce::int64 start = 0, end = 0;

    // Returns before setPlayRange, so a refused span leaves the earlier range in place.
    if (const auto covered = samplesOf (player, *span, start, end); covered.failed())
        return covered;

    player.setPlayRange (start, end);
    return juce::Result::ok();
}

void applySound (Player& player, const SoundSettings& sound)
{
    // The control comes from the same scale the player reads back, so the session's percent and
    // direction are what is heard.
    player.setSpeedControl (controlForPlaybackPercent (sound.speedPercent));

    // Configurations 0 and 1 index each settings array, so each array must hold at least two
    // entries.
    for (int configuration = 0; configuration < 2; ++configuration)
    {
        player.setPitch (configuration, (float) sound.pitch[(size_t) configuration]);
        player.setFormant (configuration, (float) sound.formant[(size_t) configuration]);
        player.setFineTune (configuration, (float) sound.fineCents[(size_t) configuration]);
        player.setPart (configuration, sound.part[(size_t) configuration]);
    }

    player.setMix ((float) sound.mix);
    player.setLooping (sound.loop);
}
} // namespace SessionPlayback
