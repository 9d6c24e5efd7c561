// Whole programs side by side: velmar-render against the Rubber Band command-line tool
// (R2 "-2 -F" and R3 "-3 -F", formants kept) and SoundTouch's soundstretch, each rendering
// one generated stereo 44.1 kHz WAV at speed 80 %, pitch +3 semitones (Velmar with formant
// -3, which keeps the formants where they were). Every program runs as a child on one core;
// its CPU time (user + system, from the kernel's accounting of the child) is the figure,
// so the time to start, read, decode, process and write counts on every side. Velmar also runs
// with formants off (formant 0, the formant stage skipped), the setting to set beside
// SoundTouch, which keeps no formants. Rounds are interleaved with a rotating order; each figure
// is the min / median / max of its rounds, and the ratios are of medians.
//
//   velmar_process_bench [SECONDS]     (default 120 s of material; 3 rounds)
//
// A benchmark, not a test: it prints its figures and never fails on them. Peers that are not
// installed are skipped (Debian: rubberband-cli, soundstretch).
#include "helpers/TestSignals.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <vector>

#ifndef VELMAR_RENDER_PATH
#error "VELMAR_RENDER_PATH must name the velmar-render executable"
#endif

namespace
{
constexpr int sampleRate = 44100;
constexpr int numChannels = 2;
constexpr int rounds = 3;

void put16 (std::FILE* f, uint16_t v)
{
    std::fputc (v & 0xff, f);
    std::fputc (v >> 8, f);
}
void put32 (std::FILE* f, uint32_t v)
{
    put16 (f, (uint16_t) (v & 0xffff));
    put16 (f, (uint16_t) (v >> 16));
}

// A 16-bit PCM WAV of `seconds` of music-like material (a 10-second piece repeated).
bool writeWave (const std::string& path, int seconds)
{
    const int pieceFrames = 10 * sampleRate;
    const auto piece = TestSignals::musicLike (sampleRate, pieceFrames, numChannels);
    const uint32_t frames = (uint32_t) seconds * sampleRate;
    const uint32_t dataBytes = frames * numChannels * 2;

    std::FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::fputs ("RIFF", f);
    put32 (f, 36 + dataBytes);
    std::fputs ("WAVEfmt ", f);
    put32 (f, 16);
    put16 (f, 1);
    put16 (f, numChannels);
    put32 (f, sampleRate);
    put32 (f, sampleRate * numChannels * 2);
    put16 (f, numChannels * 2);
    put16 (f, 16);
    std::fputs ("data", f);
    put32 (f, dataBytes);
    std::vector<int16_t> pcm (piece.size());
    for (size_t i = 0; i < piece.size(); ++i)
        pcm[i] = (int16_t) std::max (-32767.0f, std::min (32767.0f, piece[i] * 32767.0f));
    for (uint32_t written = 0; written < frames; written += (uint32_t) pieceFrames)
    {
        const uint32_t count = std::min ((uint32_t) pieceFrames, frames - written);
        std::fwrite (pcm.data(), sizeof (int16_t), (size_t) count * numChannels, f);
    }
    return std::fclose (f) == 0;
}

bool installed (const char* program)
{
    const std::string check = std::string ("command -v ") + program + " >/dev/null 2>&1";
    return std::system (check.c_str()) == 0;
}

// Runs argv as a child (output to /dev/null) and returns its CPU seconds, or -1 on failure.
double childCpuSeconds (const std::vector<std::string>& argv)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open ("/dev/null", O_WRONLY);
        dup2 (null, 1);
        dup2 (null, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));
        args.push_back (nullptr);
        execvp (args[0], args.data());
        _exit (127);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1.0;
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

struct Contender
{
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> seconds;

