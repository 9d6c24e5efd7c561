#pragma once

#include "BackgroundJob.h"
#include "ChildDecodedStream.h"
#include "DecodedStream.h"
#include "ProgressMonitor.h"
#include "WaveToVelmar.h"

#include <atomic>
#include <functional>
#include <optional>

// Loads one audio file on a thread of its own: opens it with the program's formats, decodes and
// resamples it to the output rate, and builds the two engines that will play it. The window, the
// sound and the other controls carry on meanwhile; the load can be cancelled at any chunk.
//
// Threads: constructed, started, cancelled and destroyed on one thread (the message thread in the
// app). The loading thread alone touches the outcome until isFinished() turns true; it then calls
// onFinished (on the loading thread) and never touches anything again.
class WaveLoader final
{
public:
    // outputRate: the rate to load at; without one, the file's own rate when the engine runs at
    // it, otherwise fallbackRate.
    WaveLoader (juce::AudioFormatManager& formats, juce::File file, std::optional<double> outputRate,
                DecoderOptions decoder, std::function<void()> onFinished);

    // Destroying the loader cancels a load still running and waits for its thread.

    void start() { job.start(); }
    void cancel() noexcept { job.cancel(); }

    const juce::File& getFile() const noexcept { return file; }
    double getProgress() const noexcept { return job.getProgress(); }
    bool isFinished() const noexcept { return job.isFinished(); }

    // Valid once isFinished(): whether the file loaded (or why not, or cancelledReason), and what
    // it loaded into.
    const juce::Result& getResult() const noexcept { return job.getResult(); }
    PreparedWave& getPreparedWave() noexcept { return prepared; }

    // The load itself, on the calling thread: what the loading thread runs and what tools without
    // a message loop call directly.
    static juce::Result load (juce::AudioFormatManager& formats, const juce::File& file,
                              std::optional<double> outputRate, const DecoderOptions& decoder, PreparedWave& prepared,
                              const ProgressMonitor& monitor = {});

    // The decoded stream of a file: from the decoder process where it can be started, else in
    // this process. It starts at `firstFrame` where the format can jump there (firstFrame then
    // says where it is). Null with a reason fit to show the user when the file cannot be decoded.
    static std::unique_ptr<DecodedStream> openStream (juce::AudioFormatManager& formats, const juce::File& file,
                                                      const DecoderOptions& decoder, std::function<bool()> shouldStop,
                                                      juce::String& failure, juce::int64 firstFrame = 0);

    // Decodes an open stream and builds the engines for it: the part of load that follows opening.
    static juce::Result prepare (DecodedStream& stream, std::optional<double> outputRate, PreparedWave& prepared,
                                 const ProgressMonitor& monitor = {});

    // The rate a file of this rate is loaded at when no output rate is given.
    static double rateForFile (double fileRate);

    static constexpr double fallbackRate = 48000.0;

private:
    juce::AudioFormatManager& formats;
    const juce::File file;
    const std::optional<double> outputRate;
    const DecoderOptions decoder;
    PreparedWave prepared;
    BackgroundJob job; // last: its thread stops before what it loads into goes

    JUCE_DECLARE_NON_COPYABLE (WaveLoader)
};
