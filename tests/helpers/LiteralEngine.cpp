/*
 * Runs the reference engine hop by hop. push() stores frames and their speed/pitch tags in a feed
 * ring, and process() waits for framesNeeded() frames, loads a hop into the 2n analysis ring and
 * adds its speed/pitch sum to stretchAccumulator. It consumes one input hop for each whole hop
 * accumulated and analyses each consumed hop in the n-point main band and the 2n-point bass band.
 * synthesise() overlap-adds the resynthesised frames into outBuff, and writeOutput() reads outBuff
 * at the pitch rate. finish() feeds silent, unreal frames until the pending input is used up.
 */
#include "LiteralEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
// The feed ring length is a power of two, so & ringMask wraps indices.
constexpr int ringSize = 65536;
constexpr int ringMask = ringSize - 1;
// These are the synthesis modes. single is used when at most one hop is consumed for an output
// hop; when several are consumed, the first is leading, later ones are skipped and the pass ends
// with closing.
constexpr int single = 2, leading = 0, closing = 1, skipped = 3;

void sineWindow (std::vector<float>& w, int length)
{
    w.resize ((size_t) length);
    // The step is π/(length-1), so w[0] is 0, the peak falls mid-window and the last value is
    // sin(π), about zero.
    const double step = 3.14159265358979323846 / (double) (length - 1);
    double x = 0.0;
    for (int i = 0; i < length; ++i)
    {
        w[(size_t) i] = (float) std::sin (x);
        x += step;
    }
}
} // namespace

