#include "PassInterlude.h"

#include "SpeedScale.h"

#include <cmath>

namespace
{
// The click: a decaying 1.76 kHz tone that starts at its peak, so it is heard at its first sample
// and leaves no doubt about where the beat is.
constexpr double clickFrequency = 1760.0;
constexpr double clickSeconds = 0.03;
constexpr double clickDecaySeconds = 0.006;
constexpr float clickLevel = 0.6f;
} // namespace

std::vector<float> PassInterlude::makeClick (double sampleRate)
{
    std::vector<float> samples ((size_t) std::lround (clickSeconds * sampleRate));

    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto t = (double) i / sampleRate;
        samples[i] = clickLevel
                     * (float) (std::cos (juce::MathConstants<double>::twoPi * clickFrequency * t)
                                * std::exp (-t / clickDecaySeconds));
    }

    return samples;
}

void PassInterlude::install (const TrainerSettings& newSettings, double sampleRate, std::vector<float>& newClick) noexcept
{
    settings = newSettings;
    pausesBetweenPasses = settings.pausesBetweenPasses();
    gapSamples = (juce::int64) std::llround (settings.gapSeconds * sampleRate);
    rate = sampleRate;
    std::swap (click, newClick);

    installed = true;
    publishedInstalled = true;
    pass = 0;
    setPhase (Phase::waiting);
}

void PassInterlude::remove (WaveToVelmar& adapter) noexcept
{
    if (! installed)
        return;

    adapter.setLooping (loopWanted.load());
    // The user's own speed sounds again.
    adapter.clearTrainerSpeed();

    // The adapter is finishing a pass it was told to play once; rather than let playback end,
    // the loop goes on from its start.
    if (phase == Phase::tail && adapter.getState() == WaveToVelmar::finishing && loopWanted.load())
        adapter.setTransportState (WaveToVelmar::playing);

    installed = false;
    publishedInstalled = false;
    setPhase (Phase::waiting);
}

void PassInterlude::beginRun() noexcept
{
    request.store (Request::begin);
}

void PassInterlude::endRun() noexcept
{
    request.store (Request::end);
}

PassInterlude::Progress PassInterlude::getProgress() const noexcept
{
    Progress progress;
    progress.installed = publishedInstalled.load();
    progress.phase = publishedPhase.load();
    progress.pass = publishedPass.load() + 1;
    progress.speedPercent = settings.percentForPass (progress.pass - 1);
    progress.atTarget = progress.speedPercent == settings.targetPercent;
    return progress;
}

void PassInterlude::setPhase (Phase newPhase) noexcept
{
    phase = newPhase;
    publishedPass = pass;
    publishedPhase = newPhase;
}

void PassInterlude::renderAdapter (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block, int offset,
                                   int count) noexcept
{
    if (count > 0)
        adapter.renderNextBlock (juce::AudioSourceChannelInfo (block.buffer, block.startSample + offset, count));
}

void PassInterlude::renderBlock (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block) noexcept
{
    // Real-time: no allocation, no lock, no file.
    if (installed)
        takeRequest (adapter);

    if (! installed || phase == Phase::waiting)
    {
        adapter.renderNextBlock (block);
        return;
    }

    for (int done = 0; done < block.numSamples;)
    {
        switch (phase)
        {
            case Phase::countingIn:
            case Phase::between: done += renderInterlude (block, done); break;

            case Phase::tail: done += renderTail (adapter, block, done); break;

            case Phase::playing:
                // A pass played once must end at the range end rather than wrap.
                if (pausesBetweenPasses)
                    adapter.setLooping (false);

                renderAdapter (adapter, block, done, block.numSamples - done);
                addBeatClicks (adapter, block, done, block.numSamples - done);
                done = block.numSamples;
                afterPassBlock (adapter);
                break;

            case Phase::waiting:
                renderAdapter (adapter, block, done, block.numSamples - done);
                done = block.numSamples;
                break;
        }
    }
}

void PassInterlude::takeRequest (WaveToVelmar& adapter) noexcept
{
    switch (request.exchange (Request::none))
    {
        case Request::begin: startPass (adapter, 0, settings.countInClicks > 0); break;

        case Request::end:
            // Playback ends as the user asked: the adapter loops (or not) as they set it.
            adapter.setLooping (loopWanted.load());
            setPhase (Phase::waiting);
            break;

        case Request::none: break;
    }
}

void PassInterlude::startPass (WaveToVelmar& adapter, int passIndex, bool withInterlude) noexcept
{
    pass = passIndex;
    adapter.setTrainerSpeed (controlForPlaybackPercent (settings.percentForPass (pass)));

    // From the range boundary with the engines reset: the pass starts from its first sample, and
    // every frame the engines take carries the pass's speed.
    adapter.setTransportState (WaveToVelmar::playing);
    wrapsSeen = adapter.getLoopWraps();

    const auto firstPass = pass == 0;
    const auto clicks = firstPass || settings.countInBeforeEachRepeat ? settings.countInClicks : 0;
    beatSamples = (juce::int64) std::llround (60.0 / settings.clickBpmForPass (pass) * rate);
    interludeClicksFrom = firstPass ? 0 : gapSamples;
    interludeLength = interludeClicksFrom + clicks * beatSamples;
    interludePosition = 0;
    playedSinceStart = 0;
    heardPass = pass;
    heardPassStart = 0.0;

    if (withInterlude && interludeLength > 0)
        setPhase (firstPass ? Phase::countingIn : Phase::between);
    else
        setPhase (Phase::playing);
}

