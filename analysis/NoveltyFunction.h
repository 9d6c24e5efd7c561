#pragma once

#include <vector>

// How much new sound each short frame brings: the rise of level, in decibels, summed over bands
// a third of an octave wide. A drum hit or a new chord rises in many bands at once; a held note
// or steady noise rises in few. Alongside, the same rise in the bass bands alone, where kick drums
// and bass notes mark the bar.
class NoveltyFunction
{
public:
    NoveltyFunction (double sampleRate, int frameSize);

    // magnitudes: one frame's spectrum from FrameMagnitudes (frameSize / 2 + 1 bins).
    void addFrame (const std::vector<double>& magnitudes);

    const std::vector<float>& getNovelty() const noexcept { return novelty; }
    const std::vector<float>& getBassNovelty() const noexcept { return bassNovelty; }

private:
    struct Band
    {
        int firstBin, endBin;
        bool bass;
    };

    std::vector<Band> bands;
    std::vector<double> previousLevels, levels;
    std::vector<float> novelty, bassNovelty;
};
