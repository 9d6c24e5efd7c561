#include "OnsetDetection.h"

#include <qm-dsp/dsp/onsets/DetectionFunction.h>

namespace
{
DFConfig configuration (int frameSize, int hop)
{
    // The library's own bar and beat tracker's settings; a negative whitening setting means its
    // default, and whitening is off.
    DFConfig config {};
    config.stepSize = (unsigned int) hop;
    config.frameLength = (unsigned int) frameSize;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3.0;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1.0;
    config.whiteningFloor = -1.0;
    return config;
}
} // namespace

OnsetDetection::OnsetDetection (int frameSize, int hop)
    : detection (std::make_unique<DetectionFunction> (configuration (frameSize, hop))),
      samples ((size_t) frameSize)
{
}

OnsetDetection::~OnsetDetection() = default;

void OnsetDetection::addFrame (const float* frame)
{
    std::copy (frame, frame + samples.size(), samples.begin());
    values.push_back ((float) detection->processTimeDomain (samples.data()));
}
