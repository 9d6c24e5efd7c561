#include "AlertRecorder.h"
#include "ContentFixture.h"
#include "helpers/ToneFiles.h"

// Loading through the open action and drag and drop, what a failed or refused load leaves
// behind, and the rate a file is held at before and after a device starts.

class FileLoadingTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&alerts);
        ContentFixture::SetUp();

        // The content builds the progress window of its render with itself; only the alerts
        // made after that count.
        for (auto* list : { &alerts.titles, &alerts.messages, &alerts.buttons })
            list->clear();

        // These tests rely on no device having started: the machine has no sound card and no
        // JACK server is named for this process.
        ASSERT_EQ (content->deviceManager.getCurrentAudioDevice(), nullptr);
    }

    void TearDown() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        MessageLoop::drain();
        ContentFixture::TearDown();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::File tone (const char* name, double sampleRate, double seconds, int numChannels = 2)
    {
        return ToneFiles::write (temp / name, numChannels, sampleRate, { { 480.0, seconds } });
    }

    juce::int64 length() const { return content->getPlayer().getLength(); }

    AlertRecorder alerts;
};

TEST_F (FileLoadingTest, ALoadedFileIsTheWholeRangeAndEnablesTheTransport)
{
    ASSERT_TRUE (loadFile (tone ("a.wav", 48000.0, 0.5)));

    // No device yet: the engine takes 48 kHz, so the file is held at its own rate.
    EXPECT_EQ (length(), 24000);
    EXPECT_EQ (content->getPlayer().getRangeStart(), 0);
    EXPECT_EQ (content->getPlayer().getRangeEnd(), 24000);
    EXPECT_EQ (waveform().getStartPixel(), 0);
    EXPECT_EQ (waveform().getEndPixel(), waveform().getWidth());

    for (auto* button : { &playButton(), &pauseButton(), &streamButton(), &saveButton() })
        EXPECT_TRUE (button->isEnabled()) << button->getTooltip();
}

TEST_F (FileLoadingTest, AFileLoadedBeforeAnyDeviceIsLoadedAgainAtTheDeviceRate)
{
    // 22.05 kHz is below what the engine runs at, so the file is held at 48 kHz until a
    // device starts.
    const auto file = tone ("low.wav", 22050.0, 1.0, 1);
    ASSERT_TRUE (loadFile (file));
    EXPECT_EQ (length(), 48000);

    content->prepareToPlay (512, 44100.0);
    waitForLoad();
    EXPECT_EQ (length(), 44100);
}

TEST_F (FileLoadingTest, AChangedDeviceRateReloadsADroppedFileAndLeavesPlaybackStopped)
{
    openSilentDevice();
    content->filesDropped ({ tone ("b.wav", 48000.0, 0.5).getFullPathName() }, 10, 10);
    waitForLoad();
    ASSERT_EQ (length(), 24000);

    click (playButton());
    ASSERT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);

    content->prepareToPlay (512, 96000.0);
    waitForLoad();
    EXPECT_EQ (length(), 48000);
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "play"; }, 1000));
    EXPECT_FALSE (playButton().getToggleState());
}

TEST_F (FileLoadingTest, AnUnreadableFileFailsAndKeepsThePreviousWave)
{
    ASSERT_TRUE (loadFile (tone ("good.wav", 48000.0, 0.25)));

    const auto garbage = temp / "garbage.wav";
    garbage.replaceWithText ("this is not audio");

    openSilentDevice();
    click (playButton());
    EXPECT_FALSE (loadFile (garbage));

    EXPECT_EQ (length(), 12000);
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped) << "a failed load still stops playback";

    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return ! alerts.titles.isEmpty(); }));
    ASSERT_EQ (alerts.titles, juce::StringArray ("Error loading file"));

    for (auto* list : { &alerts.titles, &alerts.messages, &alerts.buttons })
        list->clear();

    // The previous file still plays.
    click (playButton());
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);

    // Dropped, the same file is refused with the warning box.
    content->filesDropped ({ garbage.getFullPathName() }, 10, 10);
    waitForLoad();
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return ! alerts.titles.isEmpty(); }));
    ASSERT_EQ (alerts.titles, juce::StringArray ("Error loading file"));
    EXPECT_TRUE (alerts.messages[0].startsWith ("Unable to load audio file\n")) << alerts.messages[0];
    EXPECT_EQ (length(), 12000);

    // A new device rate decodes again the file that is in memory, not the one that failed.
    content->prepareToPlay (512, 96000.0);
    waitForLoad();
    EXPECT_EQ (length(), 24000);
}

