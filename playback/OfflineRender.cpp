#include "OfflineRender.h"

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

    const auto numChannels = adapter.getWave().getNumChannels();

    while (adapter.getState() != WaveToVelmar::stopped)
    {
        if (monitor.stopRequested())
        {
            // The adapter must not go on from the middle of the range once it is handed back.
            adapter.setTransportState (WaveToVelmar::stopped);
            return juce::Result::fail (cancelledReason);
        }

        const auto count = adapter.renderOfflineBlock();

        if (! writer.writeFromFloatArrays (adapter.getBlockA().getArrayOfReadPointers(), numChannels, count))
        {
            adapter.setTransportState (WaveToVelmar::stopped);
            return juce::Result::fail ("writing failed (is the disk full?)");
        }

        monitor.report (fractionOfRangeRead (adapter));
    }

    // A stop asked for during the last block stops the render too: it may say that the block
    // was not what it should have been (a streamed wave whose decoding failed).
    if (monitor.stopRequested())
        return juce::Result::fail (cancelledReason);

    monitor.report (1.0);
    return juce::Result::ok();
}
