#pragma once

#include "OutputRamp.h"
#include "PassInterlude.h"
#include "ProgressMonitor.h"
#include "RenderFile.h"
#include "RenderJob.h"
#include "StreamRecorder.h"
#include "TrainerWatch.h"
#include "WaveLoader.h"
#include "WaveToVelmar.h"

#include <optional>

// The program without its window: the loaded file and the two-configuration adapter that plays
// it, loading in the background, the transport, the play range, the parameters, the live stream
// and the offline render. The main window owns one and forwards the audio device's callbacks to
// it; velmar-render and the benchmarks use it without a window. It makes no GUI call: what the
// window must show reaches it through Listener.
//
// Threads:
//  - The message thread calls everything except getNextAudioBlock and gets every listener call.
//  - The audio thread calls getNextAudioBlock, which holds callbackLock for the block. The
//    message thread takes that lock only for constant-time hand-overs (a new wave, a seek or range
//    edit, the adapter to a render and back, the end of a stream), never around long work.
//  - A loading thread decodes a file, a render thread renders, a writer thread writes the stream;
//    each reports back to the message thread.
class Player final : private juce::ChangeListener, private juce::AsyncUpdater
{
public:
    using TransportState = WaveToVelmar::TransportState;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The transport state or pause changed (or a stream ended with it): read the player now.
        virtual void transportChanged() {}

        // A load began (also one started by a change of device rate).
        virtual void loadStarted (const juce::File& /*file*/) {}

        // A load ended: ok, failed with a reason fit to show the user, or cancelled (the result
        // then fails with cancelledReason). A failed or cancelled load left the previous wave.
        virtual void loadFinished (const juce::File& /*file*/, const juce::Result& /*result*/) {}
        // A load that succeeded has something the user should know, in one line: said just
        // before loadFinished (on the calling thread for loadNow).
        virtual void loadNoticed (const juce::File& /*file*/, const juce::String& /*line*/) {}

        // A render ended: its file is in place, or the reason it is not (cancelledReason when the
        // user cancelled); no partial file is ever left.
        virtual void renderFinished (const juce::File& /*file*/, const juce::Result& /*result*/) {}

        // A live stream was closed; lostSamples counts samples per channel that a disk slower
        // than the audio could not take; `written` says why the file ends early when a write
        // failed (the disk is full): the stream stopped itself then, keeping a valid file.
        virtual void streamClosed (const juce::File& /*file*/, juce::int64 /*lostSamples*/,
                                   const juce::Result& /*written*/)
        {
        }

