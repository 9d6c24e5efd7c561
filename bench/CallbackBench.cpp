// Cost of the main content's real-time callback: one 512-sample stereo block at 48 kHz with
// a file playing through both engines (A and B at different pitches and formants, mixed
// half and half), timed block by block and reported as a share of the block's duration.
// A benchmark, not a test: it prints its figures and never fails on them.

#include "MainContentComponent.h"
#include "helpers/FindComponent.h"
#include "helpers/MessageLoop.h"
#include "helpers/SilentDeviceType.h"
#include "helpers/StandaloneX11.h"
#include "helpers/TestSignals.h"
#include "helpers/WavFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// These blocks run untimed first, so one-off costs of the first calls stay out of the measured
// figures.
constexpr int warmUpBlocks = 200;
constexpr int measuredBlocks = 5000;

juce::File writeMaterial (const juce::File& folder)
{
    // Ten seconds of material: 480000 frames at 48 kHz.
    const int frames = (int) (10.0 * sampleRate);
    // The generator returns interleaved samples, frame i's channel c at index i * 2 + c, which the
    // loops split into the buffer's two channels.
    const auto interleaved = TestSignals::musicLike (sampleRate, frames, 2);
    juce::AudioBuffer<float> audio (2, frames);

    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, interleaved[(size_t) (i * 2 + c)]);

    const auto file = folder.getChildFile ("material.wav");
    // Returns an empty File when the write fails.
    return WavFiles::write (file, audio, sampleRate) ? file : juce::File();
}
}

int main()
{
    behaveAsStandaloneApplication();
    juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("velmar-bench", {}, false);
    folder.createDirectory();

    {
        // Scoped so the content is destroyed before its folder is deleted.
        MainContentComponent content (folder);

        // Play needs an open output device; this one never calls back, so the timed calls below
        // are the only ones.
        content.deviceManager.addAudioDeviceType (std::make_unique<SilentDeviceType>());
        content.deviceManager.setCurrentAudioDeviceType ("Silent", true);
        // Prepared by hand at the block size and rate that the timed calls use.
        content.prepareToPlay (blockSize, sampleRate);

        const auto material = writeMaterial (folder);

        content.openFile (material);

        // The load runs in the background, so this waits until the player no longer reports
        // loading.
        MessageLoop::waitUntil ([&] { return ! content.getPlayer().isLoading(); }, 600000);

        // A load that failed or did not finish leaves another current file, and the run stops with
        // exit code 1.
        if (content.getPlayer().getCurrentFile() != material)
        {
            std::printf ("could not load the benchmark material\n");
            return 1;
        }

        auto* pitch = FindComponent::withTooltip<juce::Slider> (
            content, "Pitch shift in semi-tones. Use SHIFT to remove snapping");
        auto* formant = FindComponent::withTooltip<juce::Slider> (
            content, "Formant shift in semi-tones. Use SHIFT to remove snapping");
        auto* mix = FindComponent::withTooltip<juce::Slider> (content, "Mix A to B amount");

        // The pitch and formant sliders act on the selected engine. This pair sets A,
        // selectBCommand then switches them to B for the second pair, and the mix is set to half
        // and half. Synchronous notifications apply each value before play.
        pitch->setValue (3.0, juce::sendNotificationSync);
        formant->setValue (-2.0, juce::sendNotificationSync);
        content.getCommandManager().invokeDirectly (ConfigurationPanel::selectBCommand, false);
        pitch->setValue (-5.0, juce::sendNotificationSync);
        formant->setValue (4.0, juce::sendNotificationSync);
        mix->setValue (0.5, juce::sendNotificationSync);
        content.getCommandManager().invokeDirectly (TransportPanel::playCommand, false);

        // Unless the player is playing, the timed calls would not run the engines.
        if (content.getPlayer().getState() != WaveToVelmar::playing)
        {
            std::printf ("the benchmark material does not play\n");
            return 1;
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        // One block spanning the whole buffer, reused by every call.
        const juce::AudioSourceChannelInfo block (&buffer, 0, blockSize);

        for (int i = 0; i < warmUpBlocks; ++i)
            content.getNextAudioBlock (block);

        std::vector<double> seconds;
        seconds.reserve (measuredBlocks);

        for (int i = 0; i < measuredBlocks; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            content.getNextAudioBlock (block);
            seconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }

        // Sorting turns the figures into index lookups: of 5000 values, the median is at index
        // 2500, p99 at 4950 and the worst is last.
        std::sort (seconds.begin(), seconds.end());
        // 512 / 48000 gives 10.67 ms, the time budget of one block.
        const auto blockDuration = blockSize / sampleRate;
        const auto report = [&] (const char* name, double value) {
            // For example, a 1 ms call is reported as 9.38 % of the block.
            std::printf ("  %-7s %8.1f us  %6.2f %% of the block\n", name, value * 1.0e6, 100.0 * value / blockDuration);
        };

        std::printf ("Audio callback, %d stereo blocks of %d samples at %.0f Hz (%.2f ms each), both engines:\n",
                     measuredBlocks, blockSize, sampleRate, blockDuration * 1000.0);
        report ("median", seconds[seconds.size() / 2]);
        report ("p99", seconds[seconds.size() * 99 / 100]);
        report ("worst", seconds.back());
    }

    // Removes the material and the saved settings with the folder.
    folder.deleteRecursively();
    return 0;
}
