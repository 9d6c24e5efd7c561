/*
 * Runs practice sessions through the real MainContentComponent. Each test starts with a 2 s stereo
 * tone loaded. restart destroys the content, which stores the session, then builds a new one over
 * the same settings folder, so loading the song again shows what a later run would restore. Stored
 * sessions are found by the audio's fingerprint under the folder's Sessions subfolder, not by file
 * name. Parameterised suites write damaged or unsuitable session text, or block the store, and
 * check that the audio still opens and a single-line notice explains what happened.
 */
#include "ConfigurationPanel.h"
#include "ContentFixture.h"
#include "FileFingerprint.h"
#include "SessionFile.h"
#include "SpeedScale.h"
#include "helpers/SmallDisk.h"
#include "helpers/ToneFiles.h"

// Practice sessions through the real main content, as a user meets them: what was set for a file
// comes back when it is opened again, also renamed and moved; loops and markers are kept, drawn
// and reached; sessions travel as files; and a session that is damaged or does not fit never
// keeps the audio from opening. The overview is 992 pixels wide and the tone 96000 samples
// long, so pixel x is sample trunc (x * 96000 / 992).

class SessionsTest : public ContentFixture
{
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        // 2 s at 48000 Hz gives the 96000 samples that the pixel arithmetic below assumes.
        song = ToneFiles::write (temp / "song.wav", 2, 48000.0, { { 480.0, 2.0 } });
        ASSERT_TRUE (loadFile (song));
    }

    // Quits (which stores the session) and starts again with the same settings folder.
    void restart()
    {
        // The old component goes first, storing its session, before the new one reads the folder;
        // the two never exist at once.
        content = nullptr;
        content = std::make_unique<MainContentComponent> (temp.get());
    }

    // Truncating integer division. For example, pixel 248 gives 24000, pixel 600 gives 57600000 /
    // 992 = 58064.5, stored as 58064, and pixel 800 gives 77419.
    static juce::int64 sampleAt (int x) { return (juce::int64) x * 96000 / 992; }

    // A left press sets the range start and a right press sets its end, as the range checks after
    // reloading confirm.
    void markRange (int fromPixel, int toPixel)
    {
        pressOverview ((float) fromPixel, 100.0f);
        pressOverview ((float) toPixel, 100.0f, juce::ModifierKeys::rightButtonModifier);
    }

    juce::TextButton& addLoopButton()
    {
        return control ("Keep the play range as a named loop; keys 1 to 9 play the loops");
    }

    const Session& session() const { return content->getPractice().getSessions().get(); }
    juce::int64 rangeStart() const { return content->getPlayer().getRangeStart(); }
    juce::int64 rangeEnd() const { return content->getPlayer().getRangeEnd(); }

    // Named by the song's content fingerprint, which is why a renamed and moved copy still finds
    // its session.
    juce::File storedSessionFile() const
    {
        return temp.get().getChildFile ("Sessions").getChildFile (FileFingerprint::of (song) + SessionFile::extension);
    }

    juce::File song;
};

