// Cost of loading long files and of rendering them with velmar-render:
//  - a generated 10-minute stereo 44.1 kHz WAV loaded by the player and resampled to 48 kHz, as
//    the app loads (beside sox converting the same file), with the page faults of the load;
//  - velmar-render streaming that file at speed 80 %, pitch +3, formant -3, and a generated
//    60-minute stereo 48 kHz WAV at its own rate: CPU, wall time, peak resident memory;
//  - one second out of the middle of the 60-minute file (beside sox cutting the same second),
//    at the file's rate and resampled to 44.1 kHz;
//  - the fixed cost of a render: velmar-render on 10 ms of audio against the program doing
//    nothing (--help), and where the time of a render goes inside the process;
//  - the worst duration of the player's audio callback, paced like a 512-frame device at 48 kHz,
//    with both engines playing.
// Every figure is the min / median / max of interleaved rounds. A benchmark, not a test: it prints
// its figures and never fails on them.

#include "Player.h"
#include "RenderInput.h"
#include "helpers/ChildProgram.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr int rounds = 5;

using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Min / median / max of one figure over the rounds.
struct Spread
{
    std::vector<double> values;

    void add (double value) { values.push_back (value); }

    juce::String text (const char* format = "%.3f") const
    {
        if (values.empty())
            return "-";

        auto sorted = values;
        std::sort (sorted.begin(), sorted.end());
        const auto show = [format] (double v) { return juce::String::formatted (format, v); };
        return show (sorted.front()) + " / " + show (sorted[sorted.size() / 2]) + " / " + show (sorted.back());
    }
};

// Ten seconds of generated material repeated to the full length: the decoder and the
// interpolator do the same work whatever the material.
juce::File writeLongFile (const juce::File& file, double rate, double seconds)
{
    const int pieceFrames = (int) (juce::jmin (10.0, seconds) * rate);
    const auto piece = TestWaves::toBuffer (TestSignals::musicLike (rate, pieceFrames, 2), 2);

    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream == nullptr ? nullptr : juce::WavAudioFormat().createWriterFor (stream.get(), rate, 2, 16, {}, 0));

    if (writer == nullptr)
        return {};

    stream.release();

    for (auto frames = (juce::int64) (seconds * rate); frames > 0; frames -= pieceFrames)
        writer->writeFromAudioSampleBuffer (piece, 0, (int) juce::jmin ((juce::int64) pieceFrames, frames));

    return file;
}

struct ProcessRun
{
    bool ok = false;
    double seconds = 0.0, cpuSeconds = 0.0, peakMegabytes = 0.0;
    long pageFaults = 0;
};

// Runs a command to its end (an hour at most): its wall time, its CPU time from the kernel's
// accounting of the child (its own children included), and its peak resident memory and page
// faults as GNU time reports them. Those two cannot come from this process's own wait: a process
// spawned from this one starts with this one's peak resident set (the player's load here raises
// it to hundreds of MB), and exec keeps the larger of that and the program's own.
ProcessRun runProcess (const juce::StringArray& command)
{
    const juce::TemporaryFile figures;
    juce::StringArray timed { "/usr/bin/time", "-f", "%M %R %F", "-o", figures.getFile().getFullPathName() };
    timed.addArray (command);

    const auto start = Clock::now();
    ChildProgram program (timed);
    const auto exit = program.waitForExit (3600 * 1000);
    const auto seconds = secondsSince (start);

    // GNU time writes a line about a failed command first; the figures are the last line.
    const auto fields = juce::StringArray::fromTokens (
        juce::StringArray::fromLines (figures.getFile().loadFileAsString().trim()).strings.getLast(), false);
    const auto succeeded = exit.ended && WIFEXITED (exit.status) && WEXITSTATUS (exit.status) == 0 && fields.size() == 3;

    if (! succeeded)
        return {};

    return { true, seconds, exit.cpuSeconds, fields[0].getDoubleValue() / 1024.0,
             fields[1].getLargeIntValue() + fields[2].getLargeIntValue() };
}

// The figures of a command over rounds.
struct CommandFigures
{
    CommandFigures (const char* nameToShow, juce::StringArray commandToRun)
        : name (nameToShow),
          command (std::move (commandToRun))
    {
    }