LiteralEngine::LiteralEngine (int sampleRate, int numChannels, float speedPercent, float pitchSemitones,
                              float formantSemitones)
    : rate (sampleRate),
      channels (numChannels)
{
    // n stays 1024 up to 48000 Hz inclusive. For example, 96000 takes the 88000 branch and gets n
    // = 4096. h is the main band's bin count and hop is a quarter of n.
    float reciprocal = 2.2675737e-5f;
    n = 1024;
    if (rate >= 192000)
    {
        n = 4096;
        reciprocal = 5.2083333e-6f;
    }
    else if (rate >= 88000)
    {
        n = 4096;
        reciprocal = 1.0416667e-5f;
    }
    else if (rate > 48000)
    {
        n = 2048;
        reciprocal = 1.5625e-5f;
    }
    h = n / 2;
    hop = n / 4;
    const float r = (float) rate;
    rateScale = r * reciprocal;
    // Worked at 44100 Hz (n 1024, rateScale about 1): 1200·1024/44100 = 27.86, which truncates to
    // 27, is made even as 26, plus 2 gives 28, and doubled gives 56 bass bins.
    bassBins = 2 * (((int) (rateScale * 1200.0f * ((float) n / r)) & ~1) + 2);
    synthesisScale = 2.0f / (4.0f * (float) n);

    speed = speedPercent * 0.01f;
    pitch = std::exp (pitchSemitones * 0.057762265f);
    // The factor is exactly 1 at 0 semitones, which synthesise() tests to skip formants().
    // Positive semitones give a factor below 1.
    formantFactor = formantSemitones == 0.0f ? 1.0f : 1.0f / std::exp (formantSemitones * 0.057762265f);

    const auto perChannel = [&] (std::vector<std::vector<float>>& b, int size)
    { b.assign ((size_t) channels, std::vector<float> ((size_t) size, 0.0f)); };
    perChannel (inputFeed, ringSize);
    perChannel (inBuff, 2 * n);
    perChannel (outBuff, 2 * n);
    perChannel (fhtBuff1, n);
    perChannel (fhtBuff2, n);
    perChannel (bassBuff1, 2 * n);
    perChannel (bassBuff2, 2 * n);
    perChannel (bassBuff3, 2 * n);
    perChannel (fhtMagn, h);
    perChannel (fhtMagnForm, h);
    perChannel (fhtFreq, n);
    perChannel (fhtInputPhase, n);
    perChannel (fhtOutputPhase, n);
    perChannel (bassMagn, bassBins);
    perChannel (bassMagnForm, bassBins);
    perChannel (bassFreq, 2 * bassBins);
    perChannel (bassInputPhase, 2 * bassBins);
    perChannel (bassOutputPhase, 2 * bassBins);

    // Priming passes at speed 1 and pitch 1, as the instance is reset before the controls apply.
    const Tag priming { 1.0f, 1.0f, false };
    tagFeed.assign (ringSize, priming);
    tagInput.assign ((size_t) (2 * n), priming);
    tagOutput.assign ((size_t) n, priming);

    sineWindow (analysisWindow, n);
    sineWindow (outputWindow, n);
    sineWindow (bassAnalysisWindow, 2 * n);
    sineWindow (bassOutputWindow, 2 * n);
    // wm and wb are the analysis·output overlap sums. Scaling the bass output window by wm/wb·0.5
    // turns its sum into wb·(wm/wb)·0.5 = wm/2, half the main band's.
    float wm = 0.0f, wb = 0.0f;
    for (int i = 0; i < n; ++i)
        wm += analysisWindow[(size_t) i] * outputWindow[(size_t) i];
    for (int i = 0; i < 2 * n; ++i)
        wb += bassAnalysisWindow[(size_t) i] * bassOutputWindow[(size_t) i];
    for (int i = 0; i < 2 * n; ++i)
        bassOutputWindow[(size_t) i] = (wm / wb) * bassOutputWindow[(size_t) i] * 0.5f;

    // Crossover between the bass band and the main band.
    crossover.assign ((size_t) n, 0.0f);
    // At 44100 Hz, a is 18. Bass bins 0..35 are then wholly bass, bins 36..55 fall from 1 toward 0
    // on a raised cosine, and entries from bassBins up stay 0. synthesise() weights bass bin j by
    // crossover[j] and main bin k by 1 - crossover[2k], the bass bin at the same frequency.
    const int a = (int) (rateScale * 800.0f * ((float) n / r));
    for (int j = 0; j < 2 * a; ++j)
        crossover[(size_t) j] = 1.0f;
    const float step = 3.1415927f / (float) (2 * a - bassBins);
    float x = 0.0f;
    for (int j = 2 * a; j < bassBins; ++j)
    {
        crossover[(size_t) j] = (std::cos (x) + 1.0f) * 0.5f;
        x += step;
    }

    // Onset thresholds.
    threshold.assign ((size_t) h, 0.0f);
    const float lo = rateScale * 3.7f, hi = rateScale * 1.4f;
    // At 44100 Hz the knee is bin 37. The curve t/(t - (t-1)·0.21127598) is 0 at t 0 and 1 at t 1,
    // so thresholds run from lo at bin 0 to hi at the knee and stay at hi above it.
    const int knee = std::min ((int) ((float) n * (rateScale * 1600.0f) / r), h - 1);
    for (int k = 0; k < knee; ++k)
    {
        const float t = (float) k / (float) knee;
        threshold[(size_t) k] = lo + (hi - lo) * t / (t - (t - 1.0f) * 0.21127598f);
    }
    for (int k = knee; k < h; ++k)
        threshold[(size_t) k] = hi;

    // Formant cut-off.
    cutoff.assign ((size_t) h, 0.0f);
    // c rises from 0.6 by 0.4/h per bin, so the smoothing coefficient falls from about 0.39 at bin
    // 0 toward about 0.21 at the top.
    float c = 0.6f;
    for (int k = 0; k < h; ++k)
    {
        cutoff[(size_t) k] = std::exp (-1.5707964f * c);
        c += 0.4f / (float) h;
    }

    energyBank.assign ((size_t) h, 0.0f);
    envTemp.assign ((size_t) h, 0.0f);
    bassEnergyBank.assign ((size_t) bassBins, 0.0f);
    bassEnvTemp.assign ((size_t) bassBins, 0.0f);
    locks.assign ((size_t) h, 0);
    bassLocks.assign ((size_t) bassBins, 0);
    // Until the first analysis, framesNeeded() asks for 2n frames, a whole bass window.
    primeCountdown = 2 * n;
    currentPitch = 1.0f;
}

