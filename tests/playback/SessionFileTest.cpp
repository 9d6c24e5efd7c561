/*
 * Tests for how sessions reach and leave the disk: SessionStore saves and loads by a file's
 * content fingerprint, SessionFile writes, reads and converts session text, and checkSession fits
 * a reading to the wave that is loaded. Most tests build the same full session with everything(),
 * pass it through one path and compare it whole with operator==. Damaged texts go straight to
 * SessionFile::fromText, which either refuses with a reason or keeps what it can and lists what it
 * left out. checkSession then takes such a reading and the loaded file's source and length, and
 * turns them into one line of notice.
 */
#include "FileFingerprint.h"
#include "SessionCheck.h"
#include "SessionStore.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// Sessions on disk: the store keyed by content, export and import, and what becomes of files
// that are damaged, foreign or out of step with the wave.

namespace
{
// A session with every part away from its default, so a part lost on the way shows.
Session everything()
{
    // Every field is set away from its default, so a field that a writer or reader drops makes the
    // whole-session comparison fail. The fingerprint string is only carried and compared here,
    // never parsed.
    Session session;
    session.source = { "song.wav", "1234-00000000000000aa-00000000000000bb" };
    session.sound.speedPercent = 87.5;
    session.sound.pitch = { 2.0, -3.0 };
    session.sound.formant = { -1.5, 0.25 };
    session.sound.fineCents = { 12.5, 12.5 };
    // Both configurations get a part: A plays no voice and B sits at a position, and then each has
    // a different member changed so that a mix-up between A and B shows.
    session.sound.part = { PartSettings::noVoice(), PartSettings::atPosition (-0.6f) };
    session.sound.part[0].focusHigh = PartSettings::bassHigh;
    session.sound.part[1].width = 0.4f;
    session.sound.part[1].amount = 0.7f;
    session.sound.selectedConfiguration = 1;
    session.sound.mix = 0.3;
    session.sound.naturalise = true;
    session.sound.loop = false;
    session.sound.range = TimeSpan { 1.25, 3.5 };
    // The second name holds a quote, a backslash and non-ASCII characters, so the text writer's
    // escaping is exercised. Its span's odd decimals also test six-decimal precision at both ends.
    session.loops = { { "Verse", { 1.25, 3.5 } },
                      { juce::String::fromUTF8 (u8"Solo \"über\" \\ bars 17\u201324"), { 0.000021, 4.999979 } } };
    session.markers = { { "Marker 1", 2.0 }, { "Bridge", 3.141593 } };
    session.trainer = { 55.0, 95.0, 2.5, 3, 1.5, 4, 96.0, true, true }; // the last: the click track
    return session;
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    // The file is handed back so that a call can be wrapped straight in FileFingerprint::of. The
    // result of the write is not checked.
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::MemoryBlock countingBytes (size_t size)
{
    // Content that does not repeat at a short period. Each byte is i*7 plus i/251, cut to a char,
    // so i=1 gives 7 and i=251 gives 1758, or 222. At i=256 the value is 1 rather than the 0 of
    // i=0, so the run does not simply repeat every 256 bytes.
    juce::MemoryBlock bytes (size);

    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char) (i * 7 + i / 251);

    return bytes;
}
} // namespace

//==============================================================================
TEST (SessionFile, ASessionComesBackWholeThroughTheStore)
{
    TempFolder temp;
    // The store is rooted in the temporary folder and keeps its files in the
    // SessionStore::folderName subfolder, which is checked below.
    const SessionStore store (temp.get());
    const auto session = everything();

    ASSERT_TRUE (store.save (session).wasOk());
    // Only the fingerprint is given, with no path or name, so the lookup depends on content alone.
    const auto reading = store.load (session.source.fingerprint);

    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    EXPECT_TRUE (reading.leftOut.isEmpty()) << reading.leftOut.joinIntoString (", ");
    EXPECT_TRUE (*reading.session == session);
    EXPECT_TRUE (store.fileFor (session.source.fingerprint).isAChildOf (temp.get().getChildFile (SessionStore::folderName)))
        << "kept under the settings folder";
}