    const char* name;
    juce::StringArray command;
    Spread seconds, cpuSeconds, peakMegabytes, pageFaults;
    bool failed = false;

    void run()
    {
        const auto result = runProcess (command);
        failed = failed || ! result.ok;
        seconds.add (result.seconds);
        cpuSeconds.add (result.cpuSeconds);
        peakMegabytes.add (result.peakMegabytes);
        pageFaults.add ((double) result.pageFaults);
    }

    void print() const
    {
        if (failed)
        {
            std::printf ("  %-44s failed\n", name);
            return;
        }

        std::printf ("  %-44s wall %s s, CPU %s s, peak %s MB, page faults %s\n", name, seconds.text().toRawUTF8(),
                     cpuSeconds.text().toRawUTF8(), peakMegabytes.text ("%.1f").toRawUTF8(),
                     pageFaults.text ("%.0f").toRawUTF8());
    }
};

// Runs every command once per round, each round in a rotated order, and prints them.
void interleave (std::vector<CommandFigures>& commands, int numRounds)
{
    for (int round = 0; round < numRounds; ++round)
        for (size_t i = 0; i < commands.size(); ++i)
            commands[(i + (size_t) round) % commands.size()].run();

    for (const auto& command : commands)
        command.print();
}

long pageFaultsOfThisProcessAndItsChildren()
{
    rusage self {}, children {};
    getrusage (RUSAGE_SELF, &self);
    getrusage (RUSAGE_CHILDREN, &children);
    return self.ru_minflt + self.ru_majflt + children.ru_minflt + children.ru_majflt;
}

void loading (const juce::File& folder, const juce::File& input)
{
    constexpr double outputRate = 48000.0;
    std::printf ("Loading 10 minutes of stereo 44.1 kHz 16-bit WAV into the player, resampled to 48 kHz "
                 "(min / median / max of %d rounds)\n",
                 rounds);

    Spread loadSeconds, loadFaults;
    std::vector<CommandFigures> sox { { "sox in.wav -r 48000 out.wav (writes it too)",
                                        { "/usr/bin/sox", input.getFullPathName(), "-r", "48000",
                                          folder.getChildFile ("sox-48k.wav").getFullPathName() } } };

    for (int round = 0; round < rounds; ++round)
    {
        const auto faultsBefore = pageFaultsOfThisProcessAndItsChildren();
        const auto start = Clock::now();
        {
            Player player;
            player.setOutputSampleRate (outputRate);

            if (player.loadNow (input).failed())
                return;

            loadSeconds.add (secondsSince (start));
        }
        loadFaults.add ((double) (pageFaultsOfThisProcessAndItsChildren() - faultsBefore));
        sox[0].run();
    }

    std::printf ("  player: decode + Lagrange resample          %s s, page faults %s\n", loadSeconds.text().toRawUTF8(),
                 loadFaults.text ("%.0f").toRawUTF8());
    sox[0].print();
}

void streaming (const juce::File& folder, const juce::File& tenMinutes, const juce::File& sixtyMinutes)
{
    const auto out = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    std::printf ("\nvelmar-render, forwards (streamed), min / median / max of 3 rounds\n");
    std::vector<CommandFigures> whole {
        { "10 min 44.1 kHz, speed 80 %, pitch +3, formant -3",
          { VELMAR_RENDER_PATH, tenMinutes.getFullPathName(), out ("ten.wav"), "--speed", "80", "--pitch", "3",
            "--formant", "-3", "--quiet" } },
        { "60 min 48 kHz, speed 100 %",
          { VELMAR_RENDER_PATH, sixtyMinutes.getFullPathName(), out ("sixty.wav"), "--quiet" } },
    };
    interleave (whole, 3);

    // The second from 30:00 on, at the file's rate and resampled.
    const auto second = juce::String ((juce::int64) (1800 * 48000)),
               secondEnd = juce::String ((juce::int64) (1801 * 48000));
    const auto resampledSecond = juce::String ((juce::int64) (1800 * 44100)),
               resampledEnd = juce::String ((juce::int64) (1801 * 44100));

    std::printf ("\nOne second out of the middle of the 60-minute file, min / median / max of %d rounds\n", rounds);
    std::vector<CommandFigures> oneSecond {
        { "velmar-render --start --end (48 kHz)",
          { VELMAR_RENDER_PATH, sixtyMinutes.getFullPathName(), out ("second.wav"), "--start", second, "--end",
            secondEnd, "--quiet" } },
        { "velmar-render --start --end --rate 44100",
          { VELMAR_RENDER_PATH, sixtyMinutes.getFullPathName(), out ("second-44k.wav"), "--rate", "44100", "--start",
            resampledSecond, "--end", resampledEnd, "--quiet" } },
        { "sox in.wav out.wav trim 1800 1",
          { "/usr/bin/sox", sixtyMinutes.getFullPathName(), out ("sox-second.wav"), "trim", "1800", "1" } },
    };
    interleave (oneSecond, rounds);
}

