#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Music made in code for the analysis tests: the same in every channel, reproducible.
namespace MusicSignals
{
// A pulse at `bpm`: a short noise burst on every beat, a low thump on the first beat of each bar of
// `meter` beats, over a held A minor chord. Its beats fall at exactly n * 60 / bpm seconds.
juce::AudioBuffer<float> pulse (int numChannels, double sampleRate, double seconds, double bpm, int meter);

// A steady tone with six harmonics at `hz`, as a sustained instrument plays it.
juce::AudioBuffer<float> tone (int numChannels, double sampleRate, double seconds, double hz);

// White noise at a third of full scale.
juce::AudioBuffer<float> noise (int numChannels, double sampleRate, double seconds);

// Silence.
juce::AudioBuffer<float> silence (int numChannels, double sampleRate, double seconds);
}
