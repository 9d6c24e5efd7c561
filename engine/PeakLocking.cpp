#include "BandStages.h"
#include "BinLanes.h"
#include "EightLanes.h"
#include "PeakLockingLanes.h"

#include <algorithm>

// Each partial of the input spans a few bins around a spectral peak, and those bins only add
// up to the partial's level while their phases keep the offsets the analysis measured. Bins
// that run their phases on alone drift apart wherever they were restarted at different times
// (an onset seen by some bins of a peak and not by others, or a frame that several output hops
// repeat) and then partly cancel for as long as the note lasts. So only a peak's own bin runs
// its phase on; every other bin of its region takes the peak's output phase turned by the
// offset between the two bins in the current analysis.
//
// The regions and offsets depend on the analysis alone and are found once per analysed frame;
// a slowed frame is synthesised several times, and each time only gathers its peaks' phases.

namespace
{
// A region climbs from the bin after the last trough to its peak (the first bin that does not
// rise to its right neighbour) and descends to the next trough (the first bin that does; a
// flat stretch belongs to the peak it follows). So a peak is a bin that does not rise but was
// risen to, and a bin that rises and was risen to climbs to the next peak; every other bin
// descends from the last peak. Both forms below take two passes: forward, each bin takes the
// last peak at or before it (climbing bins are marked), backward, climbing bins take the next.
// Both search from the pointers they are given and store bin numbers counted from `base`.
constexpr uint16_t climbingMark = 0xffff;

#if VELMAR_SSE_LANES
// Eight bins at a time in 16-bit lanes; the last and next peaks are running maxima of the
// lanes' candidates (prefix and suffix scans in three shifts each). `count` may end inside a
// block: the block's stores reach at most 7 bins past it and its loads 8 magnitudes past it.
// Each 16-bit lane takes the largest of itself and the lanes below it (maxFromBelow) or above it.
__m128i maxFromBelow (__m128i x) noexcept
{
    x = _mm_max_epi16 (x, _mm_slli_si128 (x, 2));
    x = _mm_max_epi16 (x, _mm_slli_si128 (x, 4));
    return _mm_max_epi16 (x, _mm_slli_si128 (x, 8));
}

__m128i maxFromAbove (__m128i x) noexcept
{
    x = _mm_max_epi16 (x, _mm_srli_si128 (x, 2));
    x = _mm_max_epi16 (x, _mm_srli_si128 (x, 4));
    return _mm_max_epi16 (x, _mm_srli_si128 (x, 8));
}

void markLastPeaks (const float* magnitudes, uint16_t* peakOf, int count, int base) noexcept
{
    const __m128i lane = _mm_setr_epi16 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i baseLanes = _mm_set1_epi16 ((int16_t) base);
    const __m128i lastRising = _mm_set1_epi16 ((int16_t) (count - 1));
    const __m128i valid = _mm_set1_epi16 ((int16_t) count);
    __m128i risenToFromBefore = _mm_setr_epi16 (-1, 0, 0, 0, 0, 0, 0, 0); // bin 0 counts as risen to
    __m128i lastPeak = _mm_setzero_si128();
    for (int k = 0; k < count; k += 8)
    {
        const float* m = magnitudes + k;
        const __m128i risesLow = _mm_castps_si128 (_mm_cmpgt_ps (_mm_loadu_ps (m + 1), _mm_loadu_ps (m)));
        const __m128i risesHigh = _mm_castps_si128 (_mm_cmpgt_ps (_mm_loadu_ps (m + 5), _mm_loadu_ps (m + 4)));
        const __m128i bin = _mm_add_epi16 (_mm_set1_epi16 ((int16_t) k), lane);
        const __m128i rises = _mm_and_si128 (_mm_packs_epi32 (risesLow, risesHigh), _mm_cmpgt_epi16 (lastRising, bin));
        const __m128i risenTo = _mm_or_si128 (_mm_slli_si128 (rises, 2), risenToFromBefore);
        risenToFromBefore = _mm_srli_si128 (rises, 14);
        const __m128i peak = _mm_and_si128 (_mm_andnot_si128 (rises, risenTo), _mm_cmpgt_epi16 (valid, bin));
        const __m128i climbing = _mm_and_si128 (rises, risenTo);

        const __m128i last = _mm_max_epi16 (maxFromBelow (_mm_and_si128 (peak, _mm_add_epi16 (bin, baseLanes))),
                                            lastPeak);
        lastPeak = _mm_shufflehi_epi16 (last, 0xff);
        lastPeak = _mm_unpackhi_epi64 (lastPeak, lastPeak);
        _mm_storeu_si128 ((__m128i*) (peakOf + k), _mm_or_si128 (climbing, last));
    }
}

void markNextPeaks (uint16_t* peakOf, int count, int base) noexcept
{
    // Scanned as 32767 - bin, so that the zeros the shifts bring in never win.
    const __m128i lane = _mm_setr_epi16 (0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i top = _mm_set1_epi16 (32767);
    const __m128i mark = _mm_set1_epi16 (-1);
    __m128i nextPeak = _mm_setzero_si128();
    for (int k = (count - 1) & ~7; k >= 0; k -= 8)
    {
        const __m128i bin = _mm_add_epi16 (_mm_set1_epi16 ((int16_t) (base + k)), lane);
        const __m128i found = _mm_loadu_si128 ((const __m128i*) (peakOf + k));
        const __m128i climbing = _mm_cmpeq_epi16 (found, mark);
        const __m128i peak = _mm_cmpeq_epi16 (found, bin);
        const __m128i next = _mm_max_epi16 (maxFromAbove (_mm_and_si128 (peak, _mm_sub_epi16 (top, bin))), nextPeak);
        nextPeak = _mm_shufflelo_epi16 (next, 0);
        nextPeak = _mm_unpacklo_epi64 (nextPeak, nextPeak);
        const __m128i nextBin = _mm_sub_epi16 (top, next);
        const __m128i result = _mm_or_si128 (_mm_and_si128 (climbing, nextBin), _mm_andnot_si128 (climbing, found));
        _mm_storeu_si128 ((__m128i*) (peakOf + k), result);
    }
}
#else
void markLastPeaks (const float* magnitudes, uint16_t* peakOf, int count, int base) noexcept
{
    int lastPeak = 0;
    bool risenTo = true;
    for (int k = 0; k < count; ++k)
    {
        const bool rises = k + 1 < count && magnitudes[k + 1] > magnitudes[k];
        lastPeak = ! rises && risenTo ? k : lastPeak;
        peakOf[k] = rises && risenTo ? climbingMark : (uint16_t) (base + lastPeak);
        risenTo = rises;
    }
}

void markNextPeaks (uint16_t* peakOf, int count, int base) noexcept
{
    int nextPeak = base + count - 1;
    for (int k = count - 1; k >= 0; --k)
    {
        nextPeak = peakOf[k] == base + k ? base + k : nextPeak;
        peakOf[k] = peakOf[k] == climbingMark ? (uint16_t) nextPeak : peakOf[k];
    }
}
#endif
} // namespace

void findPeakRegions (const float* magnitudes, uint16_t* peakOf, int count) noexcept
{
    // Bin 0 carries the DC term and, in its imaginary place, the Nyquist term: turned by a
    // peak's phase, DC would sound at the Nyquist frequency (a whistle at 18.5 kHz for every
    // pause in speech slowed at pitch -3). It runs its own phase, and the regions begin at 1.
    peakOf[0] = 0;
    if (count > 1)
    {
        markLastPeaks (magnitudes + 1, peakOf + 1, count - 1, 1);
        markNextPeaks (peakOf + 1, count - 1, 1);
    }
}

void measurePeakOffsets (const float* phasors, int imag, const uint16_t* peakOf, float* offsets, int count) noexcept
{
    if (eightLanesAvailable())
        measurePeakOffsetsOnEightLanes (phasors, imag, peakOf, offsets, count);
    else
        measurePeakOffsetsOn<Float4> (phasors, imag, peakOf, offsets, count);
}

void lockBinsToPeaks (const BandLayout& band, int channel, int limit, bool onsetsCount) noexcept
{
    if (eightLanesAvailable())
        lockBinsToPeaksOnEightLanes (band, channel, limit, onsetsCount);
    else
        lockBinsToPeaksOn<Float4> (band, channel, limit, onsetsCount);
}