TEST_F (FileLoadingTest, AFileTheEngineRefusesShowsTheReasonAndKeepsThePreviousWave)
{
    ASSERT_TRUE (loadFile (tone ("good.wav", 48000.0, 0.25)));

    // Nine channels are one more than the engine takes.
    const auto wide = tone ("wide.wav", 48000.0, 0.1, 9);
    content->filesDropped ({ wide.getFullPathName() }, 10, 10);
    waitForLoad();
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return ! alerts.titles.isEmpty(); }));

    ASSERT_EQ (alerts.titles, juce::StringArray ("Error loading file"));
    EXPECT_EQ (alerts.buttons, juce::StringArray ("OK"));
    EXPECT_TRUE (alerts.messages[0].startsWith ("Unable to load audio file\n")) << alerts.messages[0];
    EXPECT_TRUE (alerts.messages[0].containsIgnoreCase ("channel")) << "the reason is shown: " << alerts.messages[0];

    EXPECT_EQ (length(), 12000);
    EXPECT_EQ (content->getPlayer().getWave().getNumChannels(), 2);
}

TEST_F (FileLoadingTest, OnlyTheFirstDroppedFileCountsAndItsExtensionDecides)
{
    const auto folderWithDot = temp.get().getChildFile ("takes.wav");
    folderWithDot.createDirectory();

    struct Drop
    {
        juce::StringArray files;
        bool accepted;
    };

    const Drop drops[] = {
        { { (temp / "a.wav").getFullPathName() }, true },
        { { (temp / "LOUD.WAV").getFullPathName() }, true },
        { { (temp / "a.Flac").getFullPathName() }, true },
        { { (temp / "a.aif").getFullPathName() }, true },
        { { (temp / "a.ogg").getFullPathName() }, true },
        { { (temp / "a.mp3").getFullPathName() }, true },
        { { (temp / "a.txt").getFullPathName() }, false },
        { { (temp / "noextension").getFullPathName() }, false },
        // The dot belongs to the folder, not to the file.
        { { folderWithDot.getChildFile ("take1").getFullPathName() }, false },
        { { (temp / "notes.txt").getFullPathName(), (temp / "a.wav").getFullPathName() }, false },
        { { (temp / "a.wav").getFullPathName(), (temp / "notes.txt").getFullPathName() }, true },
        { {}, false },
    };

    for (auto& drop : drops)
        EXPECT_EQ (content->isInterestedInFileDrag (drop.files), drop.accepted) << drop.files.joinIntoString (", ");
}

TEST_F (FileLoadingTest, DroppingSeveralFilesLoadsTheFirstAndRemembersItsFolder)
{
    const auto first = tone ("first.wav", 48000.0, 0.25);
    const auto second = tone ("second.wav", 48000.0, 0.5);

    content->filesDropped ({ first.getFullPathName(), second.getFullPathName() }, 10, 10);
    waitForLoad();

    EXPECT_EQ (length(), 12000);
    EXPECT_TRUE (playButton().isEnabled());

    // The folder reaches the properties file when the content goes away.
    content = nullptr;
    juce::PropertySet properties;
    Persistence (temp.get()).loadProperties (properties);
    EXPECT_EQ (properties.getValue ("open"), temp.get().getFullPathName());
    EXPECT_EQ (properties.getValue ("save"), temp.get().getFullPathName())
        << "an empty save folder follows the open one";
}

TEST_F (FileLoadingTest, LoadingWhilePlayingStopsPlaybackAndResetsThePlayButton)
{
    ASSERT_TRUE (loadFile (tone ("a.wav", 48000.0, 0.25)));
    openSilentDevice();
    click (playButton());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "stop"; }, 1000));

    click (freezeButton());
    ASSERT_TRUE (content->getPlayer().isFrozen());

    ASSERT_TRUE (loadFile (tone ("b.wav", 48000.0, 0.5)));
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);
    EXPECT_FALSE (freezeButton().getToggleState());
    EXPECT_FALSE (content->getPlayer().isFrozen());
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return playButton().getButtonText() == "play"; }, 1000));
    EXPECT_FALSE (playButton().getToggleState());
    EXPECT_EQ (length(), 24000);
}
