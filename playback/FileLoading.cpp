/*
 * Loads audio files picked in a chooser, dropped on the window or named by path into the adapter,
 * then rebuilds the waveform overview and enables the playback controls. Every route ends in
 * tryLoadAudioFile, which stops playback and swaps the wave under the audio callback lock. The
 * load rate is the device's rate when one is known; otherwise it is the file's own rate, or 44100
 * when the engine refuses that rate.
 */
#include "MainContentComponent.h"

// Opening, dropping and (re)loading audio files into the adapter and the overview.

namespace
{
    // Rate used for a file loaded before any device has started when the engine cannot
    // run at the file's own rate.
    constexpr double fallbackSampleRate = 44100.0;

    // Tests a rate by creating a one-channel instance and destroying it at once, so nothing
    // outlives the check.
    bool engineAcceptsSampleRate (double sampleRate)
    {
        Velmar* probe = nullptr;
        const auto status = createVelmar (&probe, (int) sampleRate, 1);
        destroyVelmar (&probe);
        return status == VelmarStatus::ok;
    }
}

// Relative paths resolve against the current working directory.
juce::File MainContentComponent::fileForPath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

void MainContentComponent::openFileFromChooser()
{
    const auto openFolder = properties.getValue (Persistence::openFolderKey, {});
    auto wildcard = formatManager.getWildcardForAllFormats();

    // An empty wildcard would hide every file in the chooser, so "*" shows everything instead.
    if (wildcard.trim().isEmpty())
        wildcard = "*";

    // The chooser is held in a member so it stays alive until the asynchronous callback runs. The
    // remembered folder is used only when it is absolute; otherwise the chooser starts at its
    // default location.
    openChooser = std::make_unique<juce::FileChooser> ("Select an audio file...",
                                                       juce::File::isAbsolutePath (openFolder) ? juce::File (openFolder)
                                                                                               : juce::File(),
                                                       wildcard, true);
    closeSettingsWindows();

    openChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  const auto chosen = chooser.getResult();

                                  // A cancelled chooser yields an empty File, so nothing is
                                  // loaded.
                                  if (chosen == juce::File())
                                      return;

                                  const auto result = tryLoadAudioFile (chosen.getFullPathName());

                                  // The folder is remembered only after a successful load.
                                  if (result.wasOk())
                                      Persistence::rememberOpenedFolder (properties, chosen);
                                  else
                                      showLoadError (result.getErrorMessage());
                              });
}

bool MainContentComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (files.isEmpty())
        return false;

    // Only the first dropped file is checked. The extension keeps its dot and is matched
    // case-insensitively, so "take.WAV" matches ".wav".
    const auto extension = fileForPath (files[0]).getFileExtension();

    if (extension.isEmpty())
        return false;

    for (auto* format : formatManager)
        if (format->getFileExtensions().contains (extension, true))
            return true;

    return false;
}

void MainContentComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isInterestedInFileDrag (files))
        return;

    const auto dropped = fileForPath (files[0]);
    const auto result = tryLoadAudioFile (dropped.getFullPathName());
    // Unlike the chooser path, a drop remembers the folder even when the load fails.
    Persistence::rememberOpenedFolder (properties, dropped);

    if (result.failed())
        showLoadError (result.getErrorMessage());
}

bool MainContentComponent::loadAudioFile (const juce::String& path)
{
    return tryLoadAudioFile (path).wasOk();
}

juce::Result MainContentComponent::tryLoadAudioFile (const juce::String& path)
{
    // Freeze is switched off with a synchronous notification before any loading starts.
    freezeButton.setToggleState (false, juce::sendNotificationSync);

    const auto file = fileForPath (path);
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    // Playback stops before the reader check, so an unreadable file still stops what was playing.
    stopPlayback();

    if (reader == nullptr)
        return juce::Result::fail ("None of the known audio formats can read this file.");

    // Holding the callback lock keeps the audio thread from rendering while the wave and its rate
    // are replaced.
    const juce::ScopedLock sl (deviceManager.getAudioCallbackLock());

    const auto rate = sampleRateForLoading (*reader);
    const auto loaded = adapter.loadWave (*reader, rate);

    if (loaded.failed())
        return loaded;

    // These fields change only after loadWave succeeds, so a failed load leaves the previous
    // file's rate and path.
    waveSampleRate = rate;

    // Only a file that is really in memory is worth decoding again when the device rate changes.
    currentFilePath = file.getFullPathName();
    fileName = file.getFileName();

    for (auto* button : { &playButton, &pauseButton, &saveOutputButton, &streamButton })
        button->setEnabled (true);

    waveform.buildOverview (adapter.getWave(), fileName);
    waveform.setEndMarker (adapter.rangeEnd.load());
    waveform.setStartMarker (adapter.rangeStart.load());
    // The loop flag is applied again from the button after the new wave is loaded.
    adapter.loop = loopButton.getToggleState();
    return juce::Result::ok();
}

double MainContentComponent::sampleRateForLoading (const juce::AudioFormatReader& reader) const
{
    // Example: with no device open, a 96 kHz file loads at 96 kHz if the probe accepts that rate,
    // and at 44100 if it does not.
    if (deviceSampleRate.has_value())
        return *deviceSampleRate;

    // No device yet: play the file at its own rate if the engine can; prepareToPlay loads it
    // again at the device's rate once a device starts.
    return engineAcceptsSampleRate (reader.sampleRate) ? reader.sampleRate : fallbackSampleRate;
}

void MainContentComponent::showLoadError (const juce::String& reason)
{
    // The message box is asynchronous, so the caller returns without waiting for it.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error loading file",
                                            "Unable to load audio file\n\n" + reason, "OK");
}
