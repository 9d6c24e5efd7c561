/*
 * Checks how session texts are read: SessionFile::fromText either refuses a text, giving no
 * session and a failure that names the reason, or gives a session together with the list of parts
 * it left out. The helpers in the anonymous namespace build texts: a session object around given
 * members, loops with a chosen name, nested lists and many unnamed loops. `checked` passes a
 * reading on to checkSession, whose result carries the repaired session and one notice. The later
 * tests work on Session directly: default names, renames, the longest name, the most loops, and
 * writing back with toText.
 */
#include "SessionCheck.h"
#include "SessionFile.h"

#include <gtest/gtest.h>

// Session texts as other programs, hand editing and damage make them: what is read, what is
// named as left out, and that nothing refuses more than the damaged part.

namespace
{
juce::String session (const juce::String& members)
{
    // The members must not begin with a comma, because one is added after the first member; for
    // example session (R"("speed": 50)") gives {"velmar": "session", "speed": 50}.
    return R"({"velmar": "session", )" + members + "}";
}

juce::String loopNamed (const juce::String& nameJson, double start = 0.5)
{
    // nameJson is spliced in raw, so callers write the quotes themselves or pass a value of
    // another type, such as 5; end is always 2.
    return R"({"name": )" + nameJson + R"(, "start": )" + juce::String (start) + R"(, "end": 2})";
}

juce::String nested (int depth)
{
    // The session object adds one level to the depth lists, so nested (31) is 32 levels deep and
    // is read, while nested (32) is 33 levels deep and is refused.
    return session (R"("loops": )" + juce::String::repeatedString ("[", depth)
                    + juce::String::repeatedString ("]", depth));
}

juce::String unnamedLoops (int count)
{
    juce::StringArray loops;

    for (int i = 0; i < count; ++i)
        loops.add (R"({"start": 1, "end": 2})");

    return session (R"("loops": [)" + loops.joinIntoString (",") + "]");
}

CheckedSession checked (const juce::String& text)
{
    // checkSession is handed the reading whatever it holds; "song.velmar" is what the notice
    // begins with, as the last test expects.
    return checkSession (SessionFile::fromText (text), "song.velmar", { "song.wav", "fp" }, 10.0);
}
} // namespace

//==============================================================================
struct RefusedText
{
    // Becomes the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* label;
    juce::String text;
    // Only a substring, so the rest of the wording may change.
    const char* reason; // in the failure
};

class RefusedSessionText : public ::testing::TestWithParam<RefusedText>
{};

TEST_P (RefusedSessionText, GivesNothingAndSaysWhy)
{
    const auto reading = SessionFile::fromText (GetParam().text);

    EXPECT_FALSE (reading.session.has_value());
    // The whole failure is printed when the reason is not in it.
    EXPECT_TRUE (reading.failure.contains (GetParam().reason)) << reading.failure;
}