//==============================================================================
TEST_F (SessionsTest, EverythingComesBackWhenTheFileIsOpenedAgainRenamedAndMoved)
{
    markRange (248, 496);
    click (addLoopButton());
    markRange (600, 800);
    click (addLoopButton());
    // Added while stopped, so the marker sits at the range start, sampleAt (600).
    content->getPractice().addMarker();

    moveSlider (speedSlider(), controlForPlaybackPercent (90.0));
    moveSlider (pitchSlider(), 2.0);
    // After B, the pitch slider acts on the second part: part 0 keeps pitch 2, while part 1 gets
    // pitch -3 and, below, the no-voice setting, the mix and naturalising.
    click (bButton());
    moveSlider (pitchSlider(), -3.0);
    ASSERT_TRUE (content->getCommandManager().invokeDirectly (ConfigurationPanel::noVoiceCommand, false));
    moveSlider (mixSlider(), 0.25);
    click (naturaliseButton());
    // Turns looping off, which the reload must also restore.
    click (loopButton());

    // A copy taken before restart, so it can be compared with the session read back afterwards.
    const auto before = content->getPractice().getSessions().current();
    ASSERT_EQ (before.loops.size(), 2u);
    ASSERT_EQ (before.markers.size(), 1u);

    // The new content comes first, then the audio is moved and renamed, so only the fingerprint
    // can tie it to the stored session.
    restart();
    ASSERT_TRUE ((temp / "elsewhere").createDirectory());
    const auto moved = temp / "elsewhere/take 3 (renamed).wav";
    ASSERT_TRUE (song.moveFileTo (moved));
    ASSERT_TRUE (loadFile (moved));

    // What the user sees and hears.
    EXPECT_NEAR (speedSlider().getValue(), controlForPlaybackPercent (90.0), 1.0e-4) << "90 % to four decimals";
    EXPECT_TRUE (bButton().getToggleState());
    EXPECT_EQ (pitchSlider().getValue(), -3.0);
    // Naturalising at pitch -3 sets the formant to 3, undoing the shift.
    EXPECT_EQ (formantSlider().getValue(), 3.0) << "naturalised";
    EXPECT_TRUE (naturaliseButton().getToggleState());
    EXPECT_FALSE (loopButton().getToggleState());
    EXPECT_EQ (mixSlider().getValue(), 0.25);
    const auto& player = content->getPlayer();
    EXPECT_EQ (player.getPitch (0), 2.0f);
    EXPECT_EQ (player.getPitch (1), -3.0f);
    EXPECT_EQ (player.getFormant (1), 3.0f);
    EXPECT_EQ (player.getMix(), 0.25f);
    EXPECT_TRUE (player.getPart (1) == PartSettings::noVoice());
    EXPECT_TRUE (player.getPart (0) == PartSettings());
    EXPECT_TRUE (content->getConfigurations().getPartRow().get (1) == PartSettings::noVoice()) << "the row shows it";
    EXPECT_FALSE (player.isLooping());
    // The play range is the last one marked, and it is also the second loop.
    EXPECT_EQ (rangeStart(), sampleAt (600));
    EXPECT_EQ (rangeEnd(), sampleAt (800));
    EXPECT_EQ (waveform().getStartMarker(), sampleAt (600));

    // The loops on the overview, the second one being the play range.
    const auto& spans = content->getOverview().getOverlay().getMarks().spans;
    ASSERT_EQ (spans.size(), 2u);
    EXPECT_EQ (spans[0].label, "1  Loop 1");
    EXPECT_EQ (spans[0].start, sampleAt (248));
    EXPECT_EQ (spans[0].end, sampleAt (496));
    EXPECT_FALSE (spans[0].current);
    EXPECT_TRUE (spans[1].current);
    ASSERT_EQ (content->getOverview().getOverlay().getMarks().ticks.size(), 1u);
    EXPECT_EQ (content->getOverview().getOverlay().getMarks().ticks[0].position, sampleAt (600));

    EXPECT_EQ (spans[1].start, sampleAt (600));
    EXPECT_EQ (spans[1].end, sampleAt (800));

    const auto after = content->getPractice().getSessions().current();
    // The session takes on the file's new name, while the sound settings and trainer stay equal to
    // those before the restart.
    EXPECT_EQ (after.source.fileName, "take 3 (renamed).wav");
    EXPECT_TRUE (after.sound == before.sound);
    EXPECT_EQ (after.loops[1].name, "Loop 2");
    EXPECT_TRUE (after.trainer == before.trainer);

    // Sessions live only in the settings folder; the audio's folder keeps just the audio file.
    EXPECT_EQ ((temp / "elsewhere").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "nothing beside the audio";
    EXPECT_EQ (content->getOverview().getOverlay().getNotice(), "") << "a session that fits says nothing";
}

TEST_F (SessionsTest, ResetReturnsTheControlsToTheirDefaultsAndKeepsTheLoops)
{
    markRange (100, 300);
    click (addLoopButton());
    moveSlider (pitchSlider(), 4.0);
    moveSlider (speedSlider(), 3.0);

    // Reset sets pitch and speed to 0 and the range to the whole file, and keeps the loop.
    click (resetButton());
    EXPECT_EQ (pitchSlider().getValue(), 0.0);
    EXPECT_EQ (speedSlider().getValue(), 0.0);
    EXPECT_EQ (rangeStart(), 0);
    EXPECT_EQ (rangeEnd(), 96000);

    restart();
    ASSERT_TRUE (loadFile (song));
    // A fresh component still shows the defaults, so the reset itself was stored.
    EXPECT_EQ (pitchSlider().getValue(), 0.0) << "the reset was stored";
    EXPECT_EQ (rangeEnd(), 96000);
    EXPECT_EQ (session().loops.size(), 1u);
}

TEST_F (SessionsTest, WithRememberingOffAFileComesBackAsItWouldWithoutSessions)
{
    content->getPractice().showPractice();
    auto& remember = content->getPractice().getPracticeWindow()->getPanel().getRememberSwitch();
    ASSERT_TRUE (remember.getToggleState()) << "on by default";
    // Turned off before anything is set, so neither the loop nor the pitch is ever stored.
    click (remember);

    markRange (100, 300);
    click (addLoopButton());
    moveSlider (pitchSlider(), 5.0);

    restart();
    ASSERT_TRUE (loadFile (song));
    EXPECT_TRUE (session().loops.empty());
    EXPECT_EQ (rangeEnd(), 96000);
    // With remembering off, no session file is written at all, yet the switch's state survives the
    // restart.
    EXPECT_FALSE (storedSessionFile().exists());
    EXPECT_FALSE (content->getPractice().getSessions().isRemembering()) << "the setting itself is kept";
}

//==============================================================================
// Sessions on disk that a user did not write: whatever they hold, the audio opens, what is usable
// is used, and one line over the overview says what happened.
struct StoredCase
{
    const char* name;
    const char* text; // {fingerprint} stands for the song's fingerprint
    const char* notice;
    // How many loops the session holds after loading.
    size_t loops;
};

class DamagedStoredSession : public SessionsTest, public ::testing::WithParamInterface<StoredCase>
{};

// A list 60,000 levels deep: it crashed the program at every open of its song.
const std::string deeplyNested = R"({ "velmar": "session", "loops": )" + std::string (60000, '[')
                                 + std::string (60000, ']') + "}";

TEST_P (DamagedStoredSession, OpensTheAudioAndSaysWhatHappenedInOneLine)
{
    const auto& row = GetParam();
    // The old content stores its session here, before the file is overwritten, so the damaged text
    // is what the next load reads.
    restart();
    ASSERT_TRUE (storedSessionFile().getParentDirectory().createDirectory());
    // The placeholder is replaced so a case can name this song's own fingerprint.
    ASSERT_TRUE (storedSessionFile().replaceWithText (
        juce::String (row.text).replace ("{fingerprint}", FileFingerprint::of (song))));

    ASSERT_TRUE (loadFile (song));

    EXPECT_EQ (content->getPlayer().getLength(), 96000) << "the audio is open";
    EXPECT_TRUE (playButton().isEnabled());
    EXPECT_TRUE (content->getOverview().getOverlay().getNotice().startsWith (row.notice))
        << content->getOverview().getOverlay().getNotice();
    EXPECT_EQ (content->getOverview().getOverlay().getNotice().indexOfAnyOf ("\r\n"), -1) << "one line";
    EXPECT_EQ (session().loops.size(), row.loops);

    // A .damaged copy exists exactly when the notice says the session could not be read.
    const auto setAside = storedSessionFile().getSiblingFile (storedSessionFile().getFileName() + ".damaged");
    EXPECT_EQ (setAside.existsAsFile(), content->getOverview().getOverlay().getNotice().contains ("could not be read"))
        << "a session that cannot be read is set aside, one that can stays";

    // The next store replaces the damaged file with a sound one.
    content = nullptr;
    // Destroying the content stores again, and the file it leaves reads back with nothing left
    // out.
    EXPECT_TRUE (SessionFile::read (storedSessionFile()).leftOut.isEmpty());
}

// CutShort ends in the middle of JSON. NestedTooDeep is 60000 levels of brackets. Garbage is bytes
// that are not a session. In LoopsOutsideTheWave, the 2 s wave keeps the loop from 0.5 to 1 s and
// drops the loop ending at 2.5 s and the marker at 9 s. AnotherFilesSession keeps its loop but
// drops a speed given as text. In ARangeThatHoldsNoSample, the range runs from sample 48000 to
// 48000.048, which holds no whole sample.
INSTANTIATE_TEST_SUITE_P (
    Files, DamagedStoredSession,
    ::testing::Values (
        StoredCase { "CutShort", R"({ "velmar": "session", "loops": [ { "name": "A", "sta)",
                     "The saved session of song.wav could not be read (it is damaged: ", 0 },
        StoredCase { "NestedTooDeep", deeplyNested.c_str(),
                     "The saved session of song.wav could not be read (it is damaged: line 1: nested deeper", 0 },
        StoredCase { "Garbage", "\x7f\x45\x4c\x46 binary",
                     "The saved session of song.wav could not be read (it is not a session file and is kept as ", 0 },
        StoredCase { "LoopsOutsideTheWave",
                     R"({ "velmar": "session", "file": { "name": "song.wav", "fingerprint": "{fingerprint}" },
                          "loops": [ { "name": "In", "start": 0.5, "end": 1 }, { "name": "Out", "start": 1.5, "end": 2.5 } ],
                          "markers": [ { "name": "Far", "at": 9 } ] })",
                     "The saved session of song.wav: left out 1 loop outside the wave and 1 marker outside the wave", 1 },
        StoredCase { "AnotherFilesSession",
                     R"({ "velmar": "session", "file": { "name": "other.wav", "fingerprint": "1-2-3" }, "speed": "slow",
                          "loops": [ { "name": "In", "start": 0.5, "end": 1 } ] })",
                     "The saved session of song.wav: made for other.wav; left out the speed", 1 },
        // A millionth of a second: it was taken as another range (the render of it played the
        // whole rest of the file).
        StoredCase { "ARangeThatHoldsNoSample", R"({ "velmar": "session", "range": { "start": 1, "end": 1.000001 } })",
                     "The session's play range cannot be used: the range 1.000000 to 1.000001 s holds no sample", 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST_F (SessionsTest, AnExportedSessionImportsIntoAnotherCopyOfTheSong)
{
    markRange (248, 496);
    click (addLoopButton());
    content->getPractice().addMarker();
    moveSlider (pitchSlider(), 7.0);
    const auto lesson = temp / "lesson";
    // Given without an extension, which export adds.
    ASSERT_TRUE (content->getPractice().exportSession (lesson));
    EXPECT_TRUE ((temp / "lesson.velmar").existsAsFile()) << "the extension is added";

    // The student's copy: the same song, a little longer, so a different file.
    const auto copy = ToneFiles::write (temp / "copy.wav", 2, 48000.0, { { 480.0, 2.5 } });
    // 2.5 s instead of 2 s, so the fingerprint differs and no stored session applies.
    ASSERT_TRUE (loadFile (copy));
    EXPECT_TRUE (session().loops.empty());

    ASSERT_TRUE (content->getPractice().importSession (temp / "lesson.velmar"));
    // The notice names the file the export came from.
    EXPECT_EQ (content->getOverview().getOverlay().getNotice(), "lesson.velmar: made for song.wav");
    ASSERT_EQ (session().loops.size(), 1u);
    EXPECT_EQ (session().markers.size(), 1u);
    EXPECT_EQ (pitchSlider().getValue(), 7.0);
    EXPECT_EQ (content->getPlayer().getPitch (0), 7.0f);
    // The imported range starts at sampleAt (248), which is 24000, the start of the exported loop.
    EXPECT_EQ (rangeStart(), sampleAt (248));
    EXPECT_EQ (session().source.fileName, "copy.wav") << "it is the copy's session now";
}

TEST_F (SessionsTest, AnImportThatCannotBeReadChangesNothing)
{
    markRange (248, 496);
    click (addLoopButton());
    const auto notes = temp / "notes.velmar";
    ASSERT_TRUE (notes.replaceWithText ("shopping list"));

    // Import reports the failure and leaves the current session, with its one loop, as it was.
    EXPECT_FALSE (content->getPractice().importSession (notes));
    EXPECT_TRUE (content->getOverview().getOverlay().getNotice().startsWith (
        "notes.velmar could not be read (it is not a session file)"));
    EXPECT_EQ (session().loops.size(), 1u);
}

//==============================================================================
TEST_F (SessionsTest, APressNearAMarkerLandsExactlyOnIt)
{
    // A marker between pixels: at sample 50000, pixel 516.67.
    content->getPractice().editSession ("edit", [] (Session& s) { s.addMarker (50000.0 / 48000.0); });

    // The marker lies at 50000 samples, pixel 50000 × 992 / 96000 ≈ 516.67. Pixel 519 is 2.33
    // pixels away, so the press lands on the marker itself.
    pressOverview (519.0f, 100.0f);
    EXPECT_EQ (rangeStart(), 50000) << "stopped: the range starts at the marker";

    pressOverview (540.0f, 100.0f);
    // Pixel 540 is about 23 pixels away, so the press takes sampleAt (540), which is 52258.
    EXPECT_EQ (rangeStart(), sampleAt (540)) << "farther than 5 pixels is an ordinary press";

    pressOverview (100.0f, 100.0f);
    // The range from pixel 100 to pixel 900, samples 9677 to 87096, holds the marker.
    pressOverview (900.0f, 100.0f, juce::ModifierKeys::rightButtonModifier);
    openSilentDevice();
    click (playButton());
    ASSERT_EQ (content->getPlayer().getState(), WaveToVelmar::playing);

    pressOverview (514.0f, 100.0f);
    // Pixel 514 is 2.67 pixels from the marker, so the read position jumps to exactly 50000.
    EXPECT_EQ (content->getPlayer().getReadPosition(), 50000) << "playing: the play position jumps to the marker";
}

TEST_F (SessionsTest, LoopsAndMarkersAreRenamedAndDeletedFromThePracticeWindow)
{
    markRange (100, 300);
    click (addLoopButton());
    markRange (400, 500);
    click (addLoopButton());
    content->getPractice().addMarker();
    content->getPractice().showPractice();
    auto& panel = content->getPractice().getPracticeWindow()->getPanel();
    // Handles pending messages so the lists have rows for the new loops and marker before the test
    // reaches in.
    MessageLoop::drain();

    auto* row = panel.getLoopList().getRowComponent (0);
    ASSERT_NE (row, nullptr);
    // The name label is the row's second child; editing it and closing the editor renames the
    // loop.
    auto* name = dynamic_cast<juce::Label*> (row->getChildComponent (1));
    ASSERT_NE (name, nullptr);
    name->showEditor();
    ASSERT_NE (name->getCurrentTextEditor(), nullptr);
    name->getCurrentTextEditor()->setText ("Verse riff");
    name->hideEditor (false);
    EXPECT_EQ (session().loops[0].name, "Verse riff");
    EXPECT_EQ (content->getOverview().getOverlay().getMarks().spans[0].label, "1  Verse riff");

    click (*dynamic_cast<juce::Button*> (row->getChildComponent (4))); // delete
    MessageLoop::drain();
    ASSERT_EQ (session().loops.size(), 1u);
    EXPECT_EQ (session().loops[0].name, "Loop 2");
    // The loop list renumbers, so the remaining loop is reached with key 1.
    EXPECT_EQ (panel.getLoopList().getItems()[0].goText, "1") << "the loop that was second is reached by key 1 now";

    auto* markerRow = panel.getMarkerList().getRowComponent (0);
    ASSERT_NE (markerRow, nullptr);
    click (*dynamic_cast<juce::Button*> (markerRow->getChildComponent (4)));
    MessageLoop::drain();
    EXPECT_TRUE (session().markers.empty());
    EXPECT_TRUE (content->getOverview().getOverlay().getMarks().ticks.empty());

    // A new loop takes the first free default name.
    markRange (600, 700);
    click (addLoopButton());
    // "Loop 1" was renamed and then deleted and "Loop 2" is still taken, so the first free default
    // name is "Loop 1".
    EXPECT_EQ (session().loops.back().name, "Loop 1");
}

//==============================================================================
// A store that cannot keep sessions says so once, with the reason, and the window goes on. (It
// was silent.) A read-only folder is no case here: the suite runs as root, which writes anyway.
struct UnkeepableCase
{
    const char* name;
    bool onAFullDisk; // else the Sessions path is a file
    const char* reason;
};

class UnkeepableSessions : public SessionsTest, public ::testing::WithParamInterface<UnkeepableCase>
{};

TEST_P (UnkeepableSessions, SayOnceThatSessionsCannotBeKeptAndWhy)
{
    // Taken before restart, since the path is used after the new content exists.
    const auto sessionsFolder = storedSessionFile().getParentDirectory();
    // The restart stores the session first, then the folder goes, so the next store has to create
    // it again.
    restart();
    sessionsFolder.deleteRecursively();
    SmallDisk disk;

    if (GetParam().onAFullDisk)
    {
        // Without a mounted small disk this case cannot be set up, so it is skipped with the
        // helper's reason.
        if (! disk.mounted())
            GTEST_SKIP() << disk.refusal();

        disk.leaveFree (0);
        // With no space left on the small disk, the Sessions path becomes a link to it, so the
        // stores write there and fail.
        ASSERT_TRUE (disk.get().createSymbolicLink (sessionsFolder, true));
    }
    else
    {
        // A file put where the folder should be.
        ASSERT_TRUE (sessionsFolder.replaceWithText ("not a folder"));
    }

    ASSERT_TRUE (loadFile (song));
    std::vector<juce::String> notices;
    // Records each new failure notice that differs from the last one. It always returns false, so
    // the wait below ends on the handover count while still sampling the notice at every poll.
    const auto noted = [&]
    {
        const auto& notice = content->getOverview().getOverlay().getNotice();

        if (notice.startsWith ("Practice sessions cannot be kept") && (notices.empty() || notices.back() != notice))
            notices.push_back (notice);

        return false;
    };

    // Three more failed stores (one a tick): the failure is told at the first and not again.
    const auto& keeper = content->getPractice().getSessions();
    const auto handedOver = keeper.getHandovers();
    ASSERT_TRUE (MessageLoop::waitUntil ([&] { return noted() || keeper.getHandovers() >= handedOver + 3; }));
    // One more look, to catch a notice shown by the last handover.
    noted();

    // Across three failed stores, a single distinct notice means the failure was reported only
    // once.
    ASSERT_EQ (notices.size(), 1u);
    EXPECT_TRUE (notices.front().contains (GetParam().reason)) << notices.front();
    EXPECT_EQ (notices.front().indexOfAnyOf ("\r\n"), -1) << "one line";
    EXPECT_TRUE (playButton().isEnabled()) << "the audio plays all the same";
    content = nullptr; // stores (and fails) before the disk goes
}

INSTANTIATE_TEST_SUITE_P (Stores, UnkeepableSessions,
                          ::testing::Values (UnkeepableCase { "SessionsIsAFile", false, "is a file, not a folder" },
                                             UnkeepableCase { "FullDisk", true, "writing failed (is the disk full?)" }),
                          [] (const auto& info) { return std::string (info.param.name); });