// The DHT from its definition, H[k] = sum x[n] (cos + sin)(2 pi n k / L) = Re X[k] - Im X[k],
// with X the DFT computed by a plain radix-2 complex FFT in double precision.
void LiteralEngine::hartley (std::vector<float>& x)
{
    const size_t size = x.size();
    std::vector<std::complex<double>> c (size);
    for (size_t i = 0; i < size; ++i)
        c[i] = x[i];
    // This is a bit-reversal permutation in place. j carries from the top bit down to follow i's
    // reversed index, and the i < j test swaps each pair once.
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap (c[i], c[j]);
    }
    // The iterative butterflies run over spans 2, 4, … up to size, which therefore must be a power
    // of two.
    for (size_t length = 2; length <= size; length <<= 1)
        for (size_t start = 0; start < size; start += length)
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto w = std::polar (1.0, -2.0 * 3.14159265358979323846 * (double) k / (double) length);
                const auto u = c[start + k], v = c[start + k + length / 2] * w;
                c[start + k] = u + v;
                c[start + k + length / 2] = u - v;
            }
    for (size_t k = 0; k < size; ++k)
        x[k] = (float) (c[k].real() - c[k].imag());
}

// After the Hartley pass, swapping x[size-i] with x[size/2+i] for 0 < i < size/4 leaves x[k] =
// H[k] and x[size/2+k] = H[size-k] for 0 < k < size/2. analyse() reads that pair as a bin's re and
// im.
void LiteralEngine::forwardTransform (std::vector<float>& x) const
{
    hartley (x);
    const size_t size = x.size();
    for (size_t i = 1; i < size / 4; ++i)
        std::swap (x[size - i], x[size / 2 + i]);
}

// The swap is its own inverse, so it first restores plain Hartley order. A Hartley pass then
// returns the signal multiplied by the length, as applying the DHT twice does.
void LiteralEngine::inverseTransform (std::vector<float>& x) const
{
    const size_t size = x.size();
    for (size_t i = 1; i < size / 4; ++i)
        std::swap (x[size - i], x[size / 2 + i]);
    hartley (x);
}

// A null frame stores silence. Each frame carries the speed and pitch current when it is pushed,
// and real decides whether writeOutput() may emit it.
void LiteralEngine::pushFrame (const float* frame, bool real)
{
    ++inputAvailable;
    for (int ch = 0; ch < channels; ++ch)
        inputFeed[(size_t) ch][(size_t) inputWrite] = frame != nullptr ? frame[ch] : 0.0f;
    tagFeed[(size_t) inputWrite] = Tag { speed, pitch, real };
    inputWrite = (inputWrite + 1) & ringMask;
}

// frames holds count interleaved frames of channels samples each.
void LiteralEngine::push (const float* frames, int count)
{
    for (int k = 0; k < count; ++k)
        pushFrame (frames + (size_t) k * (size_t) channels, true);
    process();
}

// This sums speed/pitch over hop consecutive tagOutput entries starting at offset. framesNeeded()
// calls it with float quotients and process() with double ones.
double LiteralEngine::hopSum (int offset, bool floatQuotient) const
{
    double sum = 0.0;
    for (int k = 0; k < hop; ++k)
    {
        const Tag& t = tagOutput[(size_t) (offset + k)];
        sum += floatQuotient ? (double) (t.speed / t.pitch) : (double) t.speed / (double) t.pitch;
    }
    return sum;
}

// This predicts, from a copy of stretchAccumulator, how many input frames the next output hop
// consumes, counting a hop each time the sum reaches hop. Example at speed 0.5, pitch 1, n 1024,
// starting from 0: each sum is 128, so the first pass reaches only 128, the second reaches 256,
// and 256 frames are needed.
int LiteralEngine::framesNeeded() const
{
    if (primeCountdown == 2 * n)
        return 2 * n;
    double b = stretchAccumulator;
    int result = 0;
    do
    {
        b += hopSum (0, true);
        while (b >= hop)
        {
            b -= hop;
            result += hop;
            if (b >= hop && result <= hop)
                b += hopSum (result, true) / hop;
        }
    } while (result == 0);
    return result;
}