TEST (SessionFile, ASessionComesBackWholeThroughExportAndImport)
{
    TempFolder temp;
    const auto exported = temp / "song.velmar";
    const auto session = everything();

    // The export goes to any path the caller picks, unlike the store, which chooses its own file.
    ASSERT_TRUE (SessionFile::write (exported, session).wasOk());
    const auto reading = SessionFile::read (exported);

    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    EXPECT_TRUE (*reading.session == session);

    // Small and readable by people: names as written, one value per line.
    const auto text = exported.loadFileAsString();
    // In the file the quote is written as \" and the backslash as \\, while ü and the dash stay as
    // UTF-8 characters rather than escapes.
    EXPECT_TRUE (text.contains (juce::String::fromUTF8 (u8"\"Solo \\\"über\\\" \\\\ bars 17\u201324\""))) << text;
    EXPECT_TRUE (text.contains ("\"speed\": 87.5,")) << text;
    // The part amount of 0.7 is written as 70, a percentage, and all of B's part values share one
    // line.
    EXPECT_TRUE (text.contains (R"("part": -0.6, "part-width": 0.4, "part-amount": 70, "band": "0-96000")")) << text;
    EXPECT_LT (exported.getSize(), 2000);
}

// A position taken from a sample must land on that same sample when read back, at any rate and
// far into a long file: six decimals of a second are under a tenth of a sample at 192 kHz.
TEST (SessionFile, PositionsComeBackOnTheirSample)
{
    // Each pair is a sample index and a rate. 172799999 at 48000 and 691199999 at 192000 both fall
    // one sample short of an hour, where a second holds the most digits before the decimals.
    const std::pair<juce::int64, double> positions[] = {
        { 1, 44100.0 },         { 44099, 44100.0 },      { 1234567, 48000.0 },
        { 172799999, 48000.0 }, { 691199999, 192000.0 }, { 98765, 32000.0 },
    };

    for (auto [sample, rate] : positions)
    {
        Session session;
        session.markers = { { "m", (double) sample / rate } };
        const auto back = SessionFile::fromText (SessionFile::toText (session));
        ASSERT_TRUE (back.session.has_value());
        // Multiplying back by the rate and rounding gives the same sample only while the stored
        // value is off by less than half a sample.
        EXPECT_EQ (std::llround (back.session->markers[0].position * rate), sample) << sample << " at " << rate;
    }
}

// A write that fails half way (here the disk refuses more bytes, as a full disk would) leaves the
// previous session as it was: the new one goes to a temporary file that only replaces it whole.
TEST (SessionFile, AWriteThatFailsHalfWayLeavesThePreviousSessionWhole)
{
    TempFolder temp;
    const auto target = temp / "song.velmar";
    const auto first = everything();
    ASSERT_TRUE (SessionFile::write (target, first).wasOk());
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary left behind";

    // Three hundred more loops make the text far larger than the 4096-byte limit set below, so the
    // write has to fail part way.
    auto second = first;

    for (int i = 0; i < 300; ++i)
        second.addLoop ({ i * 0.01, i * 0.01 + 0.005 });

    // Larger files than this cannot be written by this process, root included.
    rlimit previousLimit {};
    // RLIMIT_FSIZE caps the size of any file this process writes. Only the soft limit is lowered,
    // and the hard limit is kept, so the old limit can be restored afterwards.
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that SessionFile::write has to report.
    const auto previousHandler = signal (SIGXFSZ, SIG_IGN);
    rlimit smallLimit { 4096, previousLimit.rlim_max };
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &smallLimit), 0);

    const auto result = SessionFile::write (target, second);

    // Both are restored before any assertion. An ASSERT that fails returns at once, and would
    // otherwise leave the limit in place for later tests.
    setrlimit (RLIMIT_FSIZE, &previousLimit);
    signal (SIGXFSZ, previousHandler);

    EXPECT_TRUE (result.failed());
    const auto reading = SessionFile::read (target);
    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    EXPECT_TRUE (*reading.session == first);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "the partial temporary is gone";
}