        // The speed trainer began a pass (at the loop's wrap), a count-in or a gap. Reported
        // within a few milliseconds of the audio.
        virtual void trainerProgressed (const PassInterlude::Progress& /*progress*/) {}
    };

    Player();
    ~Player() override;

    static constexpr const char* unfilteredDecoderNotice =
        "This system refused Velmar's decoder its system call filter: files are decoded with its other limits alone";
    static constexpr const char* samplesHeldNotice =
        "The file holds samples far beyond full scale (damaged data); they are held at +36 dBFS";

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // Loading. load stops playback, cancels a load still running and decodes the file on the
    // loading thread; loadFinished follows. loadNow does the same on the calling thread, for
    // tools without a message loop (its monitor may cancel it).
    void load (const juce::File& file);
    juce::Result loadNow (const juce::File& file, const ProgressMonitor& monitor = {});
    void cancelLoad();
    bool isLoading() const noexcept { return loader != nullptr; }
    double getLoadProgress() const noexcept { return loader != nullptr ? loader->getProgress() : 0.0; }
    juce::File getLoadingFile() const { return loader != nullptr ? loader->getFile() : juce::File(); }

    // The decoder program that later loads run (DecoderOptions::standard() until set). Where the
    // system refuses it its system call filter, the first load says so.
    void setDecoder (DecoderOptions options) { decoder = std::move (options); }

    // The formats files are read with.
    const juce::AudioFormatManager& getFormats() const noexcept { return formatManager; }

    // The wave in memory, at the output rate, and the file it came from.
    bool hasWave() const noexcept { return adapter.getLength() > 0; }
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    double getWaveSampleRate() const noexcept { return adapter.sampleRate; }
    const juce::AudioBuffer<float>& getWave() const noexcept { return adapter.getWave(); }
    juce::int64 getLength() const noexcept { return adapter.getLength(); }

    // The rate files load at: the device's once one runs; set here by tools that have none.
    // Without one, a file loads at its own rate when the engine runs at it, else at 48 kHz.
    void setOutputSampleRate (double sampleRate);
    std::optional<double> getOutputSampleRate() const noexcept { return outputSampleRate; }

    // Transport. play starts the range from its boundary when stopped; finish lets the engines'
    // tails play out, then stops; stop is at once. Nothing moves while a render runs. While a
    // device plays, stop, pause and a seek let the sound fade out over a few milliseconds on the
    // audio thread before they take hold; the player reports them as done at once.
    void play();
    void finish();
    void stop();
    TransportState getState() const noexcept;
    bool isRunning() const noexcept { return getState() != WaveToVelmar::stopped; }
    void setPaused (bool shouldPause);
    bool isPaused() const noexcept { return adapter.paused.load() || pendingHalt.load() == Halt::pause; }
    void setFreeze (bool shouldFreeze);
    void setLooping (bool shouldLoop);

    // The play range and the position, in samples of the wave. While stopped the first sets the
    // range start; while running it seeks both engines.
    void setStartOrSeek (juce::int64 sample);
    void setRangeEnd (juce::int64 sample);
    juce::int64 getRangeStart() const noexcept { return adapter.rangeStart.load(); }
    juce::int64 getRangeEnd() const noexcept { return adapter.rangeEnd.load(); }
    juce::int64 getPlayPosition() const noexcept { return adapter.reportedPosition.load(); }

    // Moves the whole play range in any state; a running transport starts again from the new
    // range's boundary (a jump to a named loop).
    void setPlayRange (juce::int64 start, juce::int64 end);

    // The speed trainer (PassInterlude) for the wave in memory: it takes over the next run of
    // playback, or restarts the one running, and stays until stopTrainer. Its gap and clicks are
    // counted at the wave's rate, so whoever loads another file stops it first.
    juce::Result startTrainer (const TrainerSettings& settings);
    void stopTrainer();
    PassInterlude::Progress getTrainerProgress() const noexcept { return passes.getProgress(); }

    // Sound parameters; configuration 0 is "A", 1 is "B". They apply from the next block.
    void setPitch (int configuration, float semitones);
    void setFormant (int configuration, float semitones);
    void setSpeedControl (float control);
    void setMix (float amount);

    // The live stream: every block heard from now on, while playing, into a WAV file at the
    // device rate. It closes by itself when playback stops. Neither the stream nor a render
    // writes onto the file being played: that would destroy the user's original.
    juce::Result startStream (const juce::File& file);
    void stopStream();
    bool isStreaming() const noexcept { return recorder.isOpen(); }

    // The offline render of the play range. startRender stops playback and renders on the render
    // thread; renderFinished follows. renderNow renders on the calling thread, for tools.
    juce::Result startRender (const juce::File& file, const OutputSettings& settings = {});
    juce::Result renderNow (const juce::File& file, const OutputSettings& settings, const ProgressMonitor& monitor = {});
    void cancelRender();
    bool isRendering() const noexcept { return renderJob != nullptr; }
    double getRenderProgress() const noexcept { return renderJob != nullptr ? renderJob->getProgress() : 0.0; }

    // The audio device's callbacks. getNextAudioBlock is real-time: it returns true when the
    // adapter played the block (so the play position moved).
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate);
    void releaseResources();
    bool getNextAudioBlock (const juce::AudioSourceChannelInfo& block);

    const WaveToVelmar& getAdapter() const noexcept { return adapter; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;

    bool isCurrentFile (const juce::File& file) const;
    juce::Result refuseCurrentFile (const juce::File& file) const;
    void startLoading (const juce::File& file);
    void finishLoading();
    void install (PreparedWave& prepared, const juce::File& file);
    // Stops the transport and opens a render's output; null with the reason when the output is
    // busy, no file is loaded, the target is the loaded file or cannot be written.
    std::unique_ptr<RenderFile> createRenderFile (const juce::File& file, const OutputSettings& settings,
                                                  juce::Result& result);
    void finishRendering();
    void handOverAdapter (bool toRender);
    void applyNewOutputRate();

    // What the audio thread is asked to do once it has faded the sound out.
    enum class Halt
    {
        none,
        pause,
        stop,
        seek
    };

    bool isSounding() const noexcept;
    bool isDeviceCallingBack() const noexcept;
    void requestHalt (Halt halt);
    void applyHalt (Halt halt); // under callbackLock

    juce::AudioFormatManager formatManager;
    WaveToVelmar adapter;
    StreamRecorder recorder { [this] { triggerAsyncUpdate(); } };
    juce::File streamFile;
    DecoderOptions decoder = DecoderOptions::standard();
    std::unique_ptr<WaveLoader> loader;
    std::unique_ptr<RenderJob> renderJob;

    // Held by the audio thread for each block; by the message thread only for hand-overs.
    juce::CriticalSection callbackLock;
    // Set, under callbackLock, while a render owns the adapter: the device then plays silence.
    bool adapterRendering = false;

    // Between prepareToPlay and releaseResources a device may call back, so halts can wait for it.
    bool deviceRunning = false;
    std::atomic<juce::uint32> lastCallbackMs { 0 }; // when the device last called, audio thread
    std::atomic<Halt> pendingHalt { Halt::none };
    std::atomic<juce::int64> pendingSeek { 0 };
    OutputRamp ramp; // audio thread

    std::optional<double> outputSampleRate;
    std::atomic<double> newDeviceRate { 0.0 }; // a device rate not yet applied, 0 when none
    juce::File currentFile;
    bool toldDecoderUnfiltered = false;

    juce::ListenerList<Listener> listeners;

    PassInterlude passes;
    TrainerWatch trainerWatch { passes, [this] (const PassInterlude::Progress& progress)
                                { listeners.call ([&] (Listener& l) { l.trainerProgressed (progress); }); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Player)
};