// This copies the next hop of input and tags from inputRead into the analysis ring at
// analysisWrite and advances neither index. process() advances them only for consumed hops, so a
// hop loaded for a pass that consumes nothing is loaded again next time.
void LiteralEngine::load()
{
    if (inputAvailable < hop)
        return;
    const int mask = 2 * n - 1;
    headSpeed = tagFeed[(size_t) inputRead].speed;
    for (int k = 0; k < hop; ++k)
    {
        const int from = (inputRead + k) & ringMask, to = (analysisWrite + k) & mask;
        for (int ch = 0; ch < channels; ++ch)
            inBuff[(size_t) ch][(size_t) to] = inputFeed[(size_t) ch][(size_t) from];
        tagInput[(size_t) to] = tagFeed[(size_t) from];
    }
    // After the write, the slot just past the new hop is the oldest. tagOutput and the main frame
    // take n positions from there, and the bass frame takes the whole 2n ring.
    const int start = (analysisWrite + hop) & mask;
    for (int k = 0; k < n; ++k)
        tagOutput[(size_t) k] = tagInput[(size_t) ((start + k) & mask)];
    for (int ch = 0; ch < channels; ++ch)
    {
        for (int k = 0; k < n; ++k)
            fhtBuff1[(size_t) ch][(size_t) k] = inBuff[(size_t) ch][(size_t) ((start + k) & mask)]
                                                * analysisWindow[(size_t) k];
        for (int k = 0; k < 2 * n; ++k)
            bassBuff1[(size_t) ch][(size_t) k] = inBuff[(size_t) ch][(size_t) ((start + k) & mask)]
                                                 * bassAnalysisWindow[(size_t) k];
    }
}

void LiteralEngine::analyse()
{
    // One band: frame in, phasors written to `phasors` (re at k, im at k + phasorImag).
    const auto band = [&] (std::vector<std::vector<float>>& frames, int spectrumImag,
                           std::vector<std::vector<float>>& phasors, int phasorImag,
                           std::vector<std::vector<float>>& magn, std::vector<float>& env, std::vector<float>& bank,
                           std::vector<int>& counters, int bins, int shift)
    {
        for (int ch = 0; ch < channels; ++ch)
            forwardTransform (frames[(size_t) ch]);
        std::fill (env.begin(), env.end(), 0.0f);
        for (int ch = 0; ch < channels; ++ch)
            for (int k = 0; k < bins; ++k)
            {
                const float re = frames[(size_t) ch][(size_t) k], im = frames[(size_t) ch][(size_t) (spectrumImag + k)];
                const float e = re * re + im * im;
                env[(size_t) k] += e;
                // Adding 1e-30 keeps m above zero, so the division below stays finite on silent
                // bins.
                const float m = std::sqrt (e + 1e-30f);
                magn[(size_t) ch][(size_t) k] = m;
                const float inverse = 1.0f / m;
                phasors[(size_t) ch][(size_t) k] = re * inverse;
                phasors[(size_t) ch][(size_t) (phasorImag + k)] = im * inverse;
            }
        for (int k = 0; k < bins; ++k)
        {
            // r is this frame's energy, summed over channels, divided by the previous frame's. The
            // bank then keeps the current energy for the next call.
            const float r = env[(size_t) k] / (1e-30f + bank[(size_t) k]);
            bank[(size_t) k] = env[(size_t) k];
            env[(size_t) k] = r;
            int& c = counters[(size_t) k];
            // A counter restarts at 0 on a jump above the threshold, on near-silence below 1e-8,
            // or on NaN, which fails the >= test. Otherwise it counts steady frames up to 255.
            // Bass bins use threshold[k >> 1] because a bass bin is half a main bin wide.
            if (! (r >= 1e-8f) || r > threshold[(size_t) (k >> shift)])
                c = 0;
            else if (c < 255)
                ++c;
        }
    };
    const auto advance = [&] (std::vector<std::vector<float>>& phasors, std::vector<std::vector<float>>& input,
                              std::vector<std::vector<float>>& freq, std::vector<int>& counters, int bins, int imag)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int k = 0; k < bins; ++k)
            {
                const float newRe = phasors[(size_t) ch][(size_t) k], newIm = phasors[(size_t) ch][(size_t) (imag + k)];
                float& oldRe = input[(size_t) ch][(size_t) k];
                float& oldIm = input[(size_t) ch][(size_t) (imag + k)];
                // For steady bins, freq is the step new·conj(old), a unit rotation. After a
                // restart it is the new phasor itself, which phaseRule copies straight into the
                // output phase.
                if (counters[(size_t) k] != 0)
                {
                    freq[(size_t) ch][(size_t) k] = oldRe * newRe + oldIm * newIm;
                    freq[(size_t) ch][(size_t) (imag + k)] = oldRe * newIm - oldIm * newRe;
                }
                else
                {
                    freq[(size_t) ch][(size_t) k] = newRe;
                    freq[(size_t) ch][(size_t) (imag + k)] = newIm;
                }
                // The new phasor becomes the next frame's reference whether or not the bin is
                // steady.
                oldRe = newRe;
                oldIm = newIm;
            }
    };

    // The main band passes fhtBuff1 as both spectrum and phasors with the same imaginary offset,
    // so each bin is overwritten in place after its re and im are read.
    band (fhtBuff1, h, fhtBuff1, h, fhtMagn, envTemp, energyBank, locks, h, 0);
    // The bass spectrum's imaginary half sits at n, half of the 2n frame, and is packed into
    // bassBuff2 with it at bassBins instead.
    band (bassBuff1, n, bassBuff2, bassBins, bassMagn, bassEnvTemp, bassEnergyBank, bassLocks, bassBins, 1);
    advance (fhtBuff1, fhtInputPhase, fhtFreq, locks, h, h);
    advance (bassBuff2, bassInputPhase, bassFreq, bassLocks, bassBins, bassBins);
}