//==============================================================================
// A file is known by its content: the same bytes anywhere under any name are the same file;
// any change to the bytes that are read, or to the size, is another file.
TEST (FileFingerprint, AMovedOrRenamedFileIsTheSameAndAChangedOneIsNot)
{
    TempFolder temp;
    // A little over 3 MiB, with 17 extra bytes. The changes below touch its first byte, its last
    // byte and its length.
    const auto bytes = countingBytes (3 * 1024 * 1024 + 17);
    const auto original = writeBytes (temp / "song.wav", bytes);
    const auto fingerprint = FileFingerprint::of (original);
    ASSERT_TRUE (fingerprint.isNotEmpty());

    ASSERT_TRUE ((temp / "sub").createDirectory());
    const auto moved = temp / "sub/renamed take.wav";
    ASSERT_TRUE (original.moveFileTo (moved));
    EXPECT_EQ (FileFingerprint::of (moved), fingerprint);

    // Each change is applied to a fresh copy of the original bytes, so only one difference is ever
    // tested at a time.
    const std::pair<const char*, std::function<void (juce::MemoryBlock&)>> changes[] = {
        { "first byte", [] (juce::MemoryBlock& b) { b[0] = (char) (b[0] + 1); } },
        { "last byte", [] (juce::MemoryBlock& b) { b[b.getSize() - 1] = (char) (b[b.getSize() - 1] + 1); } },
        { "one byte longer", [] (juce::MemoryBlock& b) { b.append ("x", 1); } },
    };

    for (auto& [name, change] : changes)
    {
        auto changed = bytes;
        change (changed);
        // The same path is overwritten each time. Only the content differs from the original, and
        // the name plays no part in the fingerprint.
        EXPECT_NE (FileFingerprint::of (writeBytes (temp / "changed.wav", changed)), fingerprint) << name;
    }

    // A file that cannot be read gives an empty fingerprint rather than an error.
    EXPECT_TRUE (FileFingerprint::of (temp / "missing.wav").isEmpty());
}

TEST (SessionStore, FindsTheSessionOfAFileMovedAndRenamed)
{
    TempFolder temp;
    const auto audio = writeBytes (temp / "song.wav", countingBytes (200000));
    // The store sits in its own folder, apart from the audio, so the audio's folder is left
    // without a session file.
    const SessionStore store (temp / "settings");

    auto session = everything();
    session.source = { "song.wav", FileFingerprint::of (audio) };
    ASSERT_TRUE (store.save (session).wasOk());

    ASSERT_TRUE ((temp / "elsewhere").createDirectory());
    const auto moved = temp / "elsewhere/take 3.wav";
    ASSERT_TRUE (audio.moveFileTo (moved));

    // After the move, the file's new name and folder are never given to the store. Only its
    // unchanged fingerprint finds the session.
    const auto reading = store.load (FileFingerprint::of (moved));
    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    EXPECT_TRUE (*reading.session == session);
    EXPECT_FALSE ((temp / "elsewhere").getChildFile ("take 3.velmar").exists()) << "nothing beside the audio";
}

//==============================================================================
struct DamagedCase
{
    // name becomes the test's suffix, and text is the whole content given to fromText.
    const char* name;
    const char* text;
};

class UnreadableSession : public ::testing::TestWithParam<DamagedCase>
{};

TEST_P (UnreadableSession, GivesNothingAndSaysWhy)
{
    // A refusal must give no session and a non-empty reason together.
    const auto reading = SessionFile::fromText (GetParam().text);
    EXPECT_FALSE (reading.session.has_value());
    EXPECT_TRUE (reading.failure.isNotEmpty());
}

// The texts are: nothing at all, a text cut off mid-number, JSON without the session marker, a
// top-level list and raw bytes that are not text.
INSTANTIATE_TEST_SUITE_P (
    Texts, UnreadableSession,
    ::testing::Values (DamagedCase { "Empty", "" },
                       DamagedCase { "CutShort", "{\n    \"velmar\": \"session\",\n    \"speed\": 9" },
                       DamagedCase { "AnotherProgramsJson", "{ \"name\": \"song\", \"speed\": 90 }" },
                       DamagedCase { "AList", "[ { \"velmar\": \"session\" } ]" },
                       DamagedCase { "Binary", "\x01\x02\xff\xfe garbage \x7f" }),
    [] (const auto& info) { return std::string (info.param.name); });

