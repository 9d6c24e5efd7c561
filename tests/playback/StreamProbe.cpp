// A process that plays a file through the player and streams it, as the app does, pacing its own
// device blocks in real time and printing after each block how many frames it has handed to the
// stream. The kill test ends it with SIGKILL and judges the file it leaves.
//
//   velmar_stream_probe INPUT.wav STREAM.wav

#include "Player.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 3)
        return 2;

    constexpr int blockSize = 512;
    constexpr double rate = 48000.0;

    Player player;
    player.setOutputSampleRate (rate);
    player.setLooping (true);

    if (player.loadNow (juce::File (argv[1])).failed() || player.startStream (juce::File (argv[2])).failed())
        return 1;

    player.play();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::int64 streamed = 0;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (;;)
    {
        player.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, blockSize));
        streamed += blockSize;
        std::printf ("%lld\n", (long long) streamed);
        std::fflush (stdout);

        const auto due = start + 1000.0 * (double) streamed / rate;
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (due > now)
            juce::Thread::sleep ((int) (due - now));
    }
}
