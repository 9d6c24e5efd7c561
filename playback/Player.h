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
//  - The message thread calls everything except getNextAudioBlock and requestFromAnyThread, and
//    gets every listener call. What the audio thread changes (a range that played out, a fade
//    that took hold) the message thread finds by polling the adapter's counter of transport
//    changes on a timer; the audio thread posts nothing.
//  - Any thread (a MIDI input's) may call requestFromAnyThread and the parameter setters: they
//    write single words that the next block takes up.
//  - The audio thread calls getNextAudioBlock, which holds callbackLock for the block. The
//    message thread takes that lock only for constant-time hand-overs (a new wave, a seek or range
//    edit, the adapter to a render and back, the end of a stream), never around long work.
//  - A loading thread decodes a file, a render thread renders, a writer thread writes the stream;
//    each reports back to the message thread.
class Player final : private juce::AsyncUpdater, private juce::Timer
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
    // Takes a wave prepared elsewhere (the part of a file that velmar-render needs), as loadNow
    // takes a loaded one.
    void loadPrepared (PreparedWave& prepared, const juce::File& file);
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
    double getWaveSampleRate() const noexcept { return adapter.getSampleRate(); }
    const juce::AudioBuffer<float>& getWave() const noexcept { return adapter.getWave(); }
    juce::int64 getLength() const noexcept { return adapter.getLength(); }

    // The rate files load at: the device's once one runs; set here by tools that have none.
    // Without one, a file loads at its own rate when the engine runs at it, else at 48 kHz.
    void setOutputSampleRate (double sampleRate);
    std::optional<double> getOutputSampleRate() const noexcept { return outputSampleRate; }

    // Transport. play starts the range from its boundary when stopped, fading in; stop is at
    // once. Nothing moves while a render runs. While a device plays, stop, pause, a seek and a
    // jump to another range let the sound fade out over a few milliseconds on the audio thread
    // before they take hold; the player reports them as done at once.
    void play();
    void stop();
    TransportState getState() const noexcept;
    bool isRunning() const noexcept { return getState() != WaveToVelmar::stopped; }
    void setPaused (bool shouldPause);
    bool isPaused() const noexcept { return adapter.isPaused() || pendingHalt.load() == Halt::pause; }

    // What a thread other than the message thread (a MIDI input's) may ask of the transport. The
    // next block takes it up, with the same fades as the message thread's play, pause and stop;
    // the message thread hears of it as of any change of the transport.
    enum class Request : int
    {
        none,
        play,   // start when stopped, resume when paused
        pause,  // pause when sounding
        toggle, // play when stopped or paused, else stop
        stop
    };

    // Lock-free and allocation-free. A request not yet taken up is replaced by the next one.
    void requestFromAnyThread (Request request) noexcept { anyThreadRequest.store (request); }
    void setFreeze (bool shouldFreeze);
    bool isFrozen() const noexcept { return adapter.isFrozen(); }
    void setLooping (bool shouldLoop);
    bool isLooping() const noexcept { return adapter.isLooping(); }

    // The play range and the position, in samples of the wave. While stopped the first sets the
    // range start; while running it seeks both engines.
    void setStartOrSeek (juce::int64 sample);
    void setRangeEnd (juce::int64 sample);
    // Moves the range start in any state without seeking (a nudge of its edge).
    void setRangeStart (juce::int64 sample);
    juce::int64 getRangeStart() const noexcept { return adapter.getRangeStart(); }
    juce::int64 getRangeEnd() const noexcept { return adapter.getRangeEnd(); }
    juce::int64 getPlayPosition() const noexcept { return adapter.getReportedPosition(); }
    // Where engine A reads the wave next: the play position before the engines' latency.
    juce::int64 getReadPosition() const noexcept { return adapter.getReadPosition (0); }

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
    float getPitch (int configuration) const noexcept;
    float getFormant (int configuration) const noexcept;
    // Cents on top of a configuration's pitch: what "tune to A440" sets.
    void setFineTune (int configuration, float cents) { adapter.setFineTune (configuration, cents); }
    float getFineTune (int configuration) const noexcept { return adapter.getFineTune (configuration); }
    // Speed moves both pitches as on a tape (WaveToVelmar::setVarispeed).
    void setVarispeed (bool on) { adapter.setVarispeed (on); }
    bool isVarispeed() const noexcept { return adapter.isVarispeed(); }
    float getVarispeedSemitones() const noexcept { return adapter.varispeedSemitones(); }
    // What the configuration keeps of the stereo image, and its band focus.
    void setPart (int configuration, const PartSettings& settings);
    PartSettings getPart (int configuration) const noexcept { return adapter.getPart (configuration); }
    // Why the file in memory has no stereo image for a part to act on, or empty when it has one
    // (or no file is loaded). Worked out once per load.
    const juce::String& getMissingImageReason() const noexcept { return missingImageReason; }
    float getSpeedControl() const noexcept { return adapter.getSpeedControl(); }
    float getMix() const noexcept { return adapter.getMix(); }
    // Whether configuration B will be heard: the mix gives it weight and its pitch differs from A's.
    bool isConfigurationBHeard() const noexcept { return adapter.mixWeight() != 0.0f; }

    // The live stream: every block heard from now on, while playing, into a WAV file at the
    // device rate. It closes by itself when playback stops. Neither the stream nor a render
    // writes onto the file being played: that would destroy the user's original.
    juce::Result startStream (const juce::File& file);
    void stopStream();
    bool isStreaming() const noexcept { return recorder.isOpen(); }

    // Fails, with a reason fit to show the user, when `file` is the file being played (also
    // under another name): writing to it would destroy the user's original.
    juce::Result checkNotCurrentFile (const juce::File& file) const;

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

private:
    void handleAsyncUpdate() override;
    void timerCallback() override { reportTransport(); }
    static constexpr int transportPollMs = 10;

    // Tells the listeners of a change of the transport that they have not heard of yet.
    void reportTransport();
    // Under callbackLock: the sound starting from silence fades in.
    void fadeInUnlessTraining() noexcept;
    // Audio thread, under callbackLock: carries out a request from another thread.
    void takeRequest() noexcept;

    bool isCurrentFile (const juce::File& file) const;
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
        seek,
        jump // to pendingJump, starting again from its boundary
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
    std::atomic<juce::int64> pendingJumpStart { 0 }, pendingJumpEnd { 0 };
    std::atomic<Request> anyThreadRequest { Request::none };
    juce::uint32 reportedChanges = 0; // the adapter's count of changes last reported
    bool reportedPaused = false;
    OutputRamp ramp; // audio thread

    std::optional<double> outputSampleRate;
    std::atomic<double> newDeviceRate { 0.0 }; // a device rate not yet applied, 0 when none
    juce::File currentFile;
    juce::String missingImageReason;
    bool toldDecoderUnfiltered = false;

    juce::ListenerList<Listener> listeners;

    PassInterlude passes;
    TrainerWatch trainerWatch { passes, [this] (const PassInterlude::Progress& progress)
                                { listeners.call ([&] (Listener& l) { l.trainerProgressed (progress); }); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Player)
};