// Everything usable is taken; each unusable part is left out alone and named.
TEST (SessionFile, APartlyDamagedSessionKeepsWhatIsUsable)
{
    // Each damaged member is of a different kind: speed given as text, A's pitch of 99, a range
    // whose end comes before its start, a loop with no end, a negative marker, a trainer step of
    // zero and a fractional count-in. Beside each one sits a sound value that must survive.
    const auto reading = SessionFile::fromText (R"({
        "velmar": "session",
        "speed": "fast",
        "A": { "pitch": 99, "formant": -2 },
        "B": { "pitch": 3 },
        "mix": 0.5,
        "range": { "start": 4, "end": 2 },
        "loops": [ { "name": "Intro", "start": 0, "end": 1.5 }, { "name": "No end", "start": 2 }, { "start": 3, "end": 4 } ],
        "markers": [ { "name": "Low", "at": -3 }, { "at": 1 } ],
        "trainer": { "start": 70, "step": 0, "countIn": 2.5, "bpm": 90 }
    })");

    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    const auto& session = *reading.session;

    // The list follows the order of the text. Loops and markers are counted from one among all
    // entries, so "loop 2" is the second entry and "marker 1" is the one at -3.
    EXPECT_EQ (reading.leftOut, juce::StringArray ({ "the speed", "the pitch of A", "the play range", "loop 2",
                                                     "marker 1", "the trainer's step", "the count-in" }));

    EXPECT_EQ (session.sound.speedPercent, 100.0) << "the default stays";
    EXPECT_EQ (session.sound.formant[0], -2.0);
    EXPECT_EQ (session.sound.pitch[1], 3.0);
    EXPECT_TRUE (session.sound.part[0] == PartSettings()) << "a session from before the part plays everything";
    EXPECT_EQ (session.sound.mix, 0.5);
    EXPECT_FALSE (session.sound.range.has_value());
    ASSERT_EQ (session.loops.size(), 2u);
    EXPECT_EQ (session.loops[0].name, "Intro");
    // The loop at index 1 is the third entry, which had no name. It gets "Loop 1", the first free
    // default name.
    EXPECT_EQ (session.loops[1].name, "Loop 1") << "a loop without a name gets the next default one";
    ASSERT_EQ (session.markers.size(), 1u);
    // The marker that stays is the unnamed one at 1 second, and it gets the first default marker
    // name.
    EXPECT_EQ (session.markers[0].name, "Marker 1");
    EXPECT_EQ (session.trainer.startPercent, 70.0);
    EXPECT_EQ (session.trainer.countInBpm, 90.0);
    EXPECT_EQ (session.trainer.stepPercent, TrainerSettings().stepPercent);
}

// A part's damaged value is left out and named; the configuration is still read, and its part
// stays at its default.
struct DamagedPart
{
    const char* name;
    // The member is spliced into B's object right after "pitch": 2, so the configuration around it
    // is still whole.
    const char* member; // JSON, in configuration B beside its pitch
    const char* named;
};

class DamagedPartValue : public ::testing::TestWithParam<DamagedPart>
{};

TEST_P (DamagedPartValue, IsLeftOutAndNamed)
{
    const auto reading = SessionFile::fromText (R"({ "velmar": "session", "B": { "pitch": 2, )"
                                                + juce::String (GetParam().member) + " } }");

    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    EXPECT_EQ (reading.leftOut, juce::StringArray (GetParam().named));
    EXPECT_EQ (reading.session->sound.pitch[1], 2.0);
    EXPECT_TRUE (reading.session->sound.part[1] == PartSettings());
}

