#include "MusicAnalysis.h"

#include <array>

std::string MusicKey::name() const
{
    static const std::array<const char*, 12> pitchNames { "C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B" };
    return std::string (pitchNames[(size_t) ((tonic % 12 + 12) % 12)]) + (minor ? " minor" : " major");
}
