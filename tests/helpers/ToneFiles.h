#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Steady test tones, made in code, and the WAV files that hold them.
namespace ToneFiles
{
// One stretch of a steady sine.
struct Tone
{
    double frequency;
    double seconds;
};

// The tones one after the other, phase-continuous, the same in every channel.
juce::AudioBuffer<float> tones (int numChannels, double sampleRate, const std::vector<Tone>& sequence,
                                float amplitude = 0.5f);

// One tone whose first `accentSeconds` are at `loud` and the rest at `quiet`: played in a loop, the
// start of every pass stands out.
juce::AudioBuffer<float> accented (int numChannels, double sampleRate, double frequency, double seconds,
                                   double accentSeconds, float loud, float quiet);

// Writes the tones as a WAV file in the folder and returns the file.
juce::File write (const juce::File& file, int numChannels, double sampleRate, const std::vector<Tone>& sequence);
}
