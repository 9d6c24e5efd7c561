/*
 * Frames gather in `held`, one array per channel, until a run of runFrames is full (or, for Ogg
 * Vorbis, after each appended block), and only then go to the writer in one call; flush() hands
 * over whatever is left. A floating-point writer gets the floats' bits copied as they are, and any
 * other writer gets integers from toWriterIntegers. That conversion takes four samples at a time
 * with SSE2 on x86-64, and one at a time for the rest and on other machines.
 */
#include "BatchedWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// The extra null entry after the channel pointers ends the array that the writer's write() reads.
// Ogg Vorbis is recognised by comparing the format's name with that of a new Ogg Vorbis format.
BatchedWriter::BatchedWriter (juce::AudioFormatWriter& destination, int numChannels)
    : writer (destination),
      blockByBlock (destination.getFormatName() == juce::OggVorbisAudioFormat().getFormatName()),
      held ((size_t) numChannels, std::vector<int> ((size_t) runFrames)),
      heldPointers ((size_t) numChannels + 1, nullptr)
{
    for (size_t channel = 0; channel < held.size(); ++channel)
        heldPointers[channel] = held[channel].data();
}

bool BatchedWriter::append (const float* const* channels, int count)
{
    for (int done = 0; done < count;)
    {
        // A call never overfills a run: with 32,000 frames held and 1,000 appended, 768 complete
        // the run and are flushed, and the other 232 start the next run.
        const auto run = std::min (count - done, runFrames - heldFrames);

        for (size_t channel = 0; channel < held.size(); ++channel)
        {
            auto* into = held[channel].data() + heldFrames;

            // A floating-point writer takes the floats' bits in its integer arrays.
            if (writer.isFloatingPoint())
                std::memcpy (into, channels[channel] + done, sizeof (float) * (size_t) run);
            else
                toWriterIntegers (channels[channel] + done, into, run);
        }

        heldFrames += run;
        done += run;

        if ((heldFrames == runFrames || blockByBlock) && ! flush())
            return false;
    }

    return true;
}

bool BatchedWriter::flush()
{
    // heldFrames goes back to 0 even when the write fails, so frames that were refused are dropped
    // rather than offered again.
    const auto frames = std::exchange (heldFrames, 0);
    return frames == 0 || writer.write (heldPointers.data(), frames);
}

namespace
{
constexpr double fullScale = std::numeric_limits<int>::max();

int toWriterInteger (float sample) noexcept
{
    const double value = sample;

    // The bounds are checked before multiplying, so the conversion never overflows. -1 gives the
    // least integer, -2147483648, and not -fullScale.
    if (value <= -1.0)
        return std::numeric_limits<int>::min();
    if (value >= 1.0)
        return std::numeric_limits<int>::max();
    // The framework rounds by adding 1.5 * 2^52 and taking the low word: half to even. A NaN,
    // which the engine never puts out, is 0 here.
    if (value != value)
        return 0;
    // The current rounding mode (by default half to even) decides ties: 0.5 gives 1073741823.5 and
    // becomes 1073741824.
    return (int) std::nearbyint (fullScale * value);
}
} // namespace

void BatchedWriter::toWriterIntegers (const float* samples, int* integers, int count) noexcept
{
    int i = 0;
#if defined(__x86_64__) || defined(_M_X64)
    // The conversion to integers rounds by the current mode, half to even as the framework's does.
    const __m128 minusOne = _mm_set1_ps (-1.0f), one = _mm_set1_ps (1.0f);
    const __m128d scale = _mm_set1_pd (fullScale);
    const __m128i least = _mm_set1_epi32 (std::numeric_limits<int>::min());

    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps (samples + i);
        // Within [-1, 1]; a NaN (unordered with itself) becomes 0.
        const __m128 bounded = _mm_and_ps (_mm_min_ps (_mm_max_ps (x, minusOne), one), _mm_cmpord_ps (x, x));
        // Each conversion turns two floats into doubles, multiplies them and gives two integers in
        // the low half; the high pair is first moved down, and unpacklo joins the four in order.
        const __m128i low = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (bounded), scale));
        const __m128i high = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (bounded, bounded)), scale));
        const __m128i rounded = _mm_unpacklo_epi64 (low, high);
        // Lanes at or below -1 take the least integer; the clamp alone would give -2147483647. A
        // NaN compares false here and keeps its 0.
        const __m128i atOrBelowMinusOne = _mm_castps_si128 (_mm_cmple_ps (x, minusOne));
        _mm_storeu_si128 (
            reinterpret_cast<__m128i*> (integers + i),
            _mm_or_si128 (_mm_andnot_si128 (atOrBelowMinusOne, rounded), _mm_and_si128 (atOrBelowMinusOne, least)));
    }
#endif
    // Takes the last count % 4 samples, or all of them where SSE2 is not compiled in.
    for (; i < count; ++i)
        integers[i] = toWriterInteger (samples[i]);
}
