// Cost of loading a long file and of rendering it offline: a generated 10-minute stereo
// 44.1 kHz WAV decoded and resampled to 48 kHz by the adapter (beside sox converting the same
// file in the same run, when sox is installed), then rendered by velmar-render at speed 80 %,
// pitch +3, formant -3. A benchmark, not a test: it prints its figures and never fails on them.

#include "Player.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
constexpr double fileRate = 44100.0;
constexpr double deviceRate = 48000.0;
constexpr int minutes = 10;
constexpr int runs = 3;

// Ten seconds of generated material repeated to the full length: the decoder and the
// interpolator do the same work whatever the material.
juce::File writeLongFile (const juce::File& folder)
{
    const auto file = folder.getChildFile ("ten-minutes.wav");
    const int pieceFrames = (int) (10.0 * fileRate);
    const auto piece = TestWaves::toBuffer (TestSignals::musicLike (fileRate, pieceFrames, 2), 2);

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream == nullptr ? nullptr : juce::WavAudioFormat().createWriterFor (stream.get(), fileRate, 2, 16, {}, 0));

    if (writer == nullptr)
        return {};

    stream.release();

    for (int i = 0; i < minutes * 6; ++i)
        writer->writeFromAudioSampleBuffer (piece, 0, pieceFrames);

    return file;
}

// Best wall time of `runs` calls, in seconds; a negative result when a call failed.
double bestTime (const std::function<bool()>& call, int numRuns = runs)
{
    double best = 1.0e30;

    for (int run = 0; run < numRuns; ++run)
    {
        const auto start = std::chrono::steady_clock::now();

        if (! call())
            return -1.0;

        best = std::min (best, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    return best;
}

bool runProcess (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command, 0) && process.waitForProcessToFinish (-1) && process.getExitCode() == 0;
}
} // namespace

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velmar-load-bench", {}, false);
    folder.createDirectory();
    const auto input = writeLongFile (folder);

    if (input == juce::File())
    {
        std::printf ("could not write the material\n");
        return 1;
    }

    const auto seconds = minutes * 60.0;
    std::printf ("Load and render of %d minutes of stereo %.0f Hz 16-bit WAV (best of %d)\n", minutes, fileRate, runs);

    const auto loadTime = bestTime ([&]
    {
        Player player;
        player.setOutputSampleRate (deviceRate);
        return player.loadNow (input).wasOk();
    });
    std::printf ("  adapter decode + Lagrange resample to %.0f Hz   %7.2f s\n", deviceRate, loadTime);

    const juce::File sox ("/usr/bin/sox");

    if (sox.existsAsFile())
    {
        const auto converted = folder.getChildFile ("sox-48k.wav");
        const auto soxTime = bestTime ([&]
        {
            return runProcess ({ sox.getFullPathName(), input.getFullPathName(), "-r", "48000", converted.getFullPathName() });
        });
        std::printf ("  sox in.wav -r 48000 out.wav (writes the file too)  %7.2f s\n", soxTime);
    }

    const auto rendered = folder.getChildFile ("rendered.wav");
    const auto renderTime = bestTime ([&]
    {
        return runProcess ({ VELMAR_RENDER_PATH, input.getFullPathName(), rendered.getFullPathName(),
                             "--speed", "80", "--pitch", "3", "--formant", "-3", "--quiet" });
    }, 1);
    std::printf ("  velmar-render --speed 80 --pitch 3 --formant -3    %7.2f s = %.1f x real time of the input\n",
                 renderTime, renderTime > 0.0 ? seconds / renderTime : 0.0);

    folder.deleteRecursively();
    return 0;
}
