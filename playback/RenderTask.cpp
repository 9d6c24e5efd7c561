#include "RenderTask.h"

MyTask::MyTask() : ThreadWithProgressWindow ("Saving audio...", true, false, 10000) {}

MyTask::~MyTask() = default;

void MyTask::prepare (WaveToVelmar& adapterToRender, StreamOutput* output)
{
    adapter = &adapterToRender;
    writer = output;
}

bool MyTask::isProgressBlock (int blockNumber) noexcept
{
    return blockNumber >= firstProgressBlock && (blockNumber - firstProgressBlock) % progressInterval == 0;
}

void MyTask::run()
{
    if (adapter == nullptr)
        return;

    // Starting resets both engines and puts both positions at the range boundary that the
    // current direction starts from; an empty range leaves the adapter stopped.
    adapter->setTransportState (WaveToVelmar::playing);

    if (adapter->state.load() == WaveToVelmar::stopped)
        return;

    const auto length = (double) juce::jmax ((juce::int64) 1, adapter->getLength());

    for (int blockNumber = 1; ! threadShouldExit(); ++blockNumber)
    {
        const auto produced = adapter->renderOfflineBlock();

        if (writer != nullptr)
            writer->writeRenderedBlock (adapter->getBlockA(), produced);

        if (isProgressBlock (blockNumber))
            setProgress ((double) (adapter->reportedPosition.load() + WaveToVelmar::offlineBlockSize) / length);

        if (adapter->state.load() == WaveToVelmar::stopped)
            return;
    }

    // Asked to stop before the range ended: the adapter must not go on playing from the middle
    // of the range once the audio thread gets it back.
    adapter->setTransportState (WaveToVelmar::stopped);
}
