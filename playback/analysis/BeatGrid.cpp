/*
 * Labels a rising list of beat times with bar and beat-in-bar numbers, then answers snapping,
 * readout and loop queries over them. The constructor counts bars from the first beat that matches
 * a downbeat; beats before it form a bar-0 pickup. steady, fromAnalysis and the re-counting
 * methods each build new time and downbeat lists and pass them through that constructor. Queries
 * use integer beat indices counted from beats[0] that may be negative or past the end; beatTime
 * and beatInBar carry the grid on beyond either end at the bpm from medianTempo.
 */
#include "BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// Downbeats come from the same analysis as the beats; a millisecond tells them apart from rounding.
constexpr double sameBeatSeconds = 0.001;
} // namespace

BeatGrid::BeatGrid (std::vector<double> times, const std::vector<double>& downbeats, int beatsPerBar)
    : meter (std::max (1, beatsPerBar)),
      bpm (medianTempo (times).value_or (0.0))
{
    const auto isDownbeat = [&] (double t)
    {
        return std::any_of (downbeats.begin(), downbeats.end(),
                            [t] (double d) { return std::abs (d - t) < sameBeatSeconds; });
    };

    auto first = std::find_if (times.begin(), times.end(), isDownbeat);
    // With no downbeat matched, firstDownbeat is 0, so there is no pickup and the first beat
    // starts bar 1.
    const auto firstDownbeat = first == times.end() ? 0 : (int) (first - times.begin());

    int bar = 1, beat = 0;

    for (int i = 0; i < (int) times.size(); ++i)
    {
        if (i < firstDownbeat)
        {
            // A pickup: its beats are the last of a bar 0.
            beats.push_back ({ times[(size_t) i], 0, std::max (1, meter - (firstDownbeat - i) + 1) });
            continue;
        }

        // A new bar starts at each later downbeat, or after meter beats when none comes, so an
        // early downbeat cuts a bar short.
        if (i > firstDownbeat && (isDownbeat (times[(size_t) i]) || beat >= meter))
        {
            ++bar;
            beat = 0;
        }

        beats.push_back ({ times[(size_t) i], bar, ++beat });
    }
}

std::optional<BeatGrid> BeatGrid::fromAnalysis (const MusicAnalysis& analysis)
{
    if (! analysis.hasGrid() || analysis.beats.size() < 2)
        return std::nullopt;

    return BeatGrid (analysis.beats, analysis.downbeats, analysis.meter.value_or (4));
}

BeatGrid BeatGrid::steady (double bpm, double downbeat, double lengthSeconds, int meter)
{
    const auto period = 60.0 / bpm, bar = period * meter;
    // The earliest beat at or after 0 on the downbeat's phase: bpm 120 and downbeat 1.3 give
    // period 0.5 and first 0.3.
    const auto first = downbeat - std::floor (downbeat / period) * period;
    std::vector<double> beats;

    for (auto t = first; t < lengthSeconds; t += period)
        beats.push_back (t);

    // Bars are counted from the recording's start, in step with the given downbeat.
    const auto barOne = downbeat - std::floor (downbeat / bar) * bar;
    // The beat nearest barOne becomes the only downbeat passed on, so the beats before it become
    // the pickup.
    const auto nearest = *std::min_element (beats.begin(), beats.end(),
                                            [barOne] (double a, double b)
                                            { return std::abs (a - barOne) < std::abs (b - barOne); });
    return BeatGrid (beats, { nearest }, meter);
}

std::vector<double> BeatGrid::times() const
{
    std::vector<double> result;

    for (const auto& b : beats)
        result.push_back (b.seconds);

    return result;
}

std::vector<double> BeatGrid::downbeatTimes() const
{
    std::vector<double> result;

    for (const auto& b : beats)
        if (b.beat == 1 && b.bar > 0)
            result.push_back (b.seconds);

    return result;
}

BeatGrid BeatGrid::doubled() const
{
    std::vector<double> more;

    for (size_t k = 0; k < beats.size(); ++k)
    {
        more.push_back (beats[k].seconds);

        // Midpoints go only between neighbours, so the last beat gets none.
        if (k + 1 < beats.size())
            more.push_back (0.5 * (beats[k].seconds + beats[k + 1].seconds));
    }

    // Bars of `meter` of the faster beats: the old bar lines stay, with one more between each two.
    return BeatGrid (more, downbeatTimes(), meter);
}

