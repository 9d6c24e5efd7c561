#pragma once

#include "MusicAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <string>
#include <vector>

// Songs of the benchmark's test set (bench/analysis/make_test_set.py), rendered by fluidsynth
// when a test asks for one, with the truth they were written with.
namespace GeneratedSongs
{
struct Song
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    bool steady = false;
    double bpm = 0.0;
    std::vector<double> beats, downbeats;
    int meter = 0;
    std::string key;
    double tuningCents = 0.0;
};

// Makes the song of that name and reads it back; absent when the generator failed, with the
// reason in `failure`.
std::optional<Song> make (const std::string& name, std::string& failure);
}
