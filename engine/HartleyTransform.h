#pragma once

#include <cstdint>
#include <memory>

// In-place radix-4 fast Hartley transform of a power-of-two length, single precision.
// Tables are built once by create(); transform/forward/inverse allocate nothing.
class HartleyTransform
{
public:
    HartleyTransform() = default;
    HartleyTransform (const HartleyTransform&) = delete;
    HartleyTransform& operator= (const HartleyTransform&) = delete;

    // Builds the twiddle and swap tables for `size` (a power of two, 8..65536),
    // freeing any previous tables first. Returns false when memory runs out.
    bool create (int size);

    int getSize() const noexcept { return size; }

    // The radix-4 passes run on AVX2/FMA lanes where eightLanesAvailable() (EightLanes.h), else
    // on SSE2 (or portable) lanes; both agree within float rounding.

    // x[k] <- sum_n x[n] (cos(2 pi n k / size) + sin(2 pi n k / size)); unnormalised.
    void transform (float* x) const noexcept;
    // transform, then the upper half reordered so bin k is (x[k], x[size/2 + k]).
    void forward (float* x) const noexcept;
    // Inverse of forward up to a factor of size.
    void inverse (float* x) const noexcept;
    // inverse() of a frame whose bins from `count` up are already zero in both halves; only
    // the non-zero values are moved into place, so the cost no longer grows with the zeros.
    void inverseOfLowBins (float* x, int count) const noexcept;
    // The same inverse, of `spectrum` into `output`. The spectrum comes back with every value
    // zero: a caller that writes only bins below `count` there need not clear the rest again.
    void inverseOfLowBinsInto (float* spectrum, float* output, int count) const noexcept;
    // forward() of a frame already stored in bit-reversed order (x[reversedIndex()[k]] holds
    // sample k), computing only what bins 0 .. keptBins - 1 need: they come out as in
    // forward(), (x[k], x[size/2 + k]); every other element is left undefined.
    void forwardOfBitReversed (float* x, int keptBins) const noexcept;
    // The bit-reversal permutation of the indices 0 .. size - 1.
    const uint16_t* reversedIndex() const noexcept { return bitReversed.get(); }

private:
    // The passes after the bit reversal, the first reading the bit-reversed values from `from`
    // (x itself in place); the last stage runs only its first lastStageButterflies butterflies
    // (all when it is at least size / 8).
    void passes (float* x, const float* from, int lastStageButterflies) const noexcept;
    // The bit reversal of a frame whose bins from `count` up are zero, moving only the values
    // that may not be.
    void reorderLowBins (float* x, int count) const noexcept;
    bool mayHoldLowBin (int i, int count) const noexcept;
    // Calls visit (i) for every position that mayHoldLowBin names: the bins below count, size / 2
    // and the top count - 1.
    template <typename Visit>
    void forEachLowBinPosition (int count, Visit&& visit) const;

    int size = 0;
    int oddPower = 0;
    std::unique_ptr<float[]> twiddles;       // groups of four indices (SSE2 pass)
    std::unique_ptr<float[]> wideTwiddles;   // the same values in groups of eight (AVX2 pass)
    std::unique_ptr<uint16_t[]> swapPairs;   // pairs (i, d), flattened
    std::unique_ptr<uint16_t[]> bitReversed; // i with its bits reversed, for every i
    int swapCount = 0;
};
