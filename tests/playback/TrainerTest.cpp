#include "Player.h"
#include "helpers/PassMeasure.h"
#include "helpers/TempFolder.h"
#include "helpers/ToneFiles.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>

// The speed trainer measured where a listener hears it: in the player's output, rendered block by
// block as a device asks for it, without a window. Each pass is found in the sound itself and its
// length tells its speed: a range of L samples played at s percent lasts L * 100 / s samples.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// 480 Hz at 48 kHz: exactly 100 samples per cycle.
constexpr double toneFrequency = 480.0;
constexpr int samplesPerCycle = 100;

// The player's output for `seconds`, channel 0, in device-sized blocks.
std::vector<float> renderOutput (Player& player, double seconds)
{
    juce::AudioBuffer<float> block (2, blockSize);
    std::vector<float> output;

    while ((double) output.size() < seconds * rate)
    {
        block.clear();
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize));
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    return output;
}

class TrainerTest : public ::testing::Test
{
protected:
    void load (const juce::AudioBuffer<float>& audio)
    {
        ASSERT_TRUE (WavFiles::write (temp / "take.wav", audio, rate));
        player.setOutputSampleRate (rate);
        ASSERT_TRUE (player.loadNow (temp / "take.wav").wasOk());
        player.setLooping (true);
    }

    // The click track of a 120 BPM song whose first beat lies 0.25 s into a silent one-second
    // range, trained from 60 % to 80 % in one step with `gapSeconds` between passes: the clicks
    // of the first `seconds` played.
    std::vector<PassMeasure::Stretch> clickTrackOnSilence (double gapSeconds, double seconds)
    {
        juce::AudioBuffer<float> silence (1, (int) rate);
        silence.clear();
        load (silence);

        TrainerSettings settings;
        settings.startPercent = 60.0;
        settings.targetPercent = 80.0;
        settings.stepPercent = 20.0;
        settings.gapSeconds = gapSeconds;
        settings.clickTrack = true;
        settings.songBpm = 120.0;
        settings.firstBeatSeconds = 0.25;

        if (! player.startTrainer (settings).wasOk())
            return {};

        player.play();
        return PassMeasure::soundingStretches (renderOutput (player, seconds), 0.02f, 200);
    }

    static juce::int64 passLength (juce::int64 rangeLength, double percent)
    {
        return std::llround ((double) rangeLength * 100.0 / percent);
    }

    TempFolder temp;
    Player player;
};
} // namespace

//==============================================================================
TEST (TrainerSchedule, StepsTowardsTheTargetAndStaysThere)
{
    struct Row
    {
        double start, target, step;
        int passesPerStep;
        std::vector<double> speeds; // of passes 0, 1, 2, ...
    };

    const Row rows[] = {
        { 60, 100, 10, 1, { 60, 70, 80, 90, 100, 100, 100 } },
        { 60, 100, 15, 1, { 60, 75, 90, 100, 100 } },      // the last step stops at the target
        { 60, 80, 10, 2, { 60, 60, 70, 70, 80, 80, 80 } }, // a step every second pass
        { 100, 70, 10, 1, { 100, 90, 80, 70, 70 } },       // a target below the start slows down
        { 90, 90, 5, 1, { 90, 90, 90 } },
    };

    for (const auto& row : rows)
    {
        TrainerSettings settings;
        settings.startPercent = row.start;
        settings.targetPercent = row.target;
        settings.stepPercent = row.step;
        settings.passesPerStep = row.passesPerStep;

        for (size_t pass = 0; pass < row.speeds.size(); ++pass)
            EXPECT_DOUBLE_EQ (settings.percentForPass ((int) pass), row.speeds[pass])
                << row.start << " to " << row.target << " by " << row.step << ", pass " << pass;
    }
}

// Without anything between passes the loop wraps as usual; each wrap starts the next speed.
TEST_F (TrainerTest, EachPassOfAWrappingLoopPlaysAtItsOwnSpeed)
{
    load (ToneFiles::accented (1, rate, toneFrequency, 1.0, 0.05, 0.8f, 0.1f));
    TrainerSettings settings; // 60 % to 100 % in steps of 10
    ASSERT_TRUE (player.startTrainer (settings).wasOk());
    player.play();

    const auto output = renderOutput (player, 7.0);
    const auto passStarts = PassMeasure::risesAbove (PassMeasure::envelope (output, samplesPerCycle), 0.45f, 12000);
    const double speeds[] = { 60, 70, 80, 90, 100 };

    ASSERT_GE (passStarts.size(), std::size (speeds) + 1) << "a loud start for every pass and the one after";

    for (size_t pass = 0; pass < std::size (speeds); ++pass)
    {
        const auto measured = passStarts[pass + 1] - passStarts[pass];

        // The engine places the loud start on its 256-sample output hops, so each start is
        // found to within a hop (two hops for a length); and the new speed applies from the
        // block after the wrap, so the frames of the new pass read in that block (at most
        // 512 * s + 256) keep the old speed, 150 samples longer at most here. 700 allows both.
        // A pass at a wrong speed is off by 5000 or more, and one whose speed changed halfway
        // by 2500 or more.
        EXPECT_NEAR (measured, passLength (48000, speeds[pass]), 700) << "pass " << pass + 1;
    }

    // Passes 4 and 5 seen by the message thread's report as well.
    EXPECT_GE (player.getTrainerProgress().pass, 5);
    EXPECT_TRUE (player.getTrainerProgress().atTarget);
}

