#include "Attacks.h"
#include "BinLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Blocks per hop in which an attack is looked for: 32 samples at 44.1 kHz.
constexpr int blocksPerHop = 8;
// A block's first-difference energy must exceed the mean of the last hops by this factor
// (10 dB), and this absolute energy per sample (summed over channels; about -60 dB for a
// full-scale step), so that noise rising out of silence is not an attack.
constexpr float attackRise = 10.0f;
constexpr float attackFloor = 1e-6f;

// Sum over channels of the squared first differences of `count` ring samples from `start`.
// The hops tile the ring, so only the sample before `start` may lie across its wrap.
float differenceEnergy (const EngineState& s, int start, int count) noexcept
{
    const int mask = 2 * s.fftSize - 1;
    Float4 sum = Float4::broadcast (0.0f);
    float edges = 0.0f;
    for (int ch = 0; ch < s.numChannels; ++ch)
    {
        const float* x = s.inBuff[ch].get() + start;
        const float first = x[0] - s.inBuff[ch][(start - 1) & mask];
        edges += first * first;
        int k = 1;
        for (; k + 4 <= count; k += 4)
        {
            const Float4 d = Float4::load (x + k) - Float4::load (x + k - 1);
            sum = mulAdd (d, d, sum);
        }
        for (; k < count; ++k)
            edges += (x[k] - x[k - 1]) * (x[k] - x[k - 1]);
    }
    float lanes[Float4::width];
    sum.store (lanes);
    for (float lane : lanes)
        edges += lane;
    return edges;
}

float meanOfHistory (const EngineState& s) noexcept
{
    float sum = 0.0f;
    for (float e : s.attackHistory)
        sum += e;
    return sum / (float) s.attackHistory.size();
}
}

int findAttack (const EngineState& s) noexcept
{
    const int block = s.hopSize / blocksPerHop;
    const float threshold = attackRise * meanOfHistory (s) + attackFloor;
    for (int b = 0; b < blocksPerHop; ++b)
        if (differenceEnergy (s, s.analysisWrite + b * block, block) / (float) block > threshold)
            return b * block;
    return -1;
}

void rememberNewestHop (EngineState& s) noexcept
{
    s.attackHistory[(size_t) s.attackHistoryNext] = differenceEnergy (s, s.analysisWrite, s.hopSize) / (float) s.hopSize;
    s.attackHistoryNext = (s.attackHistoryNext + 1) % (int) s.attackHistory.size();
}

int attackHoldHops (const EngineState& s, int offset, float ratio) noexcept
{
    // Taken in step from the output hop after the hold, the frames sound the attack where they
    // would at speed 1 plus the hops held. Unheld, that is early by (1 / ratio - 1) times the
    // attack's distance from the frames' point that lands on its stretched time: 1.5 N before
    // the end of the newest hop (the middle of the main window, one hop before the newest hop
    // enters the analysis) plus the attack's offset. The input already owed past this hop
    // (the accumulator over one hop) has moved the stretch on by that much over the ratio.
    const float distance = (float) (s.bassFftSize - s.fftSize / 2 + offset);
    const float owed = (float) (s.stretchAccumulator - s.hopSize);
    const float early = (1.0f / ratio - 1.0f) * distance - owed / ratio;
    return std::max (0, (int) std::lround (early / (float) s.hopSize));
}

int attackLockstepHops (const EngineState& s) noexcept
{
    return s.bassFftSize / s.hopSize;
}