// 60,000 levels overflowed the stack of a parser that recursed once per level.
INSTANTIATE_TEST_SUITE_P (
    SessionText, RefusedSessionText,
    ::testing::Values (RefusedText { "nested60000", nested (60000), "nested deeper than 32 levels" },
                       RefusedText { "nestedOneTooDeep", nested (32), "nested deeper" },
                       RefusedText { "textAfterTheEnd", session (R"("speed": 50)") + " {}", "text after the end" },
                       RefusedText { "unendedString", R"({"velmar": "session", "loops": [{"name": "x)", "does not end" },
                       RefusedText { "halfAnEscape", session (R"("x": "\u12")"), "four hex digits" }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (SessionText, NestingAsDeepAsTheReaderAllowsIsRead)
{
    const auto reading = SessionFile::fromText (nested (31));

    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    // The innermost list is no loop object, so the first loop is named as left out, counted from
    // 1.
    EXPECT_EQ (reading.leftOut, juce::StringArray ("loop 1")) << "the nested list is no loop";
}

//==============================================================================
TEST (SessionText, SurrogatePairsAndNullsDecodeToWhatTheyWrite)
{
    // The first name is a surrogate pair that must join into one code point; the second holds an
    // escaped null and a lone low half.
    const auto reading = SessionFile::fromText (session (R"("loops": [)" + loopNamed (R"("\ud83c\udfb8 solo")") + ","
                                                         + loopNamed (R"("a\u0000b \udc00")") + "]"));

    ASSERT_TRUE (reading.session.has_value()) << reading.failure;
    ASSERT_EQ (reading.session->loops.size(), 2u);
    EXPECT_EQ (reading.session->loops[0].name, juce::String::fromUTF8 (u8"\U0001F3B8 solo"));
    // A null and a lone low half cannot be text: each is the replacement character, and the
    // rest of the session is kept.
    EXPECT_EQ (reading.session->loops[1].name, juce::String::fromUTF8 (u8"a\uFFFDb \uFFFD"));
    // The replacements above are not counted as parts left out.
    EXPECT_TRUE (reading.leftOut.isEmpty()) << reading.leftOut.joinIntoString (", ");

    // A round trip through toText, so what it writes must read back equal to the replaced names.
    const auto again = SessionFile::fromText (SessionFile::toText (*reading.session));
    ASSERT_TRUE (again.session.has_value());
    EXPECT_TRUE (*again.session == *reading.session) << "what is written reads back the same";
}

TEST (SessionText, NamesWithControlCharactersAreLeftOutAndTheLoopKept)
{
    // An escape sequence, a newline, and a C1 control character given as raw UTF-8 bytes rather
    // than as an escape.
    const auto result = checked (session (R"("loops": [)" + loopNamed (R"("\u001b[31mred")") + ","
                                          + loopNamed (R"("two\nlines")") + ","
                                          + loopNamed ("\"\xc2\x9b"
                                                       "c1\"")
                                          + "]"));

    ASSERT_TRUE (result.session.has_value());
    ASSERT_EQ (result.session->loops.size(), 3u);
    // Each refused name becomes the default name for its position, so the loops stay in their
    // order.
    EXPECT_EQ (result.session->loops[0].name, "Loop 1");
    EXPECT_EQ (result.session->loops[1].name, "Loop 2");
    EXPECT_EQ (result.session->loops[2].name, "Loop 3");
    EXPECT_TRUE (result.notice.contains ("the name of loop 1 (it holds control characters)")) << result.notice;

    // Checks every character of the notice, so a control character copied out of a name would fail
    // here.
    for (auto p = result.notice.getCharPointer(); ! p.isEmpty();)
        EXPECT_GE (p.getAndAdvance(), (juce::juce_wchar) 0x20) << "nothing raw reaches the terminal";
}

TEST (SessionText, NamesStayUniqueAndTheRenameIsSaid)
{
    // All three names trim to "Verse"; the first keeps it, and the later ones get (2) and (3) in
    // text order.
    const auto result = checked (session (R"("loops": [)" + loopNamed (R"(" Verse")") + ","
                                          + loopNamed (R"("Verse  ")", 1.0) + "," + loopNamed (R"("Verse")", 1.5) + "]"));

    ASSERT_TRUE (result.session.has_value());
    const auto& loops = result.session->loops;
    ASSERT_EQ (loops.size(), 3u);
    EXPECT_EQ (loops[0].name, "Verse");
    EXPECT_EQ (loops[1].name, "Verse (2)");
    EXPECT_EQ (loops[2].name, "Verse (3)");
    EXPECT_TRUE (result.notice.contains (R"x(renamed loop 2 to "Verse (2)" and loop 3 to "Verse (3)")x"))
        << result.notice;
}

// A name as long as names may be, given twice: the number that tells the second apart is not
// added past the longest name (it was, to 204 characters), the name is cut to make room.
TEST (SessionText, ANumberedNameStaysWithinTheLongestName)
{
    const auto longest = juce::String::repeatedString ("x", Session::longestName);
    const auto result = checked (session (R"("loops": [)" + loopNamed ("\"" + longest + "\"") + ","
                                          + loopNamed ("\"" + longest + "\"", 1.0) + "]"));

    ASSERT_TRUE (result.session.has_value());
    const auto& loops = result.session->loops;
    ASSERT_EQ (loops.size(), 2u);
    EXPECT_EQ (loops[0].name, longest);
    // The suffix " (2)" is 4 characters long, so the name is cut by 4 and its length stays at
    // longestName.
    EXPECT_EQ (loops[1].name, longest.substring (0, Session::longestName - 4) + " (2)");
}

TEST (SessionText, ValuesOfTheWrongTypeAreNamed)
{
    // A number where the file is expected, a number as a loop's name, and text as the mix: each is
    // named and the session is still read.
    const auto reading = SessionFile::fromText (
        session (R"("file": 3, "loops": [)" + loopNamed ("5") + R"(], "mix": "x")"));

    ASSERT_TRUE (reading.session.has_value());
    // Expected in this order, which is not the order of the members in the text.
    EXPECT_EQ (reading.leftOut, juce::StringArray ("the file it was made for", "the mix", "the name of loop 1"));
    EXPECT_EQ (reading.session->loops.at (0).name, "Loop 1");
}

TEST (SessionText, ALongNameIsCutAndWrittenWhole)
{
    // A million characters, each two bytes in UTF-8.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 (u8"\u00fc"), 1'000'000);
    const auto reading = SessionFile::fromText (session (R"("loops": [)" + loopNamed ("\"" + longName + "\"") + "]"));

    ASSERT_TRUE (reading.session.has_value());
    EXPECT_EQ (reading.session->loops.at (0).name, longName.substring (0, Session::longestName));
    // The name is cut where it is read, and the cut is reported.
    EXPECT_EQ (reading.leftOut, juce::StringArray ("the name of loop 1 past 200 characters"));

    // A name as long as the text allows is written in one pass (a megabyte of name took 16 s
    // when every character copied the text again) and reads back the same.
    Session session;
    // The name is added through addLoop without a length check in this test; the written text must
    // hold it whole.
    session.addLoop ({ 1.0, 2.0 }, longName);
    const auto written = SessionFile::toText (session);
    EXPECT_TRUE (written.contains (longName));
}

//==============================================================================
TEST (SessionText, ASessionHoldsAThousandLoopsAndSaysWhatItDropped)
{
    // 2500 loops, 1500 more than Session::mostLoops; the first ones are kept, named Loop 1 to Loop
    // 1000.
    const auto result = checked (unnamedLoops (2500));

    ASSERT_TRUE (result.session.has_value());
    const auto& loops = result.session->loops;
    ASSERT_EQ (loops.size(), Session::mostLoops);
    EXPECT_EQ (loops.front().name, "Loop 1");
    EXPECT_EQ (loops.back().name, "Loop 1000");
    EXPECT_TRUE (result.notice.contains ("left out 1500 loops beyond the 1000 a session holds")) << result.notice;
}

TEST (SessionText, DefaultNamesFillTheFirstGap)
{
    Session session;
    session.addLoop ({ 0, 1 }, "Loop 1");
    session.addLoop ({ 0, 1 }, "Loop 3");
    // "Loop 02" is not taken as Loop 2, which leaves 2 as the first gap.
    session.addLoop ({ 0, 1 }, "Loop 02");

    EXPECT_EQ (session.addLoop ({ 1, 2 })->name, "Loop 2");
    // Loop 1, 2 and 3 are taken now, so the next default name is Loop 4.
    EXPECT_EQ (session.addLoop ({ 1, 2 })->name, "Loop 4");
    // Markers are numbered apart from loops.
    EXPECT_EQ (session.addMarker (1.0)->name, "Marker 1");
}

TEST (SessionText, ARenameKeepsNamesUniqueAndShort)
{
    Session session;
    session.addLoop ({ 0, 1 }, "Verse");
    session.addLoop ({ 1, 2 }, "Chorus");

    // After trimming, the name collides with loop 0, so it is numbered.
    session.renameLoop (1, "  Verse ");
    EXPECT_EQ (session.loops[1].name, "Verse (2)");
    session.renameLoop (1, juce::String::repeatedString ("x", 5000));
    EXPECT_EQ (session.loops[1].name.length(), Session::longestName);
    // Blank after trimming: the name cut to longestName on the line before stays.
    session.renameLoop (1, "   ");
    EXPECT_EQ (session.loops[1].name.length(), Session::longestName) << "an empty name keeps the old one";
}

TEST (SessionText, AManyPartedNoticeStaysOneShortLine)
{
    juce::StringArray damaged;

    for (int i = 0; i < 5000; ++i)
        damaged.add (loopNamed ("\"" + juce::String::repeatedString ("n", 300) + "\u0007\""));

    const auto result = checked (session (R"("loops": [)" + damaged.joinIntoString (",") + "]"));

    ASSERT_TRUE (result.session.has_value());
    // The limit the check promises: a few hundred characters, not the megabytes of names.
    EXPECT_LE (result.notice.length(), 400);
    // The notice still begins with the first part left out, before it is shortened.
    EXPECT_TRUE (result.notice.startsWith ("song.velmar: left out the name of loop 1")) << result.notice;
}
