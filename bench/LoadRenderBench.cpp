// Cost of loading long files and of rendering them, and what long work costs the sound:
//  - a generated 10-minute stereo 44.1 kHz WAV loaded by the player and resampled to 48 kHz
//    (beside sox converting the same file), then rendered by velmar-render at speed 80 %,
//    pitch +3, formant -3;
//  - a generated 60-minute stereo 48 kHz WAV: the peak resident memory of velmar-render loading
//    it (against one float copy of the wave) and its load time beside sox, both resampling it to
//    44.1 kHz;
//  - the worst duration of the player's audio callback, paced like a 512-frame device at 48 kHz,
//    while that file loads in the background and while a two-minute range of it renders.
// A benchmark, not a test: it prints its figures and never fails on them.

#include "Player.h"
#include "helpers/ChildProgram.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{
constexpr int runs = 3;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Ten seconds of generated material repeated to the full length: the decoder and the
// interpolator do the same work whatever the material.
juce::File writeLongFile (const juce::File& file, double rate, int minutes)
{
    const int pieceFrames = (int) (10.0 * rate);
    const auto piece = TestWaves::toBuffer (TestSignals::musicLike (rate, pieceFrames, 2), 2);

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream == nullptr ? nullptr : juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 16, {}, 0));

    if (writer == nullptr)
        return {};

    stream.release();

    for (int i = 0; i < minutes * 6; ++i)
        writer->writeFromAudioSampleBuffer (piece, 0, pieceFrames);

    return file;
}

// Best wall time of `numRuns` calls, in seconds; a negative result when a call failed.
double bestTime (const std::function<bool()>& call, int numRuns = runs)
{
    double best = 1.0e30;

    for (int run = 0; run < numRuns; ++run)
    {
        const auto start = Clock::now();

        if (! call())
            return -1.0;

        best = std::min (best, secondsSince (start));
    }

    return best;
}

struct ProcessRun
{
    bool ok = false;
    double seconds = 0.0;
    double peakMegabytes = 0.0;
};

// Runs a command to its end (an hour at most); its wall time and its peak resident memory.
ProcessRun runProcess (const juce::StringArray& command)
{
    const auto start = Clock::now();
    ChildProgram program (command);
    const auto exit = program.waitForExit (3600 * 1000);
    const auto succeeded = exit.ended && WIFEXITED (exit.status) && WEXITSTATUS (exit.status) == 0;
    return { succeeded, secondsSince (start), (double) exit.peakKilobytes / 1024.0 };
}

// Calls the player's audio callback from a thread of its own, paced like a device with 512-frame
// periods at 48 kHz, and keeps the worst duration of a call.
class PacedDevice
{
public:
    explicit PacedDevice (Player& playerToCall)
        : player (playerToCall)
    {
        thread = std::thread ([this] { run(); });
    }

    ~PacedDevice()
    {
        running = false;
        thread.join();
    }

    // The worst call since the last reset, in milliseconds.
    double takeWorstMilliseconds() { return worstMicroseconds.exchange (0) / 1000.0; }

    static constexpr int blockSize = 512;
    static constexpr double rate = 48000.0;

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        const auto period = std::chrono::duration<double> (blockSize / rate);
        auto due = Clock::now();

        while (running)
        {
            const auto start = Clock::now();
            player.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize));
            const auto took = (long long) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - start)
                                  .count();

            for (auto worst = worstMicroseconds.load();
                 took > worst && ! worstMicroseconds.compare_exchange_weak (worst, took);)
            {
            }

            due += std::chrono::duration_cast<Clock::duration> (period);
            std::this_thread::sleep_until (due);
        }
    }

    Player& player;
    std::atomic<bool> running { true };
    std::atomic<long long> worstMicroseconds { 0 };
    std::thread thread;
};