void LiteralEngine::formants()
{
    for (int ch = 0; ch < channels; ++ch)
    {
        // The envelope: the natural log of the magnitudes over the floor 0.01, smoothed.
        std::vector<float> env ((size_t) h);
        for (int k = 0; k < h; ++k)
            env[(size_t) k] = std::log (fhtMagn[(size_t) ch][(size_t) k] / 0.01f);
        // Each of the two passes runs a one-pole smoother backward, then forward, over the bins
        // with per-bin coefficients from cutoff. The forward pass clamps the envelope at 0.
        for (int pass = 0; pass < 2; ++pass)
        {
            float p = 0.0f;
            for (int j = h - 1; j >= 0; --j)
            {
                env[(size_t) j] = env[(size_t) j] + ((p - env[(size_t) j]) * cutoff[(size_t) j] + 1e-30f);
                p = env[(size_t) j];
            }
            p = 0.0f;
            for (int j = 0; j < h; ++j)
            {
                env[(size_t) j] = env[(size_t) j] + ((p - env[(size_t) j]) * cutoff[(size_t) j] + 1e-30f);
                p = env[(size_t) j];
                if (env[(size_t) j] < 0.0f)
                    env[(size_t) j] = 0.0f;
            }
        }
        const auto read = [&] (float x)
        {
            const int i = (int) x;
            // The bass band reads the same main-band envelope, bounded by its length (the
            // engine's documented reading of the shifted envelope read).
            return i < h - 1 ? env[(size_t) i] + (env[(size_t) (i + 1)] - env[(size_t) i]) * (x - (float) i) : 0.0f;
        };
        // Each main magnitude swaps its own envelope for the envelope read at k·formantFactor.
        // With a factor of 0.5, bin 100 takes the envelope of bin 50, and reads past h-1 give 0.
        for (int k = 0; k < h; ++k)
            fhtMagnForm[(size_t) ch][(size_t) k] = fhtMagn[(size_t) ch][(size_t) k]
                                                   * std::exp (read ((float) k * formantFactor) - env[(size_t) k]);
        // Bass bin j lies at main-band position j/2, so it reads the envelope at j·factor/2 and
        // divides out env[j/2].
        for (int j = 0; j < bassBins; ++j)
            bassMagnForm[(size_t) ch][(size_t) j] = bassMagn[(size_t) ch][(size_t) j]
                                                    * std::exp (read ((float) j * formantFactor * 0.5f)
                                                                - env[(size_t) (j / 2)]);
    }
}