// A gap and a count-in before every repeat: each pass plays out to its end, then the silence,
// then the clicks, then the next pass, all exact to the sample.
TEST_F (TrainerTest, GapAndCountInBeforeEachRepeatHaveTheirExactLengths)
{
    load (ToneFiles::accented (1, rate, toneFrequency, 0.5, 0.0, 0.5f, 0.5f));

    TrainerSettings settings;
    settings.startPercent = 60.0;
    settings.targetPercent = 80.0;
    settings.gapSeconds = 0.25;
    settings.countInClicks = 3;
    settings.countInBpm = 240.0; // a beat of 12000 samples
    settings.countInBeforeEachRepeat = true;
    ASSERT_TRUE (player.startTrainer (settings).wasOk());
    player.play();

    constexpr int beat = 12000, gap = 12000;
    const auto output = renderOutput (player, 5.0);

    // The clicks last 30 ms and the passes at least 0.5 s, so the length tells them apart.
    const auto runs = PassMeasure::soundingStretches (output, 0.02f, 200);
    std::vector<PassMeasure::Stretch> clicks, passes;

    for (auto& run : runs)
        (run.length() < 3000 ? clicks : passes).push_back (run);

    ASSERT_GE (passes.size(), 3u);
    ASSERT_GE (clicks.size(), 9u);

    const double speeds[] = { 60, 70, 80 };

    for (size_t pass = 0; pass < std::size (speeds); ++pass)
    {
        // The three clicks before the pass, one beat apart, the pass on the fourth beat.
        const auto& first = clicks[pass * 3];
        EXPECT_EQ (clicks[pass * 3 + 1].start - first.start, beat) << "pass " << pass + 1;
        EXPECT_EQ (clicks[pass * 3 + 2].start - first.start, 2 * beat) << "pass " << pass + 1;

        // The engine's first output after its reset is the tone's first sample, which is 0:
        // the pass is heard from within the tone's first cycle (100 samples) of the beat.
        EXPECT_NEAR (passes[pass].start - first.start, 3 * beat, samplesPerCycle) << "pass " << pass + 1;

        // The engine makes its output in 256-sample hops and ends a range up to two hops short
        // of L * 100 / s (measured: 0.3 to 1.9 hops at these speeds); the quiet ends of the
        // tone's first and last cycles may fall below the threshold. Neighbouring speeds of the
        // schedule differ by 4000 samples or more.
        EXPECT_NEAR (passes[pass].length(), passLength (24000, speeds[pass]), 2 * 256 + 2 * samplesPerCycle)
            << "pass " << pass + 1;

        // The gap runs from the last sample of the pass to the first click: exact, up to the
        // quiet end of the tone's last cycle.
        if (pass + 1 < std::size (speeds))
        {
            EXPECT_NEAR (clicks[(pass + 1) * 3].start - passes[pass].end, gap, samplesPerCycle)
                << "after pass " << pass + 1;
        }
    }

    EXPECT_EQ (clicks.front().start, 0) << "the count-in starts with the first block after play";
}

// With the song's tempo known, the count-in before each pass clicks in the song's time at that
// pass's speed: a 100 BPM song at 60, 70 and 80 % counts at 60, 70 and 80 BPM, whatever the BPM
// field says.
TEST_F (TrainerTest, ACountInFollowsTheSongsTempoAtEachPassesSpeed)
{
    load (ToneFiles::accented (1, rate, toneFrequency, 0.5, 0.0, 0.5f, 0.5f));

    TrainerSettings settings;
    settings.startPercent = 60.0;
    settings.targetPercent = 80.0;
    settings.gapSeconds = 0.25; // keeps each pass's end apart from the next click
    settings.countInClicks = 2;
    settings.countInBpm = 240.0;
    settings.countInBeforeEachRepeat = true;
    settings.songBpm = 100.0;
    ASSERT_TRUE (player.startTrainer (settings).wasOk());
    player.play();

    // Two clicks, a pass of 0.5 s at each speed and the gaps: 7.9 s for the three passes.
    const auto output = renderOutput (player, 9.0);
    const auto runs = PassMeasure::soundingStretches (output, 0.02f, 200);
    std::vector<PassMeasure::Stretch> clicks;

    for (auto& run : runs)
        if (run.length() < 3000)
            clicks.push_back (run);

    ASSERT_GE (clicks.size(), 6u);

    // 60 / (100 x percent / 100) seconds apart, to the sample.
    const juce::int64 beats[] = { 48000, 41143, 36000 };

    for (size_t pass = 0; pass < std::size (beats); ++pass)
        EXPECT_EQ (clicks[pass * 2 + 1].start - clicks[pass * 2].start, beats[pass]) << "pass " << pass + 1;
}

