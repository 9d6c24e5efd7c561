#include "SessionPlayback.h"

#include "SpeedScale.h"

#include <cmath>

namespace SessionPlayback
{
juce::int64 sampleAt (double seconds, double sampleRate) noexcept
{
    return (juce::int64) std::llround (seconds * sampleRate);
}

double secondsAt (juce::int64 sample, double sampleRate) noexcept
{
    return sampleRate > 0.0 ? (double) sample / sampleRate : 0.0;
}

double waveSeconds (const Player& player) noexcept
{
    return secondsAt (player.getLength(), player.getWaveSampleRate());
}

void applyRange (Player& player, const std::optional<TimeSpan>& span)
{
    const auto rate = player.getWaveSampleRate();
    const auto length = player.getLength();

    if (span)
        player.setPlayRange (juce::jlimit ((juce::int64) 0, length, sampleAt (span->start, rate)),
                             juce::jlimit ((juce::int64) 0, length, sampleAt (span->end, rate)));
    else
        player.setPlayRange (0, length);
}

void applySound (Player& player, const SoundSettings& sound)
{
    player.setSpeedControl (controlForPlaybackPercent (sound.speedPercent));

    for (int configuration = 0; configuration < 2; ++configuration)
    {
        player.setPitch (configuration, (float) sound.pitch[(size_t) configuration]);
        player.setFormant (configuration, (float) sound.formant[(size_t) configuration]);
    }

    player.setMix ((float) sound.mix);
    player.setLooping (sound.loop);
}
} // namespace SessionPlayback
