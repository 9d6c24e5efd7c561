#include "MainContentComponent.h"

#include "SessionPlayback.h"
#include "SpeedScale.h"

// A file's session and the window's controls: the controls read into a session when it is stored,
// a restored or imported session shown on the controls (and so heard), and the loops and markers
// handed to the overview.

SoundSettings MainContentComponent::captureControls() const
{
    SoundSettings sound;
    const auto speed = playbackSpeedForControl ((float) speedSlider.getValue());
    sound.speedPercent = speed.backwards ? -speed.percent : speed.percent;

    for (size_t c = 0; c < 2; ++c)
    {
        sound.pitch[c] = configs[c].pitch;
        sound.formant[c] = configs[c].formant;
    }

    sound.selectedConfiguration = selectedConfig;
    sound.mix = mixSlider.getValue();
    sound.naturalise = naturaliseButton.getToggleState();
    sound.loop = loopButton.getToggleState();

    const auto rate = player.getWaveSampleRate();
    const auto start = player.getRangeStart(), end = player.getRangeEnd();

    if (start > 0 || end < player.getLength())
        sound.range = TimeSpan { SessionPlayback::secondsAt (start, rate), SessionPlayback::secondsAt (end, rate) };

    return sound;
}

void MainContentComponent::showControls (const SoundSettings& sound)
{
    // The controls are set without notification and the player is told once, below: a slider
    // handler would write into whichever configuration is selected at that moment.
    for (size_t c = 0; c < 2; ++c)
        configs[c] = { sound.pitch[c], sound.formant[c] };

    selectedConfig = sound.selectedConfiguration;
    (selectedConfig == 0 ? aButton : bButton).setToggleState (true, juce::dontSendNotification);
    pitchSlider.setValue (configs[(size_t) selectedConfig].pitch, juce::dontSendNotification);
    formantSlider.setValue (configs[(size_t) selectedConfig].formant, juce::dontSendNotification);
    speedSlider.setValue (controlForPlaybackPercent (sound.speedPercent), juce::dontSendNotification);
    mixSlider.setValue (sound.mix, juce::dontSendNotification);
    naturaliseButton.setToggleState (sound.naturalise, juce::dontSendNotification);
    loopButton.setToggleState (sound.loop, juce::dontSendNotification);

    SessionPlayback::applySound (player, sound);
    if (const auto applied = SessionPlayback::applyRange (player, sound.range); applied.failed())
        showNotice ("The session's play range cannot be used: " + applied.getErrorMessage());

    showRange();
}

void MainContentComponent::showRange()
{
    waveform.setStartMarker (player.getRangeStart());
    waveform.setEndMarker (player.getRangeEnd());
    waveform.repaint();
    sessionOverlay.refresh();
}

void MainContentComponent::restoreSession (const juce::File& file)
{
    const auto opened = sessions.open (file, SessionPlayback::waveSeconds (player));

    if (opened.session)
        showControls (opened.session->sound);

    addLoopButton.setEnabled (true);
    showNotice (opened.notice);
}

void MainContentComponent::leaveSession()
{
    // Another file (or this one at a new rate) is coming: this one's session is stored while its
    // wave is still the one in memory, and its trainer goes with it.
    sessions.store();
    player.stopTrainer();
}

void MainContentComponent::sessionEdited()
{
    sessionOverlay.refresh();

    if (practiceWindow != nullptr)
        practiceWindow->getPanel().refresh();
}

SessionOverlay::Marks MainContentComponent::currentMarks() const
{
    SessionOverlay::Marks marks;
    marks.waveLength = player.getLength();

    if (marks.waveLength == 0 || ! sessions.hasFile())
        return marks;

    const auto rate = player.getWaveSampleRate();
    const auto& session = sessions.get();

    for (size_t i = 0; i < session.loops.size(); ++i)
    {
        const auto& loop = session.loops[i];
        const auto start = SessionPlayback::sampleAt (loop.span.start, rate),
                   end = SessionPlayback::sampleAt (loop.span.end, rate);
        const auto key = i < 9 ? juce::String ((int) i + 1) + "  " : juce::String();
        marks.spans.push_back (
            { key + loop.name, start, end, start == player.getRangeStart() && end == player.getRangeEnd() });
    }

    for (const auto& marker : session.markers)
        marks.ticks.push_back ({ marker.name, SessionPlayback::sampleAt (marker.position, rate) });

    return marks;
}
