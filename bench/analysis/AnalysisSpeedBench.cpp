// velmar_analysis_speed [FILE]: the CPU time of the music analysis of a recording already in
// memory, on the calling thread alone, against its length. Without a FILE: 10 minutes of a
// generated stereo pulse over a chord at 44.1 kHz. Goal: at most 3 % of the length.

#include "MusicAnalyser.h"
#include "MusicSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ctime>
#include <iostream>

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc > 2)
    {
        std::cerr << "usage: velmar_analysis_speed [FILE]\n";
        return 1;
    }

    double rate = 44100.0;
    juce::AudioBuffer<float> buffer;

    if (argc == 2)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (argv[1])));

        if (reader == nullptr)
        {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 1;
        }

        rate = reader->sampleRate;
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    }
    else
    {
        constexpr double tenMinutes = 600.0;
        buffer = MusicSignals::pulse (2, rate, tenMinutes, 123.0, 4);
    }

    const auto seconds = buffer.getNumSamples() / rate;
    const auto start = threadCpuSeconds();
    const auto analysis = MusicAnalyser::analyse (buffer.getArrayOfReadPointers(), buffer.getNumChannels(),
                                                  buffer.getNumSamples(), rate);
    const auto used = threadCpuSeconds() - start;

    std::cout << "music analysis: " << buffer.getNumChannels() << " channels, " << seconds << " s at " << rate
              << " Hz: analysed in " << used << " s of CPU, " << 100.0 * used / seconds << " % of its length ("
              << analysis->beats.size() << " beats, " << analysis->bpm.value_or (0.0) << " BPM)\n";
    return 0;
}