// The click track: on a silent range, with a gap between passes so that each starts exactly, the
// clicks are the song's beats heard at each pass's speed. A 120 BPM song whose first beat lies
// 0.25 s into the range, at 60 % and then 80 %: the first click 0.417 s and then 0.3125 s into the
// pass, the next 0.833 and 0.625 s apart.
TEST_F (TrainerTest, TheClickTrackClicksOnTheSongsBeatsAtEachPassesSpeed)
{
    // Passes of 1.667 and 1.25 s with 0.25 s gaps.
    const auto clicks = clickTrackOnSilence (0.25, 3.3);
    ASSERT_GE (clicks.size(), 4u);

    // Pass 1 starts at the first sample after play: beats at 0.25, 0.75 s of the range.
    EXPECT_EQ (clicks[0].start, 20000);
    EXPECT_EQ (clicks[1].start - clicks[0].start, 40000);

    // Pass 2 at 80 %: its beats 0.625 s apart, the first 15000 samples after the pass begins,
    // which is 0.25 s (the gap) after pass 1's 80000 samples end.
    const auto secondPass = [&]() -> juce::int64
    {
        for (const auto& click : clicks)
            if (click.start > 80000)
                return click.start;
        return -1;
    }();
    // The engine ends a range up to two 256-sample hops short, and the gap starts there.
    EXPECT_NEAR (secondPass, 80000 + 12000 + 15000, 2 * 256) << "pass 2's first beat";
    for (size_t i = 0; i + 1 < clicks.size(); ++i)
        if (clicks[i].start >= secondPass && clicks[i + 1].start < 80000 + 12000 + 60000)
        {
            EXPECT_EQ (clicks[i + 1].start - clicks[i].start, 30000) << "click " << i;
        }
}

// Without a pause the loop wraps as always and the passes join; the read wraps ahead of what is
// heard, but the clicks go by the passes as heard: pass 2 begins 80000 samples in (1 s at 60 %).
TEST_F (TrainerTest, TheClickTrackFollowsAPlainLoopIntoTheNextPass)
{
    const auto clicks = clickTrackOnSilence (0.0, 4.0);
    const juce::int64 expected[] = { 20000, 60000, 95000, 125000, 155000, 185000 };
    ASSERT_GE (clicks.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (clicks[i].start, expected[i]) << "click " << i + 1;
}

// A count-in before the first pass only: then the loop wraps without anything in between.
TEST_F (TrainerTest, ACountInBeforeTheFirstPassOnlyIsFollowedByAPlainLoop)
{
    load (ToneFiles::accented (1, rate, toneFrequency, 0.5, 0.05, 0.8f, 0.1f));

    TrainerSettings settings;
    settings.startPercent = 100.0;
    settings.targetPercent = 100.0;
    settings.countInClicks = 4;
    settings.countInBpm = 120.0; // a beat of 24000 samples
    ASSERT_TRUE (player.startTrainer (settings).wasOk());
    player.play();

    const auto output = renderOutput (player, 4.0);
    const auto runs = PassMeasure::soundingStretches (output, 0.02f, 200);
    ASSERT_GE (runs.size(), 5u);

    for (int click = 0; click < 4; ++click)
        EXPECT_EQ (runs[(size_t) click].start, click * 24000) << "click " << click + 1;

    // After the clicks, one unbroken stretch of sound: the loop never pauses.
    EXPECT_EQ (runs.size(), 5u);
    EXPECT_NEAR (runs[4].start, 4 * 24000, samplesPerCycle);
    EXPECT_NEAR (runs[4].end, (int) output.size(), samplesPerCycle) << "up to the quiet end of the last cycle";
}

// Stopping ends the run; playing again starts the trainer over, count-in and start speed.
TEST_F (TrainerTest, PlayingAgainStartsTheTrainerOver)
{
    load (ToneFiles::accented (1, rate, toneFrequency, 0.25, 0.0, 0.5f, 0.5f));

    TrainerSettings settings;
    settings.countInClicks = 2;
    settings.countInBpm = 480.0; // a beat of 6000 samples
    ASSERT_TRUE (player.startTrainer (settings).wasOk());

    for (int run = 0; run < 2; ++run)
    {
        player.play();
        const auto countIn = renderOutput (player, 0.3);
        const auto runs = PassMeasure::soundingStretches (countIn, 0.02f, 200);
        ASSERT_GE (runs.size(), 2u);
        EXPECT_EQ (runs[0].start, 0) << "run " << run + 1;
        EXPECT_EQ (runs[1].start, 6000) << "run " << run + 1;
        EXPECT_EQ (player.getTrainerProgress().pass, 1) << "run " << run + 1;
        EXPECT_EQ (player.getTrainerProgress().speedPercent, 60.0) << "run " << run + 1;

        renderOutput (player, 2.0);
        EXPECT_GE (player.getTrainerProgress().pass, 3) << "run " << run + 1;
        player.stop();
    }

    player.stopTrainer();
    EXPECT_FALSE (player.getTrainerProgress().installed);
    player.play();
    const auto plain = renderOutput (player, 0.05);
    EXPECT_GT (*std::max_element (plain.begin(), plain.begin() + 1000), 0.3f)
        << "without the trainer, play starts at once";
}
