#pragma once

#include <memory>
#include <vector>

class FFTReal;

// The magnitude spectrum of Hann-windowed frames of one size: frameSize / 2 + 1 bins.
class FrameMagnitudes
{
public:
    explicit FrameMagnitudes (int frameSize);
    ~FrameMagnitudes();

    FrameMagnitudes (const FrameMagnitudes&) = delete;
    FrameMagnitudes& operator= (const FrameMagnitudes&) = delete;

    // frame: frameSize samples. The result is valid until the next call.
    const std::vector<double>& process (const float* frame);

    int getFrameSize() const noexcept { return frameSize; }

private:
    const int frameSize;
    std::unique_ptr<FFTReal> fft;
    std::vector<double> window, windowed, fullMagnitudes, magnitudes;
};