BeatGrid BeatGrid::halved() const
{
    // Every other beat, the downbeats among them.
    const auto downbeats = downbeatTimes();
    const auto first = downbeats.empty()
                           ? 0
                           : (int) (std::find_if (beats.begin(), beats.end(),
                                                  [&] (const Beat& b) { return b.seconds == downbeats.front(); })
                                    - beats.begin());
    std::vector<double> fewer;

    // Starting on the first downbeat's parity keeps it: a downbeat at index 3 keeps indices 1, 3,
    // 5 and so on.
    for (auto k = first % 2; k < (int) beats.size(); k += 2)
        fewer.push_back (beats[(size_t) k].seconds);

    return BeatGrid (fewer, downbeats, meter);
}

BeatGrid BeatGrid::withBarsOneBeatLater() const
{
    std::vector<double> later;

    // Each downbeat's next beat becomes a downbeat; the constructor then counts bars from the
    // first of them.
    for (size_t k = 0; k + 1 < beats.size(); ++k)
        if (beats[k].beat == 1 && beats[k].bar > 0)
            later.push_back (beats[k + 1].seconds);

    return BeatGrid (times(), later, meter);
}

BeatGrid BeatGrid::withMeter (int beatsPerBar) const
{
    const auto downbeats = downbeatTimes();
    // Only the first downbeat is kept, so later bars fall every beatsPerBar beats from it.
    return BeatGrid (times(), downbeats.empty() ? downbeats : std::vector<double> { downbeats.front() }, beatsPerBar);
}

double BeatGrid::beatTime (int k) const
{
    const auto last = (int) beats.size() - 1;
    const auto period = 60.0 / bpm;

    if (k < 0)
        return beats.front().seconds + k * period;

    if (k > last)
        return beats.back().seconds + (k - last) * period;

    return beats[(size_t) k].seconds;
}

int BeatGrid::indexAtOrBefore (double seconds) const
{
    // Before the first beat and past the last one the grid goes on at its tempo.
    if (seconds < beats.front().seconds)
        return (int) std::floor ((seconds - beats.front().seconds) * bpm / 60.0);

    const auto after = std::upper_bound (beats.begin(), beats.end(), seconds,
                                         [] (double t, const Beat& b) { return t < b.seconds; });
    // The last beat at or before `seconds`.
    const auto index = (int) (after - beats.begin()) - 1;

    if (index < (int) beats.size() - 1)
        return index;

    // Past the last beat whole periods are added: 1.2 s past it at 120 bpm gives last + 2.
    return index + (int) std::floor ((seconds - beats.back().seconds) * bpm / 60.0);
}

int BeatGrid::nearestIndex (double seconds) const
{
    const auto before = indexAtOrBefore (seconds);
    // A tie goes to the earlier beat.
    return seconds - beatTime (before) <= beatTime (before + 1) - seconds ? before : before + 1;
}

int BeatGrid::beatInBar (int k) const
{
    const auto last = (int) beats.size() - 1;
    const auto counted = [this] (int beatOfAnchor, int steps)
    { return ((beatOfAnchor - 1 + steps) % meter + meter) % meter + 1; };

    if (k < 0)
        return counted (beats.front().beat, k);

    if (k > last)
        return counted (beats.back().beat, k - last);

    return beats[(size_t) k].beat;
}

double BeatGrid::snap (double seconds, Snap snapTo) const
{
    if (snapTo == Snap::off)
        return seconds;

    if (snapTo == Snap::beat)
        return beatTime (nearestIndex (seconds));

    // The bar starts either side of the beat at or before `seconds`.
    const auto k = indexAtOrBefore (seconds);
    // The index of beat 1 of the bar holding beat k; for a pickup beat it lies before beats[0] and
    // beatTime extends back to it.
    const auto barStart = k - (beatInBar (k) - 1);
    const auto earlier = beatTime (barStart), later = beatTime (barStart + meter);
    return seconds - earlier <= later - seconds ? earlier : later;
}

std::string BeatGrid::barsAndBeats (double seconds) const
{
    if (seconds < beats.front().seconds)
        return {};

    const auto k = indexAtOrBefore (seconds);
    const auto last = (int) beats.size() - 1;

    if (k <= last)
        return std::to_string (beats[(size_t) k].bar) + "." + std::to_string (beats[(size_t) k].beat);

    // Past the last beat, counted on from it.
    const auto beyond = (k - last) + (beats.back().beat - 1);
    return std::to_string (beats.back().bar + beyond / meter) + "." + std::to_string (beyond % meter + 1);
}

std::pair<double, double> BeatGrid::bars (double seconds, int count) const
{
    // Clamped to beat 0, so a time before the grid takes the first beat's bar.
    auto k = std::max (0, indexAtOrBefore (seconds));
    k -= beatInBar (k) - 1;
    return { beatTime (k), beatTime (k + count * meter) };
}

double BeatGrid::beatFrom (double seconds, int steps) const
{
    return beatTime (nearestIndex (seconds) + steps);
}
