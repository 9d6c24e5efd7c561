#include "MainContentComponent.h"

#include "SessionPlayback.h"

// The file's named loops and markers: adding them where the user is, going to them by key, by
// the practice window or by a press on the overview.

namespace
{
// A press this close to a marker's tick, in pixels, is taken as a press on the marker.
constexpr int markerReachPixels = 5;
}

void MainContentComponent::addLoop()
{
    if (! player.hasWave())
        return;

    const auto rate = player.getWaveSampleRate();
    const TimeSpan span { SessionPlayback::secondsAt (player.getRangeStart(), rate),
                          SessionPlayback::secondsAt (player.getRangeEnd(), rate) };

    if (const auto existing = sessions.get().findLoop (span))
    {
        showNotice ("The play range is already the loop \"" + sessions.get().loops[*existing].name + "\"");
        return;
    }

    if (sessions.get().loops.size() >= Session::mostLoops)
    {
        showNotice ("A session holds at most " + juce::String ((int) Session::mostLoops) + " loops");
        return;
    }

    sessions.edit ([&] (Session& session) { session.addLoop (span); });
}

void MainContentComponent::playLoop (int index)
{
    const auto& loops = sessions.get().loops;

    if (! player.hasWave() || index < 0 || index >= (int) loops.size())
        return;

    // A running transport starts again at the loop; freeze and pause end with it, as with play.
    if (player.isRunning())
    {
        freezeButton.setToggleState (false, juce::sendNotificationSync);
        pauseButton.setToggleState (false, juce::sendNotificationSync);
    }

    if (const auto applied = SessionPlayback::applyRange (player, loops[(size_t) index].span); applied.failed())
    {
        showNotice ("The loop \"" + loops[(size_t) index].name + "\" cannot be played: " + applied.getErrorMessage());
        return;
    }

    showRange();
}

void MainContentComponent::addMarker()
{
    if (! player.hasWave())
        return;

    if (sessions.get().markers.size() >= Session::mostMarkers)
    {
        showNotice ("A session holds at most " + juce::String ((int) Session::mostMarkers) + " markers");
        return;
    }

    // Stopped, the needle stands at the range start.
    const auto sample = player.isRunning() ? player.getPlayPosition() : player.getRangeStart();
    sessions.edit ([&] (Session& session)
                   { session.addMarker (SessionPlayback::secondsAt (sample, player.getWaveSampleRate())); });
}

void MainContentComponent::seekToMarker (int index)
{
    const auto& markers = sessions.get().markers;

    if (! player.hasWave() || index < 0 || index >= (int) markers.size())
        return;

    // As a press on it: running, the play position jumps there; stopped, the range starts there.
    player.setStartOrSeek (SessionPlayback::sampleAt (markers[(size_t) index].position, player.getWaveSampleRate()));

    if (! player.isRunning())
        showRange();
}

void MainContentComponent::editSession (const std::function<void (Session&)>& change)
{
    sessions.edit (change);
}

juce::int64 MainContentComponent::snapToMarker (juce::int64 sample, int width) const
{
    const auto rate = player.getWaveSampleRate();
    const auto reach = SessionPlayback::secondsAt (player.getLength(), rate) * markerReachPixels / juce::jmax (1, width);
    const auto& markers = sessions.get().markers;

    if (const auto near = sessions.get().markerNear (SessionPlayback::secondsAt (sample, rate), reach))
        return SessionPlayback::sampleAt (markers[*near].position, rate);

    return sample;
}