void LiteralEngine::synthesise (int mode, bool forced)
{
    const bool shifted = formantFactor != 1.0f;
    if (shifted)
        formants();
    // Above pitch 1, output is read faster, so main bins at and above h/pitch are zeroed. At pitch
    // 2 with h 512, only bins 0..255 are kept.
    const int limit = currentPitch > 1.0f ? (int) ((float) h / currentPitch) : h;

    // The resynthesis phase rule for one bin; returns the amplitude to use.
    const auto phaseRule = [&] (float a, float& oRe, float& oIm, float fRe, float fIm, int counter)
    {
        // Unless forced, a bin whose counter is 0 takes the analysed phasor as its output phase.
        // Otherwise single and closing advance the phase by the measured step, while leading and
        // skipped passes give the bin no amplitude and leave its phase alone.
        if (! forced && counter == 0)
        {
            oRe = fRe;
            oIm = fIm;
        }
        else if (mode == single || mode == closing)
        {
            const float re = oRe * fRe - oIm * fIm, im = oRe * fIm + oIm * fRe;
            oRe = re;
            oIm = im;
        }
        else
            a = 0.0f;
        return a;
    };

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& frame = fhtBuff2[(size_t) ch];
        const auto& magn = shifted ? fhtMagnForm[(size_t) ch] : fhtMagn[(size_t) ch];
        auto& o = fhtOutputPhase[(size_t) ch];
        const auto& f = fhtFreq[(size_t) ch];
        for (int k = 0; k < limit; ++k)
        {
            const float a = phaseRule (synthesisScale * magn[(size_t) k], o[(size_t) k], o[(size_t) (h + k)],
                                       f[(size_t) k], f[(size_t) (h + k)], locks[(size_t) k]);
            const float w = 1.0f - crossover[(size_t) (2 * k)];
            frame[(size_t) k] = a * o[(size_t) k] * w;
            frame[(size_t) (h + k)] = a * o[(size_t) (h + k)] * w;
        }
        // The last 64 kept bins are scaled by the falling half of outputWindow, read from index h
        // in steps of h/64. There is no taper when nothing is cut or when 64 or fewer bins remain.
        if (limit < h && limit > 64)
            for (int m = 0; m < 64; ++m)
            {
                const float g = outputWindow[(size_t) (h + m * h / 64)];
                frame[(size_t) (limit - 64 + m)] *= g;
                frame[(size_t) (h + limit - 64 + m)] *= g;
            }
        for (int k = limit; k < h; ++k)
            frame[(size_t) k] = frame[(size_t) (h + k)] = 0.0f;
        inverseTransform (frame);

        auto& bass = bassBuff3[(size_t) ch];
        const auto& bassMagnitudes = shifted ? bassMagnForm[(size_t) ch] : bassMagn[(size_t) ch];
        auto& bo = bassOutputPhase[(size_t) ch];
        const auto& bf = bassFreq[(size_t) ch];
        // The bass frame is cleared first because only bins below bassBins and their pairs at n+j
        // are set.
        std::fill (bass.begin(), bass.end(), 0.0f);
        for (int j = 0; j < bassBins; ++j)
        {
            const float a = phaseRule (synthesisScale * bassMagnitudes[(size_t) j], bo[(size_t) j],
                                       bo[(size_t) (bassBins + j)], bf[(size_t) j], bf[(size_t) (bassBins + j)],
                                       bassLocks[(size_t) j]);
            const float w = crossover[(size_t) j];
            bass[(size_t) j] = a * bo[(size_t) j] * w;
            bass[(size_t) (n + j)] = a * bo[(size_t) (bassBins + j)] * w;
        }
        inverseTransform (bass);
    }

    for (int ch = 0; ch < channels; ++ch)
    {
        auto& out = outBuff[(size_t) ch];
        const auto& main = fhtBuff2[(size_t) ch];
        const auto& bass = bassBuff3[(size_t) ch];
        // single and leading shift outBuff left by one hop, then overlap-add the 2n bass frame and
        // the n main frame; the last hop gets the bass frame alone. closing adds onto the
        // unshifted buffer with gain g, and skipped adds nothing.
        if (mode == single || mode == leading)
        {
            for (int j = 0; j < 2 * n - hop; ++j)
                out[(size_t) j] = bassOutputWindow[(size_t) j] * bass[(size_t) j] + out[(size_t) (j + hop)];
            for (int j = 2 * n - hop; j < 2 * n; ++j)
                out[(size_t) j] = bassOutputWindow[(size_t) j] * bass[(size_t) j];
            for (int j = 0; j < n; ++j)
                out[(size_t) j] += outputWindow[(size_t) j] * main[(size_t) j];
        }
        else if (mode == closing)
        {
            // At headSpeed 1, g = 1.5 - 0.09 = 1.41.
            const float g = 1.5f - 0.09f * std::pow (headSpeed, 0.25f);
            for (int j = 0; j < 2 * n; ++j)
                out[(size_t) j] += bassOutputWindow[(size_t) j] * bass[(size_t) j] * g;
            for (int j = 0; j < n; ++j)
                out[(size_t) j] += outputWindow[(size_t) j] * main[(size_t) j] * g;
        }
    }
}

