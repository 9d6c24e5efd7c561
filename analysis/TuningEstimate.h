#pragma once

#include "PartialPeaks.h"

#include <optional>

// How far a recording's notes sit from the equal-tempered grid at A = 440 Hz, in cents: the
// average of every partial's offset from its nearest semitone, taken around the circle (so that
// +49 and -49 cents average to 50, not 0), each weighted by its magnitude.
class TuningEstimate
{
public:
    void add (const std::vector<PartialPeak>& peaks);

    // -50 ... +50 cents; absent until enough partials agree.
    std::optional<double> cents() const;

    // 0 ... 1: how well the partials agree (1: all on one offset).
    double agreement() const;

private:
    double cosineSum = 0.0, sineSum = 0.0, weightSum = 0.0;
};
