// The radix-4 pass on eight AVX lanes with fused multiply-adds. This file is compiled
// with -mavx2 -mfma (engine/CMakeLists.txt); HartleyTransform calls it only where
// eightLanesAvailable(), so the rest of the engine still runs on any x86-64.
#include "BinLanes.h"
#include "HartleyStages.h"
#include "RadixFourButterfly.h"

#if VELMAR_EIGHT_LANES

void radix4PassAvx2 (float* x, int size, int quarter, const float* stageTwiddles, int butterflies) noexcept
{
    const int h = std::min (quarter / 2, butterflies);
    for (float* block = x; block < x + size; block += 4 * quarter)
    {
        butterflyWithoutTwiddle (block, quarter);
        int j = 1;
        // A whole group's mirrors stay above h, clear of its own bins.
        // The table is eight-wide here; four-wide and single lanes read within its groups.
        for (; j + Float8::width <= h; j += Float8::width)
            butterfly<Float8, 8> (block, quarter, j, stageTwiddles + hartleyTwiddleOffset (j, 8));
        for (; j + Float4::width <= h; j += Float4::width)
            butterfly<Float4, 8> (block, quarter, j, stageTwiddles + hartleyTwiddleOffset (j, 8));
        for (; j < h; ++j)
            butterfly<Float1, 8> (block, quarter, j, stageTwiddles + hartleyTwiddleOffset (j, 8));
    }
}

int firstStagesAvx2 (float* x, const float* from, int size, int oddPower, const float* twiddles) noexcept
{
    return firstStages<Float8> (x, from, size, oddPower, twiddles);
}

#else

void radix4PassAvx2 (float*, int, int, const float*, int) noexcept {}
int firstStagesAvx2 (float* x, const float* from, int size, int oddPower, const float* twiddles) noexcept
{
    return firstStages<Float4> (x, from, size, oddPower, twiddles);
}

#endif
