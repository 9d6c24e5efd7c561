/*
 * Drives saving and streaming on a loaded half-second stereo tone. Tests either call the output's
 * renderToFile and startStream directly or click the buttons and fill in the save dialog. Work
 * that ends on another thread or through messages is awaited with MessageLoop::waitUntil on the
 * rendering, streaming, alert or modal state before anything is checked. Parameterised suites run
 * one body for both Stream and Save, or for several file names. TearDown dismisses alerts first,
 * so no modal box outlives its test.
 */
#include "ContentFixture.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

// Saving and streaming through the real main content, without a sound device: the render does
// not need one, and arming a stream does not either.

namespace
{
// The tone's rate, which is also the rate a render without a device is expected to keep.
constexpr double toneRate = 48000.0;
} // namespace

class OutputTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        const auto file = ToneFiles::write (temp / "tone.wav", 2, toneRate, { { 480.0, 0.5 } });
        ASSERT_TRUE (loadFile (file));
        // Draining lets the load's messages run before a test starts.
        MessageLoop::drain();
    }

    void TearDown() override
    {
        dismissAlerts();
        ContentFixture::TearDown();
    }

    // Destroying the content is what gets the properties written; the file is then searched for
    // the VALUE element named "save". The two placeholder strings make a failed comparison say
    // which part was missing.
    juce::String savedFolderAtExit()
    {
        content = nullptr;
        const auto document = juce::parseXML (temp / "VelmarProperties.xml");

        if (document == nullptr)
            return "(no properties file)";

        for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "save")
                return value->getStringAttribute ("val");

        return "(no save entry)";
    }
};

TEST_F (OutputTest, SaveWhilePlayingRendersTheRangeOnceAndLeavesTheTransportStopped)
{
    // With loop on, the test can show that the render plays the range once and that looping is
    // restored afterwards.
    ASSERT_TRUE (loopButton().getToggleState()) << "loop starts on";
    // Play needs a device; the silent one lets the transport start.
    openSilentDevice();
    click (playButton());
    ASSERT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);

    // A subfolder, so the remembered save folder differs from the temp folder itself.
    const auto target = temp.get().getChildFile ("renders").getChildFile ("saved.wav");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (content->getOutput().renderToFile (target));
    // The render runs on its own thread; then the change messages of its start and end.
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return ! content->getPlayer().isRendering(); }, 60000));

    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);
    EXPECT_EQ (playButton().getButtonText(), "play");
    EXPECT_FALSE (playButton().getToggleState());
    EXPECT_EQ (streamButton().getButtonText(), "stream output");
    EXPECT_TRUE (content->getPlayer().isLooping()) << "loop is on again after the render";

    const auto saved = WavFiles::read (target);
    ASSERT_TRUE (saved.valid);
    EXPECT_EQ (saved.bitsPerSample, 16);
    EXPECT_EQ (saved.audio.getNumChannels(), 2);
    EXPECT_EQ (saved.sampleRate, toneRate) << "without a device the wave plays at the file's own rate";

    // Once through the half-second range plus the engines' tails; a render that kept looping
    // would run far longer (it would never end), one that stopped early far shorter.
    const auto rangeLength = (int) content->getPlayer().getLength();
    // The range is 24000 samples long, so the file must hold from 24000 to 47999 samples.
    EXPECT_GE (saved.audio.getNumSamples(), rangeLength);
    EXPECT_LT (saved.audio.getNumSamples(), 2 * rangeLength);
    // An RMS above 0.1 shows that the tone itself was rendered, not silence.
    EXPECT_GT (saved.audio.getRMSLevel (0, 0, saved.audio.getNumSamples()), 0.1f);

    // The remembered folder is the target's parent, read after the content is gone.
    EXPECT_EQ (savedFolderAtExit(), target.getParentDirectory().getFullPathName());
}

TEST_F (OutputTest, SavingWhileAStreamIsArmedDoesNothing)
{
    const auto streamFile = temp / "stream.wav", renderFile = temp / "render.wav";
    // Arming creates the stream file but writes nothing until playback starts.
    ASSERT_TRUE (content->getOutput().startStream (streamFile));
    ASSERT_EQ (streamButton().getButtonText(), "waiting play");

    // While a stream is armed, the render is refused and the save button opens nothing.
    EXPECT_FALSE (content->getOutput().renderToFile (renderFile));
    click (saveButton());

    EXPECT_FALSE (renderFile.exists());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "no dialog is shown";
    EXPECT_EQ (streamButton().getButtonText(), "waiting play");
    EXPECT_EQ (content->getPlayer().getState(), WaveToVelmar::stopped);

    // The second press ends the armed stream without a dialog; what remains is a valid WAV
    // file without samples.
    click (streamButton());
    EXPECT_EQ (streamButton().getButtonText(), "stream output");
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // Two channels, matching the loaded tone, and no samples, since nothing played.
    const auto contents = WavFiles::read (streamFile);
    ASSERT_TRUE (contents.valid);
    EXPECT_EQ (contents.audio.getNumSamples(), 0);
    EXPECT_EQ (contents.audio.getNumChannels(), 2);
}

