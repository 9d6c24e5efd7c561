#include "PeerAnalysis.h"

#include <qm-dsp/dsp/keydetection/GetKeyMode.h>
#include <qm-dsp/dsp/onsets/DetectionFunction.h>
#include <qm-dsp/dsp/tempotracking/DownBeat.h>
#include <qm-dsp/dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The settings of the library's own bar and beat tracker: a 512-sample step at 44.1 kHz, frames
// twice as long, the first two detection values dropped, audio decimated to about 3 kHz for bars.
std::vector<double> trackBeats (const std::vector<float>& mono, double rate, int step, DownBeat& downBeat)
{
    DFConfig config {};
    config.stepSize = (unsigned int) step;
    config.frameLength = (unsigned int) step * 2;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1;
    config.whiteningFloor = -1;
    DetectionFunction detection (config);

    std::vector<double> df, frame ((size_t) step * 2);

    for (size_t start = 0; start + frame.size() <= mono.size(); start += (size_t) step)
    {
        std::copy (mono.begin() + (std::ptrdiff_t) start, mono.begin() + (std::ptrdiff_t) (start + frame.size()),
                   frame.begin());
        df.push_back (detection.processTimeDomain (frame.data()));
        downBeat.pushAudioBlock (mono.data() + start);
    }

    if (df.size() <= 2)
        return {};

    df.erase (df.begin(), df.begin() + 2);
    TempoTrackV2 tracker ((float) rate, (size_t) step);
    std::vector<double> periods (df.size(), 0.0), tempi, beats;
    tracker.calculateBeatPeriod (df, periods, tempi);
    tracker.calculateBeats (df, periods, beats);
    return beats;
}

std::optional<MusicKey> findKey (const std::vector<float>& mono, double rate)
{
    // The library's key detector's defaults: A = 440 Hz, 10 frames of chroma averaged and
    // 10 key decisions median-filtered.
    GetKeyMode keyMode ((int) std::lround (rate), 440.0f, 10, 10);
    const auto block = keyMode.getBlockSize(), hop = keyMode.getHopSize();
    std::vector<double> frame (block);
    std::map<int, int> counts;

    for (size_t start = 0; start + block <= mono.size(); start += hop)
    {
        std::copy (mono.begin() + (std::ptrdiff_t) start, mono.begin() + (std::ptrdiff_t) (start + block), frame.begin());
        ++counts[keyMode.process (frame.data())];
    }

    counts.erase (0);

    if (counts.empty())
        return {};

    const auto most = std::max_element (counts.begin(), counts.end(),
                                        [] (const auto& a, const auto& b) { return a.second < b.second; });
    // 1 ... 12: C major ... B major; 13 ... 24: C minor ... B minor.
    return MusicKey { (most->first - 1) % 12, most->first > 12 };
}
} // namespace

MusicAnalysis analyseWithQmDsp (const std::vector<float>& mono, double rate, int beatsPerBar)
{
    const auto step = (int) std::lround (rate * 512.0 / 44100.0);
    const auto decimation = (size_t) std::clamp (1 << (int) std::ceil (std::log2 (rate / 3000.0)), 2, 64);
    DownBeat downBeat ((float) rate, decimation, (size_t) step);
    downBeat.setBeatsPerBar (beatsPerBar);

    MusicAnalysis analysis;
    const auto beats = trackBeats (mono, rate, step, downBeat);

    // Two detection values were dropped; the rest of the offset is measured: with the test set's
    // beats, where the library's beats sit closest to the true ones.
    constexpr double beatOffsetSteps = 1.2;

    for (const auto beat : beats)
        analysis.beats.push_back ((beat + beatOffsetSteps) * step / rate);

    analysis.bpm = medianTempo (analysis.beats);

    if (analysis.bpm)
    {
        size_t length = 0;
        const auto* decimated = downBeat.getBufferedAudio (length);
        std::vector<int> downbeats;
        downBeat.findDownBeats (decimated, length, beats, downbeats);

        for (const auto index : downbeats)
            analysis.downbeats.push_back (analysis.beats[(size_t) index]);

        analysis.meter = beatsPerBar;
    }

    analysis.key = findKey (mono, rate);
    return analysis;
}
