#include "MainContentComponent.h"

// The "save output" render: the play range once through both configurations into a WAV file,
// on the render task's thread, while the message thread keeps the audio thread out.

void MainContentComponent::saveOutputClicked()
{
    if (adapter.getLength() == 0)
        return;

    // An armed or running stream owns the output file.
    if (streamOutput.isOpen())
        return;

    stopPlayback();
    closeSettingsWindows();

    saveChooser = makeSaveChooser();
    saveChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<MainContentComponent> (this)] (
                                  const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();

                                  if (file == juce::File())
                                      return;

                                  // The dialog is still on screen while this runs; rendering from
                                  // here would hide the progress window behind it until the end.
                                  juce::MessageManager::callAsync ([safeThis, file]
                                                                   {
                                                                       if (safeThis != nullptr)
                                                                           safeThis->renderToFile (file);
                                                                   });
                              });
}

bool MainContentComponent::renderToFile (const juce::File& file)
{
    if (adapter.getLength() == 0 || streamOutput.isOpen() || renderBusy.load())
        return false;

    // The dialog ran asynchronously, so the transport may have been started meanwhile.
    stopPlayback();

    // The engines run at the wave's rate, which is the device's unless a reload at a new
    // device rate failed.
    if (! streamOutput.open (file, waveSampleRate, adapter.getWave().getNumChannels()))
    {
        showSaveError (file);
        return false;
    }

    Persistence::rememberSaveFolder (properties, file);
    renderBusy = true;

    {
        // The audio thread stays out of the adapter for the whole render; the modal loop
        // inside runThread keeps the message thread dispatching meanwhile.
        const juce::ScopedLock audioLock (deviceManager.getAudioCallbackLock());
        renderTask.prepare (adapter, &streamOutput);
        renderTask.runThread (juce::Thread::Priority::normal);
        renderBusy = false;
    }

    // Closed only now that run() has returned: the task writes up to its last block, which
    // comes after the adapter has already announced that it stopped.
    stopStream();
    return true;
}