void LiteralEngine::renormalise()
{
    // Once more than 80000 frames of hops have passed, the stored phasors are rescaled to unit
    // length, undoing drift from repeated complex products. The 1e-8 keeps a zero phasor finite,
    // and main bins at or above the pitch limit are left alone.
    renormCounter += hop;
    if (renormCounter <= 80000)
        return;
    renormCounter = 0;
    const int limit = currentPitch > 1.0f ? (int) ((float) h / currentPitch) : h;
    const auto unit = [] (std::vector<float>& p, int count, int imag)
    {
        for (int k = 0; k < count; ++k)
        {
            const float re = p[(size_t) k], im = p[(size_t) (imag + k)];
            const float inverse = 1.0f / std::sqrt (re * re + im * im + 1e-8f);
            p[(size_t) k] = re * inverse;
            p[(size_t) (imag + k)] = im * inverse;
        }
    };
    for (int ch = 0; ch < channels; ++ch)
    {
        unit (bassOutputPhase[(size_t) ch], bassBins, bassBins);
        unit (bassInputPhase[(size_t) ch], bassBins, bassBins);
        unit (fhtOutputPhase[(size_t) ch], limit, h);
        unit (fhtInputPhase[(size_t) ch], limit, h);
    }
}

void LiteralEngine::writeOutput()
{
    // outBuff is read by linear interpolation, stepping by the pitch interpolated from tagOutput
    // at the same point. Frames with unreal tags still advance the position. process() then
    // subtracts hop, keeping the fractional carry.
    while (outputPosition < (double) hop)
    {
        const int i = (int) outputPosition;
        const float f = (float) (outputPosition - i);
        if (tagOutput[(size_t) i].real)
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto& out = outBuff[(size_t) ch];
                output.push_back (out[(size_t) i] + (out[(size_t) (i + 1)] - out[(size_t) i]) * f);
            }
        const float p = tagOutput[(size_t) i].pitch
                        + (tagOutput[(size_t) (i + 1)].pitch - tagOutput[(size_t) i].pitch) * f;
        currentPitch = p;
        outputPosition += p;
    }
}

// Worked at n 1024 and pitch 1: speed 1 adds 256, consumes one hop and the pass is single. Speed 2
// adds 512, so the first hop is synthesised as leading, a second hop is loaded and the pass
// closes. Speed 0.5 adds 128, so every other pass consumes nothing and single resynthesises the
// same spectra with advanced phases.
void LiteralEngine::process()
{
    // headSpeed starts from the first output tag, and load() replaces it with the head of the
    // feed.
    headSpeed = tagOutput[0].speed;
    int needed = framesNeeded();
    if (inputAvailable < needed)
        return;
    while (inputAvailable >= hop)
    {
        load();
        stretchAccumulator += hopSum (0, false);
        int mode = single;
        if (stretchAccumulator >= hop)
        {
            int i = 0;
            do
            {
                // When input runs short, the loop stops and leaves the rest of the accumulator for
                // a later call.
                if (inputAvailable < hop)
                    break;
                renormalise();
                stretchAccumulator -= hop;
                if (i > 0)
                    load();
                analyse();
                // primeCountdown only falls, by a hop per analysis, so framesNeeded() stops asking
                // for 2n after the first one.
                if (primeCountdown != 0)
                    primeCountdown -= hop;
                if (stretchAccumulator >= hop)
                {
                    ++i;
                    synthesise (i == 1 ? leading : skipped, false);
                }
                inputAvailable -= hop;
                analysisWrite = (analysisWrite + hop) & (2 * n - 1);
                inputRead = (inputRead + hop) & ringMask;
            } while (stretchAccumulator >= hop);
            mode = i > 0 ? closing : single;
        }
        synthesise (mode, false);
        writeOutput();
        outputPosition -= hop;
        needed = framesNeeded();
        if (inputAvailable < needed)
            break;
    }
}

std::vector<float> LiteralEngine::finish()
{
    process();
    // Silent frames not marked real are appended until a hop is pending. Then 2n more are appended
    // and processed each round until the pending count is no longer above target. writeOutput()
    // emits nothing for these frames.
    while (inputAvailable < hop)
        pushFrame (nullptr, false);
    const int target = inputAvailable;
    do
    {
        for (int k = 0; k < 2 * n; ++k)
            pushFrame (nullptr, false);
        process();
    } while (inputAvailable > target);
    return output;
}
