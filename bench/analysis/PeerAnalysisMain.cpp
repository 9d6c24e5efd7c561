// velmar_analysis_peers FILE METER: qm-dsp's and aubio's analyses of a WAV file as two lines of
// JSON ("qm-dsp {...}", "aubio {...}"), in the form velmar-render --analyse prints.

#include "AnalysisJson.h"
#include "PeerAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: velmar_analysis_peers FILE BEATS_PER_BAR\n";
        return 1;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (argv[1])));

    if (reader == nullptr)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    const auto length = (int) reader->lengthInSamples;
    const auto channels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer (channels, length);
    reader->read (&buffer, 0, length, 0, true, true);
    std::vector<float> mono ((size_t) length, 0.0f);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            mono[(size_t) i] += buffer.getSample (c, i) / (float) channels;

    const auto rate = reader->sampleRate;
    std::cout << "qm-dsp " << analysisToJson (analyseWithQmDsp (mono, rate, std::atoi (argv[2]))) << "\n";
    std::cout << "aubio " << analysisToJson (analyseWithAubio (mono, rate)) << "\n";
    return 0;
}