TEST_F (OutputTest, LoadingAnotherFileClosesAnArmedStream)
{
    const auto streamFile = temp / "stream.wav";
    ASSERT_TRUE (content->getOutput().startStream (streamFile));

    // A mono tone, so the load brings in a different file with a different layout.
    const auto other = ToneFiles::write (temp / "other.wav", 1, toneRate, { { 960.0, 0.25 } });
    ASSERT_TRUE (loadFile (other));
    // The stream closes as a result of the load, so the test waits for streaming to end.
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return ! content->getPlayer().isStreaming(); }));

    EXPECT_EQ (streamButton().getButtonText(), "stream output");
    // The closed stream is left as a readable WAV file.
    EXPECT_TRUE (WavFiles::read (streamFile).valid);
}

// Both outputs name the file they could not create, and neither pretends to record or save.
class OutputFileFailure : public OutputTest, public ::testing::WithParamInterface<bool>
{};

TEST_P (OutputFileFailure, IsReportedWithTheFileName)
{
    const bool streaming = GetParam();
    // The parent folder does not exist, so neither output can create the file.
    const auto target = temp.get().getChildFile ("no such folder").getChildFile ("out.wav");

    EXPECT_FALSE (streaming ? content->getOutput().startStream (target) : content->getOutput().renderToFile (target));
    // The alert may appear only after the call has returned, so the test waits for it.
    ASSERT_TRUE (MessageLoop::waitUntil ([] { return showingAlert() != nullptr; }));

    auto* alert = showingAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->getDescription().contains (target.getFullPathName())) << alert->getDescription();
    EXPECT_EQ (streamButton().getButtonText(), "stream output");
    EXPECT_FALSE (target.exists());

    // Nothing holds the output: saving to a good file works straight away.
    dismissAlerts();
    // A true return shows that the failed attempt left nothing holding the output.
    EXPECT_TRUE (content->getOutput().renderToFile (temp / "good.wav"));
}

// A true parameter runs the stream path and false the save path; the returned names become the
// test suffixes.
INSTANTIATE_TEST_SUITE_P (OutputTest, OutputFileFailure, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "Stream" : "Save"; });

// The buttons as a user meets them: the save dialog, a file typed into it, and its Save button.
class OutputDialogs : public OutputTest
{
protected:
    // The save dialog that the last click opened; it must start in the folder last saved to.
    juce::FileBrowserComponent* showingSaveDialog()
    {
        // Waits up to 2 s for a file chooser to become modal. If there is none, or it holds no
        // browser, null is returned and callers stop on ASSERT_NE.
        MessageLoop::waitUntil (
            [] {
            return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()) != nullptr;
            },
            2000);
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

        if (dialog == nullptr)
            return nullptr;

        // The same title is expected for the dialogs of both buttons.
        EXPECT_EQ (dialog->getName(), "Select a file to SAVE to...");
        juce::Array<juce::FileBrowserComponent*> browsers;

        for (auto* child : dialog->getContentComponent()->getChildren())
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
                browsers.add (browser);

        return browsers.isEmpty() ? nullptr : browsers.getFirst();
    }

    void saveAs (juce::FileBrowserComponent& browser, const juce::File& file)
    {
        // The root and the name are set directly rather than typed, then drained so the dialog
        // sees them before Save is clicked.
        browser.setRoot (file.getParentDirectory());
        browser.setFileName (file.getFileName());
        MessageLoop::drain();

        // Every text button labelled Save among the browser's siblings is clicked.
        for (auto* child : browser.getParentComponent()->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == "Save")
                button->triggerClick();

        // The dialog goes, then its callback runs.
        MessageLoop::waitUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        // Draining after the dialog closes lets the callback's follow-up messages run.
        MessageLoop::drain();
    }
};

TEST_F (OutputDialogs, StreamButtonArmsTheChosenFileAndASecondPressEndsItWithoutADialog)
{
    const auto folder = temp.get().getChildFile ("streams");
    ASSERT_TRUE (folder.createDirectory());

    click (streamButton());
    auto* browser = showingSaveDialog();
    ASSERT_NE (browser, nullptr);

    // Arming through the dialog creates the file at once.
    saveAs (*browser, folder.getChildFile ("live.wav"));
    EXPECT_EQ (streamButton().getButtonText(), "waiting play");
    EXPECT_TRUE (folder.getChildFile ("live.wav").existsAsFile());

    // The second press closes the stream; no modal component means that no dialog opened.
    click (streamButton());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (streamButton().getButtonText(), "stream output");

    // The next dialog starts where the stream was saved.
    click (saveButton());
    browser = showingSaveDialog();
    ASSERT_NE (browser, nullptr);
    // The root shows that the stream's folder was remembered for the save dialog.
    EXPECT_EQ (browser->getRoot().getFullPathName(), folder.getFullPathName());
}

