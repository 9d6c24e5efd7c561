#include "MusicAnalyser.h"

#include "BarFinder.h"
#include "BeatConfidence.h"
#include "BeatTracker.h"
#include "KeyEstimate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Short frames of about 23 ms for onsets, whatever the rate (1024 samples at 44.1 or 48 kHz),
// overlapping by half.
constexpr double shortFrameSeconds = 0.0232;
// Long frames eight times as long for pitch: partials a semitone apart stay apart from about
// 100 Hz up.
constexpr int longFrameFactor = 8;
// Partials used to read the tuning: above the range where low notes' partials crowd within a bin,
// below the range where piano strings' stretched partials drift sharp.
constexpr double tuningLowHz = 180.0, tuningHighHz = 2000.0;
// Partials used for the harmony: the bass up to the top of most melodies.
constexpr double harmonyLowHz = 60.0, harmonyHighHz = 4000.0;
// Shorter recordings get no grid: too few beats to tell a steady pulse.
constexpr double shortestGridSeconds = 5.0;
// Below this confidence the beats found are not a steady pulse. Measured on the test set (bench/
// analysis): steady songs score 0.55 and more (swing, whose off-beats fall on neither grid, the
// lowest), chords in free time 0.37, noise 0.02.
constexpr double leastBeatConfidence = 0.45;
// A beat at onset frame n lies this many short hops after that frame's start: an onset shows
// once it is in the frame's later half. Measured on the test set: 1 hop put beats 5 ms late.
constexpr double beatOffsetHops = 0.5;
// Consumed samples are dropped from the front of the pending block when this many have gathered.
constexpr std::int64_t dropAtLeast = 1 << 16;
// analyse() feeds this many samples a channel between reports.
constexpr std::int64_t samplesPerPush = 1 << 16;

int powerOfTwoNear (double size)
{
    return 1 << std::max (6, (int) std::lround (std::log2 (size)));
}
} // namespace

MusicAnalyser::MusicAnalyser (double rate)
    : sampleRate (rate),
      shortSize (powerOfTwoNear (rate * shortFrameSeconds)),
      shortHop (shortSize / 2),
      longSize (shortSize * longFrameFactor),
      longHop (longSize / 4),
      shortSpectrum (shortSize),
      longSpectrum (longSize),
      novelty (rate, shortSize),
      onsets (shortSize, shortHop)
{
}

void MusicAnalyser::push (const float* const* channels, int numChannels, int count)
{
    const auto start = pending.size();
    pending.resize (start + (size_t) count, 0.0f);
    const auto gain = 1.0f / (float) std::max (1, numChannels);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < count; ++i)
            pending[start + (size_t) i] += channels[c][i] * gain;

    samplesPushed += count;
    analyseFrames();
}

void MusicAnalyser::analyseFrames()
{
    const auto available = pendingStart + (std::int64_t) pending.size();

    while (shortFrames * shortHop + shortSize <= available)
    {
        const auto* frame = pending.data() + (shortFrames * shortHop - pendingStart);
        novelty.addFrame (shortSpectrum.process (frame));
        onsets.addFrame (frame);
        ++shortFrames;
    }

    while (longFrames * longHop + longSize <= available)
    {
        const auto& magnitudes = longSpectrum.process (pending.data() + (longFrames * longHop - pendingStart));
        tuning.add (findPartialPeaks (magnitudes, sampleRate, tuningLowHz, tuningHighHz));
        pitchClasses.addFrame (findPartialPeaks (magnitudes, sampleRate, harmonyLowHz, harmonyHighHz),
                               tuning.cents().value_or (0.0));
        ++longFrames;
    }

    const auto consumed = std::min (shortFrames * shortHop, longFrames * longHop) - pendingStart;

    if (consumed >= dropAtLeast)
    {
        pending.erase (pending.begin(), pending.begin() + (std::ptrdiff_t) consumed);
        pendingStart += consumed;
    }
}

double MusicAnalyser::secondsOfShortFrame (double frame) const
{
    return (frame + beatOffsetHops) * shortHop / sampleRate;
}

void MusicAnalyser::findGrid (MusicAnalysis& analysis) const
{
    const auto seconds = (double) samplesPushed / sampleRate;

    if (seconds < shortestGridSeconds)
        return;

    const auto framesPerSecond = sampleRate / shortHop;
    const auto tracked = trackBeats (onsets.getValues(), framesPerSecond);
    analysis.beatConfidence = beatConfidence (novelty.getNovelty(), tracked.frames);

    if (analysis.beatConfidence < leastBeatConfidence)
        return;

    for (const auto frame : beatsWithinMusic (novelty.getNovelty(), tracked.frames))
        if (const auto t = secondsOfShortFrame (frame); t >= 0.0 && t < seconds)
            analysis.beats.push_back (t);

    if (analysis.beats.size() < 4)
    {
        analysis.beats.clear();
        return;
    }

    analysis.bpm = medianTempo (analysis.beats);

    const BarEvidence evidence { novelty.getBassNovelty(), framesPerSecond,      secondsOfShortFrame (0.0),
                                 pitchClasses.getFrames(), sampleRate / longHop, 0.5 * longSize / sampleRate };

    if (const auto bars = findBars (analysis.beats, evidence))
    {
        analysis.meter = bars->meter;

        for (auto i = (size_t) bars->firstDownbeat; i < analysis.beats.size(); i += (size_t) bars->meter)
            analysis.downbeats.push_back (analysis.beats[i]);
    }
}

MusicAnalysis MusicAnalyser::finish()
{
    // Silence after the end, so that the last samples reach the middle of a frame of each kind.
    const std::vector<float> tail ((size_t) longSize, 0.0f);
    const float* channels[] = { tail.data() };
    const auto recorded = samplesPushed;
    push (channels, 1, (int) tail.size());
    samplesPushed = recorded;

    MusicAnalysis analysis;
    analysis.tuningCents = tuning.cents();

    if (const auto key = estimateKey (pitchClasses.overall (analysis.tuningCents.value_or (0.0))); key.key)
    {
        analysis.key = key.key;
        analysis.keyConfidence = key.confidence;
    }

    findGrid (analysis);
    return analysis;
}

std::optional<MusicAnalysis> MusicAnalyser::analyse (const float* const* channels, int numChannels,
                                                     std::int64_t numSamples, double sampleRate,
                                                     const AnalysisProgress& progress)
{
    // The last report is kept for the beat tracking, which takes about a tenth of the time.
    constexpr double framesShare = 0.9;
    MusicAnalyser analyser (sampleRate);
    std::vector<const float*> block ((size_t) numChannels);

    for (std::int64_t done = 0; done < numSamples;)
    {
        if (progress && ! progress (framesShare * (double) done / (double) numSamples))
            return {};

        const auto count = std::min (samplesPerPush, numSamples - done);

        for (int c = 0; c < numChannels; ++c)
            block[(size_t) c] = channels[c] + done;

        analyser.push (block.data(), numChannels, (int) count);
        done += count;
    }

    if (progress && ! progress (framesShare))
        return {};

    auto analysis = analyser.finish();

    if (progress && ! progress (1.0))
        return {};

    return analysis;
}