// Each kind of part value gives its own name in leftOut: part, width, amount, band and focus. Both
// out-of-range values and values of the wrong JSON type are covered.
INSTANTIATE_TEST_SUITE_P (
    SessionFile, DamagedPartValue,
    ::testing::Values (DamagedPart { "UnknownWord", R"("part": "middle")", "the part of B" },
                       DamagedPart { "PositionBeyondTheRight", R"("part": 1.5)", "the part of B" },
                       DamagedPart { "PartAsAList", R"("part": [ 0 ])", "the part of B" },
                       DamagedPart { "NoWidth", R"("part-width": 0)", "the part width of B" },
                       DamagedPart { "WidthAsText", R"("part-width": "wide")", "the part width of B" },
                       DamagedPart { "AmountPastAll", R"("part-amount": 150)", "the part amount of B" },
                       DamagedPart { "BandUpsideDown", R"("band": "9000-120")", "the part band of B" },
                       DamagedPart { "BandAsANumber", R"("band": 120)", "the part band of B" },
                       DamagedPart { "FocusNotANumber", R"("focus": "nan-300")", "the band focus of B" },
                       DamagedPart { "FocusBelowZero", R"("focus": "-300-900")", "the band focus of B" }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Made fit for the wave that is loaded: what lies outside it goes, and the user learns in one
// line what happened.
TEST (SessionCheck, DropsWhatLiesOutsideTheWaveAndSaysSoInOneLine)
{
    // Against a wave of 5 s, passed in below: "In" fits, "Past the end" and "Far out" are dropped,
    // and "Ends a hair late" overshoots by 0.0004 s and is trimmed instead. The marker at 5.5 s
    // and the range ending at 7 s also lie outside.
    auto session = everything();
    session.loops = { { "In", { 1.0, 2.0 } },
                      { "Past the end", { 4.0, 6.0 } },
                      { "Ends a hair late", { 4.0, 5.0004 } },
                      { "Far out", { 10.0, 12.0 } } };
    session.markers = { { "In", 4.5 }, { "Out", 5.5 } };
    session.sound.range = TimeSpan { 2.0, 7.0 };

    SessionFile::Reading reading;
    reading.session = session;
    // The loaded file's fingerprint is the session's own, so the notice has no "made for" part.
    const SessionSource loaded { "song.wav", session.source.fingerprint };

    const auto checked = checkSession (reading, "The saved session of song.wav", loaded, 5.0);

    ASSERT_TRUE (checked.session.has_value());
    ASSERT_EQ (checked.session->loops.size(), 2u);
    EXPECT_EQ (checked.session->loops[1].name, "Ends a hair late");
    EXPECT_EQ (checked.session->loops[1].span.end, 5.0) << "pulled back to the end of the wave";
    EXPECT_EQ (checked.session->markers.size(), 1u);
    EXPECT_FALSE (checked.session->sound.range.has_value());
    EXPECT_EQ (checked.notice,
               "The saved session of song.wav: left out 2 loops outside the wave, 1 marker outside the wave "
               "and a play range outside the wave");
    EXPECT_FALSE (checked.notice.containsAnyOf ("\r\n"));
}

TEST (SessionCheck, ASessionMadeForAnotherFileIsStillUsedAndSaysSo)
{
    SessionFile::Reading reading;
    reading.session = everything();
    reading.leftOut.add ("the speed");
    // Both the name and the fingerprint differ from everything()'s source. The notice names the
    // session's own file first, then lists what was left out after a semicolon.
    const SessionSource loaded { "song.flac", "999-0000000000000001-0000000000000002" };

    const auto checked = checkSession (reading, "lesson.velmar", loaded, 60.0);

    ASSERT_TRUE (checked.session.has_value());
    EXPECT_EQ (checked.session->loops.size(), 2u);
    EXPECT_EQ (checked.session->source.fingerprint, loaded.fingerprint) << "it belongs to the loaded file now";
    EXPECT_EQ (checked.notice, "lesson.velmar: made for song.wav; left out the speed");
}

TEST (SessionCheck, AnUnreadableSessionSaysWhyAndGivesNothing)
{
    // A refused reading comes back with no session, whatever source and length are given. An empty
    // source is enough here.
    const auto checked = checkSession (SessionFile::fromText ("{ nonsense"), "lesson.velmar", {}, 60.0);
    EXPECT_FALSE (checked.session.has_value());
    EXPECT_TRUE (checked.notice.startsWith ("lesson.velmar could not be read (it is damaged: ")) << checked.notice;
}

TEST (SessionCheck, AHandWrittenSessionWithoutAFileIsTakenQuietly)
{
    // The text has no source, so there is no other file to name, and the one loop lies within the
    // 10 s wave. The notice stays empty.
    const auto checked = checkSession (SessionFile::fromText (R"({ "velmar": "session", "speed": 80,
                                                                   "loops": [ { "name": "Riff", "start": 1, "end": 2 } ] })"),
                                       "riff.velmar", { "take.wav", "1-2-3" }, 10.0);
    ASSERT_TRUE (checked.session.has_value());
    EXPECT_EQ (checked.session->sound.speedPercent, 80.0);
    EXPECT_EQ (checked.notice, "");
}
