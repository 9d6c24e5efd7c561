#pragma once

#include <vector>

// How much of what happens in a recording happens on the beats found in it: the share of onset
// strength that falls within a tenth of a beat period of a beat, lifted off the share that onsets
// at random moments would have (a fifth) and scaled to 0 ... 1. Music with a steady pulse puts
// most of its onsets on the beat; noise and music in free time do not, even where a tracker
// found "beats" in them.
double beatConfidence (const std::vector<float>& novelty, const std::vector<double>& beatFrames);

// The beats from the first to the last that has an onset within a tenth of a beat period: the
// tracker carries its grid on through silence and a fading tail, where nothing marks a beat.
std::vector<double> beatsWithinMusic (const std::vector<float>& novelty, const std::vector<double>& beatFrames);
