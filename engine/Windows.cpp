#include "Windows.h"

#include <cmath>

void fillSineWindow (float* window, int length)
{
    // The phase runs in double precision so that the far end lands on sin(pi) = 0.
    const double step = 3.14159265358979323846 / (double) (length - 1);
    double x = 0.0;
    for (int i = 0; i < length; ++i)
    {
        window[i] = (float) std::sin (x);
        x += step;
    }
}

void fillWindows (EngineState& s)
{
    fillSineWindow (s.fhtAnalysisWindow.get(), s.fftSize);
    fillSineWindow (s.fhtOutputWindow.get(), s.fftSize);
    fillSineWindow (s.bassAnalysisWindow.get(), s.bassFftSize);
    fillSineWindow (s.bassOutputWindow.get(), s.bassFftSize);
}

void normaliseBassOutputWindow (EngineState& s)
{
    float mainWeight = 0.0f;
    for (int i = 0; i < s.fftSize; ++i)
        mainWeight += s.fhtAnalysisWindow[i] * s.fhtOutputWindow[i];

    float bassWeight = 0.0f;
    for (int i = 0; i < s.bassFftSize; ++i)
        bassWeight += s.bassAnalysisWindow[i] * s.bassOutputWindow[i];

    // The bass frames overlap eight deep instead of four and its transform pair returns 2N
    // instead of N; mainWeight / bassWeight and the half bring both back to the main gain.
    const float scale = mainWeight / bassWeight;
    for (int i = 0; i < s.bassFftSize; ++i)
        s.bassOutputWindow[i] = scale * s.bassOutputWindow[i] * 0.5f;
}

float synthesisScaleFor (int fftSize, float overlap)
{
    return 2.0f / (overlap * (float) fftSize);
}