    double median() const
    {
        auto sorted = seconds;
        std::sort (sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

    double least() const { return *std::min_element (seconds.begin(), seconds.end()); }
    double most() const { return *std::max_element (seconds.begin(), seconds.end()); }
};

const Contender* named (const std::vector<Contender>& contenders, const char* prefix)
{
    for (const auto& c : contenders)
        if (std::string (c.name).rfind (prefix, 0) == 0)
            return &c;

    return nullptr;
}
} // namespace

int main (int argc, char** argv)
{
    const int materialSeconds = argc > 1 ? std::max (10, std::atoi (argv[1])) : 120;

    // One core for every child (the affinity is inherited).
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (0, &one);
    sched_setaffinity (0, sizeof (one), &one);

    char folderTemplate[] = "/tmp/velmar-process-bench-XXXXXX";
    const char* folderName = mkdtemp (folderTemplate);
    if (folderName == nullptr)
        return 1;
    const std::string folder = folderName, input = folder + "/input.wav", output = folder + "/output.wav";
    std::printf ("Writing %d s of stereo 16-bit music-like material at %d Hz...\n", materialSeconds, sampleRate);
    if (! writeWave (input, materialSeconds))
        return 1;

    std::vector<Contender> contenders;
    contenders.push_back (
        { "velmar-render (speed 80, pitch 3, formant -3)",
          { VELMAR_RENDER_PATH, input, output, "--speed", "80", "--pitch", "3", "--formant", "-3", "--quiet" },
          {} });
    contenders.push_back ({ "velmar-render, formants off (speed 80, pitch 3)",
                            { VELMAR_RENDER_PATH, input, output, "--speed", "80", "--pitch", "3", "--quiet" },
                            {} });
    if (installed ("rubberband"))
    {
        contenders.push_back ({ "rubberband -2 -F (R2, formants kept)",
                                { "rubberband", "-2", "-F", "-q", "-t", "1.25", "-p", "3", input, output },
                                {} });
        contenders.push_back ({ "rubberband -3 -F (R3, formants kept)",
                                { "rubberband", "-3", "-F", "-q", "-t", "1.25", "-p", "3", input, output },
                                {} });
    }
    else
        std::printf ("rubberband not installed (Debian: rubberband-cli): skipped\n");
    if (installed ("soundstretch"))
        contenders.push_back (
            { "soundstretch (no formant option)", { "soundstretch", input, output, "-tempo=-20", "-pitch=3" }, {} });
    else
        std::printf ("soundstretch not installed: skipped\n");

    std::printf ("CPU time of each program (user + system), min / median / max of %d interleaved rounds, one core.\n\n",
                 rounds);
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < contenders.size(); ++i)
        {
            Contender& c = contenders[(i + (size_t) round) % contenders.size()];
            const double cpu = childCpuSeconds (c.argv);
            if (cpu < 0.0)
            {
                std::printf ("%s failed\n", c.name);
                return 1;
            }
            c.seconds.push_back (cpu);
        }

    const double velmar = contenders[0].median();
    for (const auto& c : contenders)
        std::printf ("  %-48s %6.2f / %6.2f / %6.2f CPU s  %7.1fx real time  %6.2fx velmar-render's CPU\n", c.name,
                     c.least(), c.median(), c.most(), materialSeconds / c.median(), c.median() / velmar);

    const auto ratio = [&] (const char* over, const char* under)
    {
        const auto* a = named (contenders, over);
        const auto* b = named (contenders, under);
        return a != nullptr && b != nullptr ? a->median() / b->median() : 0.0;
    };
    std::printf ("\n  R2 with formants / Velmar with formants:        %6.2fx\n",
                 ratio ("rubberband -2", "velmar-render ("));
    std::printf ("  R3 with formants / Velmar with formants:        %6.2fx\n",
                 ratio ("rubberband -3", "velmar-render ("));
    std::printf ("  Velmar formants off / SoundTouch:               %6.2fx\n",
                 ratio ("velmar-render, formants off", "soundstretch"));

    std::remove (input.c_str());
    std::remove (output.c_str());
    rmdir (folder.c_str());
    return 0;
}