void pumpWhile (const std::function<bool()>& busy)
{
    while (busy())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

void tenMinutes (const juce::File& folder)
{
    constexpr double fileRate = 44100.0, outputRate = 48000.0;
    constexpr int minutes = 10;
    const auto input = writeLongFile (folder.getChildFile ("ten-minutes.wav"), fileRate, minutes);

    std::printf ("Load and render of %d minutes of stereo %.0f Hz 16-bit WAV (best of %d)\n", minutes, fileRate, runs);

    const auto loadTime = bestTime (
        [&]
        {
        Player player;
        player.setOutputSampleRate (outputRate);
        return player.loadNow (input).wasOk();
    });
    std::printf ("  player: decode + Lagrange resample to %.0f Hz    %7.2f s\n", outputRate, loadTime);

    const auto converted = folder.getChildFile ("sox-48k.wav");
    const auto soxTime = bestTime (
        [&] {
        return runProcess ({ "/usr/bin/sox", input.getFullPathName(), "-r", "48000", converted.getFullPathName() }).ok;
    });
    std::printf ("  sox in.wav -r 48000 out.wav (writes the file too)  %7.2f s\n", soxTime);

    const auto rendered = folder.getChildFile ("rendered.wav");
    const auto render = runProcess ({ VELMAR_RENDER_PATH, input.getFullPathName(), rendered.getFullPathName(),
                                      "--speed", "80", "--pitch", "3", "--formant", "-3", "--quiet" });
    std::printf ("  velmar-render --speed 80 --pitch 3 --formant -3    %7.2f s = %.1f x real time of the input\n",
                 render.seconds, render.ok ? minutes * 60.0 / render.seconds : 0.0);
}

void sixtyMinutes (const juce::File& folder)
{
    constexpr double fileRate = 48000.0;
    constexpr int minutes = 60;
    const auto input = writeLongFile (folder.getChildFile ("sixty-minutes.wav"), fileRate, minutes);
    const auto floatCopyMegabytes = minutes * 60.0 * 44100.0 * 2.0 * sizeof (float) / (1024.0 * 1024.0);

    std::printf ("\n%d minutes of stereo %.0f Hz 16-bit WAV, resampled to 44.1 kHz\n", minutes, fileRate);

    // A one-second range: the run is the load, and what the render needs besides.
    const auto load = runProcess ({ VELMAR_RENDER_PATH, input.getFullPathName(),
                                    folder.getChildFile ("second.wav").getFullPathName(), "--rate", "44100", "--end",
                                    "44100", "--quiet" });
    const auto sox = runProcess (
        { "/usr/bin/sox", input.getFullPathName(), "-r", "44100", folder.getChildFile ("sox.wav").getFullPathName() });

    std::printf ("  velmar-render (load, render 1 s): %7.2f s, peak resident %7.0f MB = %.2f x one float copy of the "
                 "wave (%.0f MB)\n",
                 load.seconds, load.peakMegabytes, load.peakMegabytes / floatCopyMegabytes, floatCopyMegabytes);
    std::printf ("  sox in.wav -r 44100 out.wav:       %7.2f s, peak resident %7.0f MB\n", sox.seconds,
                 sox.peakMegabytes);

    juce::ScopedJuceInitialiser_GUI messageLoop;
    const auto shortFile = writeLongFile (folder.getChildFile ("short.wav"), PacedDevice::rate, 1);
    Player player;
    player.setOutputSampleRate (PacedDevice::rate);

    if (player.loadNow (shortFile).failed())
        return;

    player.setLooping (true);
    player.setPitch (0, 3.0f);
    player.setPitch (1, -2.0f);
    player.setMix (0.5f);

    PacedDevice device (player);
    player.play();
    juce::Thread::sleep (2000);
    std::printf ("  audio callback, both engines playing, worst of 2 s:          %6.2f ms of a %.2f ms period\n",
                 device.takeWorstMilliseconds(), 1000.0 * PacedDevice::blockSize / PacedDevice::rate);

    const auto loadStart = Clock::now();
    player.load (input);
    pumpWhile ([&] { return player.isLoading(); });
    std::printf ("  audio callback, worst while the 60-minute file loads (%5.1f s): %6.2f ms\n",
                 secondsSince (loadStart), device.takeWorstMilliseconds());

    player.setStartOrSeek (0);
    player.setRangeEnd ((juce::int64) (120.0 * PacedDevice::rate));
    const auto renderStart = Clock::now();

    if (player.startRender (folder.getChildFile ("two-minutes.wav")).wasOk())
        pumpWhile ([&] { return player.isRendering(); });

    std::printf ("  audio callback, worst while 2 minutes of it render (%5.1f s):   %6.2f ms\n",
                 secondsSince (renderStart), device.takeWorstMilliseconds());
}
} // namespace

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("velmar-load-bench", {}, false);
    folder.createDirectory();

    tenMinutes (folder);
    sixtyMinutes (folder);

    folder.deleteRecursively();
    return 0;
}
