/*
 * Synthesises sequences of sine tones into JUCE buffers and writes them as WAV files through
 * WavFiles. tones sizes the buffer in a first pass and fills it in a second with one running
 * phase. accented and write both build on tones.
 */
#include "ToneFiles.h"

#include "WavFiles.h"

namespace ToneFiles
{
juce::AudioBuffer<float> tones (int numChannels, double sampleRate, const std::vector<Tone>& sequence, float amplitude)
{
    // Both passes round each tone's length to whole frames the same way, so the fill matches the
    // allocated size exactly. Example: 0.1 s at 44100 Hz gives 4410 frames.
    int totalFrames = 0;
    for (auto& tone : sequence)
        totalFrames += (int) std::lround (tone.seconds * sampleRate);

    juce::AudioBuffer<float> audio (numChannels, totalFrames);
    double phase = 0.0;
    int frame = 0;

    for (auto& tone : sequence)
    {
        const auto frames = (int) std::lround (tone.seconds * sampleRate);
        const auto step = juce::MathConstants<double>::twoPi * tone.frequency / sampleRate;

        for (int i = 0; i < frames; ++i, ++frame, phase += step)
            for (int c = 0; c < numChannels; ++c)
                audio.setSample (c, frame, amplitude * (float) std::sin (phase));
    }

    return audio;
}

juce::AudioBuffer<float> accented (int numChannels, double sampleRate, double frequency, double seconds,
                                   double accentSeconds, float loud, float quiet)
{
    // The tone is made at amplitude 1, so loud and quiet become the final peak levels. Example:
    // accentSeconds 0.05 at 48 kHz keeps the first 2400 samples at loud.
    auto audio = tones (numChannels, sampleRate, { { frequency, seconds } }, 1.0f);
    const auto accent = (int) std::lround (accentSeconds * sampleRate);
    audio.applyGain (0, accent, loud);
    audio.applyGain (accent, audio.getNumSamples() - accent, quiet);
    return audio;
}

juce::File write (const juce::File& file, int numChannels, double sampleRate, const std::vector<Tone>& sequence)
{
    // The tones use the default amplitude of 0.5. A failed write returns a default-constructed
    // File instead of the path.
    return WavFiles::write (file, tones (numChannels, sampleRate, sequence), sampleRate) ? file : juce::File();
}
}
