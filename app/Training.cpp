#include "MainContentComponent.h"

#include "SpeedScale.h"

// The speed trainer from the window: switched on in the practice window it plays the range from
// the first speed, and the speed slider follows each pass as the player reports it.

void MainContentComponent::setTraining (bool shouldTrain)
{
    if (! shouldTrain)
    {
        player.stopTrainer();
        return;
    }

    if (const auto started = player.startTrainer (sessions.get().trainer); started.failed())
    {
        showNotice ("The trainer cannot start: " + started.getErrorMessage());
        trainerProgressed (player.getTrainerProgress());
        return;
    }

    // As a click on "play" would: the transport starts, the trainer takes the run.
    if (! player.isRunning())
        playButton.setToggleState (true, juce::sendNotificationSync);
}

void MainContentComponent::setTrainerSettings (const TrainerSettings& settings)
{
    sessions.edit ([&] (Session& session) { session.trainer = settings; });

    // A trainer that runs starts over with what was changed.
    if (player.getTrainerProgress().installed)
        player.startTrainer (settings);
}

void MainContentComponent::trainerProgressed (const PassInterlude::Progress& progress)
{
    if (progress.installed && progress.phase != PassInterlude::Phase::waiting)
        speedSlider.setValue (controlForPlaybackPercent (progress.speedPercent), juce::dontSendNotification);

    if (practiceWindow != nullptr)
        practiceWindow->getPanel().showProgress (progress);
}