TEST_F (OutputDialogs, SaveButtonRendersToTheChosenFile)
{
    const auto target = temp / "saved.wav";
    click (saveButton());
    auto* browser = showingSaveDialog();
    ASSERT_NE (browser, nullptr);

    saveAs (*browser, target);
    // Polls the file until the render has written samples, for up to 5 s.
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return WavFiles::read (target).audio.getNumSamples() > 0; }, 5000));
    // Waits for the stream button's text to come back before the play button is checked.
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return streamButton().getButtonText() == "stream output"; }, 2000));
    EXPECT_EQ (playButton().getButtonText(), "play");
    EXPECT_GE (WavFiles::read (target).audio.getNumSamples(), (int) content->getPlayer().getLength());
}

// "save output" keeps the render in the format its name asks for; a name without an extension
// is kept as WAV.
struct SavedFormat
{
    // The name passed to renderToFile.
    const char* typedName;
    // The file expected on disk, which gains .wav when typedName has no extension.
    const char* savedName;
    const char* formatName; // as the framework's reader names it
};

class SaveFormats : public OutputTest, public ::testing::WithParamInterface<SavedFormat>
{};

TEST_P (SaveFormats, FollowTheFileName)
{
    const auto& row = GetParam();
    ASSERT_TRUE (content->getOutput().renderToFile (temp / row.typedName));
    ASSERT_TRUE (MessageLoop::waitUntil ([this] { return ! content->getPlayer().isRendering(); }, 30000));

    const auto saved = temp / row.savedName;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // createReaderFor gives null when no registered format can read the file, which the ASSERT
    // below catches.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (saved));
    ASSERT_NE (reader, nullptr) << saved.getFullPathName();
    EXPECT_EQ (reader->getFormatName(), row.formatName);
    // The file must hold at least the range's length, as in the WAV checks.
    EXPECT_GE (reader->lengthInSamples, content->getPlayer().getLength());
    EXPECT_EQ (reader->numChannels, 2u);
}

// Three names keep their extension, and the bare "take" is saved as take.wav.
INSTANTIATE_TEST_SUITE_P (OutputTest, SaveFormats,
                          ::testing::Values (SavedFormat { "take.flac", "take.flac", "FLAC file" },
                                             SavedFormat { "take.ogg", "take.ogg", "Ogg-Vorbis file" },
                                             SavedFormat { "take.aiff", "take.aiff", "AIFF file" },
                                             SavedFormat { "take", "take.wav", "WAV file" }),
                          [] (const auto& info) {
    // Test parameter names may hold only letters, digits and underscores, so "take.flac" becomes
    // "take_flac".
    return juce::File::createLegalFileName (info.param.savedName).replaceCharacter ('.', '_').toStdString();
});

// Neither output writes onto the file being played: the wave in memory would survive, the user's
// original would not.
class OutputOntoTheSource : public OutputTest, public ::testing::WithParamInterface<bool>
{};

// The source's bytes are read before and after the attempt and must match.
TEST_P (OutputOntoTheSource, IsRefusedAndLeavesTheFileAsItWas)
{
    const bool streaming = GetParam();
    const auto source = content->getPlayer().getCurrentFile();
    juce::MemoryBlock before;
    ASSERT_TRUE (source.loadFileAsData (before));

    EXPECT_FALSE (streaming ? content->getOutput().startStream (source) : content->getOutput().renderToFile (source));
    // Its result is not checked: the wait only lets any render end before the bytes are compared.
    MessageLoop::waitUntil ([this] { return ! content->getPlayer().isRendering(); }, 10000);
    ASSERT_TRUE (MessageLoop::waitUntil ([] { return showingAlert() != nullptr; }));

    auto* alert = showingAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_TRUE (alert->getDescription().contains ("being played")) << alert->getDescription();

    juce::MemoryBlock after;
    ASSERT_TRUE (source.loadFileAsData (after));
    EXPECT_TRUE (before == after) << "the original is untouched";
    EXPECT_EQ (streamButton().getButtonText(), "stream output");
}

INSTANTIATE_TEST_SUITE_P (OutputTest, OutputOntoTheSource, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "Stream" : "Save"; });

TEST_F (OutputDialogs, SavingOverAnExistingFileAsksFirst)
{
    const auto target = temp / "earlier.wav";
    // A text file under a .wav name is enough to be overwritten.
    ASSERT_TRUE (target.replaceWithText ("an earlier take"));

    click (saveButton());
    auto* browser = showingSaveDialog();
    ASSERT_NE (browser, nullptr);
    saveAs (*browser, target);

    // The dialog asks; the answer "Cancel" keeps the earlier file.
    auto* question = showingAlert();
    ASSERT_NE (question, nullptr) << "no question before overwriting";
    EXPECT_TRUE (question->getDescription().contains ("earlier.wav")) << question->getDescription();
    // Ending the alert's modal state with result 0 gives the answer described above.
    question->exitModalState (0);
    MessageLoop::waitUntil ([] { return showingAlert() == nullptr; });
    MessageLoop::drain();

    // The file still holds its text, and no render was started.
    EXPECT_EQ (target.loadFileAsString(), "an earlier take");
    EXPECT_FALSE (content->getPlayer().isRendering());
}
