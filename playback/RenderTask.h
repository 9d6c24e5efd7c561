#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "StreamOutput.h"
#include "WaveToVelmar.h"

// The offline render: runs the play range once through the adapter, as fast as the engines
// allow, and appends every block to the output file, behind a modal "Saving audio..." window
// with a progress bar. The window has no cancel button: a render always runs to its end.
//
// Threads: run() is the only user of the adapter while it runs; the caller keeps the audio
// thread out by holding the audio callback lock around runThread(). The output file must stay
// open until runThread() has returned, because run() writes to it up to its last block.
class MyTask final : public juce::ThreadWithProgressWindow
{
public:
    MyTask();
    ~MyTask() override;

    // Sets what the next run renders and where it writes; output may be null (render only).
    void prepare (WaveToVelmar& adapterToRender, StreamOutput* output);

    void run() override;

    // Progress is first shown after this block and then every progressInterval blocks: enough
    // for a moving bar without computing it on every block.
    static constexpr int firstProgressBlock = 2;
    static constexpr int progressInterval = 33;

private:
    static bool isProgressBlock (int blockNumber) noexcept;

    WaveToVelmar* adapter = nullptr;
    StreamOutput* writer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTask)
};
