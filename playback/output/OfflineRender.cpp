#include "OfflineRender.h"

#include "BatchedWriter.h"

namespace
{
double fractionOfRangeRead (const WaveToVelmar& adapter)
{
    const auto start = (double) adapter.getRangeStart(), end = (double) adapter.getRangeEnd();
    const auto position = (double) adapter.getReportedPosition();
    const auto done = adapter.isReverse() ? end - position : position - start;
    return juce::jlimit (0.0, 1.0, done / juce::jmax (1.0, end - start));
}
} // namespace

juce::Result renderRange (WaveToVelmar& adapter, juce::AudioFormatWriter& writer, const ProgressMonitor& monitor)
{
    // Starting resets both engines and puts both positions at the range boundary that the current
    // direction starts from; an empty range leaves the adapter stopped and renders nothing.
    adapter.setTransportState (WaveToVelmar::playing);

    BatchedWriter batched (writer, adapter.getWave().getNumChannels());
    const auto writingFailed = [&adapter]
    {
        adapter.setTransportState (WaveToVelmar::stopped);
        return juce::Result::fail ("writing failed (is the disk full?)");
    };

    while (adapter.getState() != WaveToVelmar::stopped)
    {
        if (monitor.stopRequested())
        {
            // The adapter must not go on from the middle of the range once it is handed back.
            adapter.setTransportState (WaveToVelmar::stopped);
            return juce::Result::fail (cancelledReason);
        }

        const auto count = adapter.renderOfflineBlock();

        if (! batched.append (adapter.getBlockA().getArrayOfReadPointers(), count))
            return writingFailed();

        monitor.report (fractionOfRangeRead (adapter));
    }

    if (! batched.flush())
        return writingFailed();

    // A stop asked for during the last block stops the render too: it may say that the block
    // was not what it should have been (a streamed wave whose decoding failed).
    if (monitor.stopRequested())
        return juce::Result::fail (cancelledReason);

    monitor.report (1.0);
    return juce::Result::ok();
}