int PassInterlude::renderInterlude (const juce::AudioSourceChannelInfo& block, int offset) noexcept
{
    const auto count = (int) juce::jmin ((juce::int64) (block.numSamples - offset), interludeLength - interludePosition);
    const auto first = block.startSample + offset;

    for (int channel = 0; channel < block.buffer->getNumChannels(); ++channel)
        block.buffer->clear (channel, first, count);

    // Each click that overlaps [interludePosition, interludePosition + count) is copied in.
    const auto clickLength = juce::jmin ((juce::int64) click.size(), beatSamples);

    for (auto clickStart = interludeClicksFrom; clickStart < interludeLength; clickStart += beatSamples)
        addClick (block, first, interludePosition, interludePosition + count, clickStart, clickLength);

    interludePosition += count;

    if (interludePosition >= interludeLength)
        setPhase (Phase::playing);

    return count;
}

int PassInterlude::renderTail (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block, int offset) noexcept
{
    const auto room = block.numSamples - offset;

    // Without the loop the pass was the last: the adapter drains and stops by itself.
    if (! loopWanted.load())
    {
        adapter.setLooping (false);
        setPhase (Phase::waiting);
        renderAdapter (adapter, block, offset, room);
        return room;
    }

    // Both engines were flushed when the range ended, so what they still hold is the whole
    // tail. Taking only what both have keeps the adapter from seeing an empty engine, which
    // would stop the transport.
    const auto remaining = juce::jmin (adapter.getEngine (0)->getOutputAvailable(),
                                       adapter.getEngine (1)->getOutputAvailable());

    if (remaining >= room)
    {
        renderAdapter (adapter, block, offset, room);
        return room;
    }

    renderAdapter (adapter, block, offset, remaining);
    startPass (adapter, pass + 1, true);
    return remaining;
}

void PassInterlude::afterPassBlock (WaveToVelmar& adapter) noexcept
{
    if (pausesBetweenPasses && adapter.getState() == WaveToVelmar::finishing)
    {
        setPhase (Phase::tail);
        return;
    }

    // The read wrapped round the range during this block: the next pass has begun, and its
    // speed applies from the next block.
    if (const auto wraps = adapter.getLoopWraps(); wraps != wrapsSeen)
    {
        pass += (int) (wraps - wrapsSeen);
        wrapsSeen = wraps;
        adapter.setTrainerSpeed (controlForPlaybackPercent (settings.percentForPass (pass)));
        setPhase (Phase::playing);
    }
}

void PassInterlude::addBeatClicks (WaveToVelmar& adapter, const juce::AudioSourceChannelInfo& block, int offset,
                                   int count) noexcept
{
    const auto from = playedSinceStart;
    const auto to = from + count;
    playedSinceStart = to;

    if (! settings.clickTrack || settings.songBpm <= 0.0 || click.empty())
        return;

    const auto rangeSamples = (double) (adapter.getRangeEnd() - adapter.getRangeStart());

    // The passes as heard: every frame the engines take carries its pass's speed, so pass k is
    // heard for the range's length x 100 / its speed, and a loop that wraps without a pause
    // joins the next pass on exactly there, whenever the read wrapped.
    for (;;)
    {
        // A beat b seconds into the range is heard b x 100 / speed seconds into the pass.
        const auto stretch = 100.0 / settings.percentForPass (heardPass);
        const auto passEnd = heardPassStart + rangeSamples * stretch;
        const auto spacing = 60.0 / settings.songBpm * stretch * rate;
        const auto first = heardPassStart + settings.firstBeatSeconds * stretch * rate;
        const auto clickLength = juce::jmin ((juce::int64) click.size(), (juce::int64) spacing);

        for (auto k = juce::jmax (0.0, std::ceil (((double) (from - clickLength) - first) / spacing));; ++k)
        {
            const auto clickStart = (juce::int64) std::llround (first + k * spacing);

            if (clickStart >= to || (double) clickStart >= passEnd)
                break;

            addClick (block, block.startSample + offset, from, to, clickStart, clickLength);
        }

        // With a pause between passes each starts anew (startPass); without, the next follows on.
        if (pausesBetweenPasses || passEnd >= (double) to)
            return;

        ++heardPass;
        heardPassStart = passEnd;
    }
}

void PassInterlude::addClick (const juce::AudioSourceChannelInfo& block, int firstSample, juce::int64 windowStart,
                              juce::int64 windowEnd, juce::int64 clickStart, juce::int64 clickLength) const noexcept
{
    const auto to = juce::jmin (clickStart + clickLength, windowEnd);

    for (auto t = juce::jmax (clickStart, windowStart); t < to; ++t)
        for (int channel = 0; channel < block.buffer->getNumChannels(); ++channel)
            block.buffer->addSample (channel, firstSample + (int) (t - windowStart), click[(size_t) (t - clickStart)]);
}