// Where a render's time goes before and after its samples: each phase as velmar-render runs it,
// timed inside this process, on 10 ms of audio.
void fixedCost (const juce::File& folder)
{
    const auto tiny = writeLongFile (folder.getChildFile ("tiny.wav"), 44100.0, 0.01);
    const auto output = folder.getChildFile ("tiny-out.wav");

    std::printf ("\nThe fixed cost of a render (10 ms of stereo 44.1 kHz audio), min / median / max of %d rounds\n",
                 rounds);
    std::vector<CommandFigures> programs {
        { "velmar-render --help (start and exit)", { VELMAR_RENDER_PATH, "--help" } },
        { "velmar-render tiny.wav out.wav",
          { VELMAR_RENDER_PATH, tiny.getFullPathName(), output.getFullPathName(), "--quiet" } },
    };
    interleave (programs, rounds);

    Spread open, prepare, writer, render;
    const auto milliseconds = [] (Clock::time_point start) { return 1000.0 * secondsSince (start); };

    for (int round = 0; round < rounds; ++round)
    {
        auto start = Clock::now();
        auto result = juce::Result::ok();
        const auto input = RenderInput::open (tiny, {}, DecoderOptions::standard(), {}, result);

        if (input == nullptr)
            return;

        open.add (milliseconds (start));

        start = Clock::now();
        Player player;
        auto described = input->describe();
        player.loadPrepared (described, tiny);
        PreparedWave prepared;
        input->prepare (0, *input->getLength(), false, false, prepared, {});
        player.loadPrepared (prepared, tiny);
        player.setRangeEnd (*input->getLength());
        prepare.add (milliseconds (start));

        start = Clock::now();
        RenderFile::create (output, input->getSampleRate(), 2, {}, result);
        writer.add (milliseconds (start));

        start = Clock::now();
        player.renderNow (output, {});
        render.add (milliseconds (start));
    }

    std::printf ("  inside: start the decoder, read the header  %s ms\n", open.text ("%.2f").toRawUTF8());
    std::printf ("          player and engine A                 %s ms\n", prepare.text ("%.2f").toRawUTF8());
    std::printf ("          open the output and its writer      %s ms\n", writer.text ("%.2f").toRawUTF8());
    std::printf ("          render, close, rename (with writer) %s ms\n", render.text ("%.2f").toRawUTF8());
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

// A load stops playback and a render plays silence, so the callback is timed where it works:
// both engines playing.
void callback (const juce::File& folder)
{
    juce::ScopedJuceInitialiser_GUI messageLoop;
    const auto shortFile = writeLongFile (folder.getChildFile ("short.wav"), PacedDevice::rate, 60.0);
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
    Spread worst;

    for (int round = 0; round < rounds; ++round)
    {
        juce::Thread::sleep (2000);
        worst.add (device.takeWorstMilliseconds());
    }

    std::printf ("\nAudio callback, both engines playing, worst of each 2 s:   %s ms of a %.2f ms period\n",
                 worst.text ("%.2f").toRawUTF8(), 1000.0 * PacedDevice::blockSize / PacedDevice::rate);
}
} // namespace

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("velmar-load-bench", {}, false);
    folder.createDirectory();

    const auto tenMinutes = writeLongFile (folder.getChildFile ("ten-minutes.wav"), 44100.0, 600.0);
    const auto sixtyMinutes = writeLongFile (folder.getChildFile ("sixty-minutes.wav"), 48000.0, 3600.0);

    loading (folder, tenMinutes);
    streaming (folder, tenMinutes, sixtyMinutes);
    fixedCost (folder);
    callback (folder);

    folder.deleteRecursively();
    return 0;
}
