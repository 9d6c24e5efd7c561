/*
 * Loads a file through Player and runs MusicAnalyser over the decoded wave, then turns the result
 * into JSON. The caller's monitor is shared by both stages: its stop request reaches each one, and
 * its progress is split in half between the load and the analysis.
 */
#include "FileAnalysis.h"

#include "AnalysisJson.h"
#include "MusicAnalyser.h"
#include "Player.h"

namespace
{
// Of the progress bar: the load's share; the analysis takes the rest.
constexpr double loadShare = 0.5;
} // namespace

juce::Result analyseFile (const juce::File& input, const ProgressMonitor& monitor, std::string& json)
{
    Player player;
    ProgressMonitor loading;
    loading.shouldStop = monitor.shouldStop;
    // The load's fraction is scaled into the first half, so 0.6 is shown as 0.3.
    loading.progress = [&] (double fraction) { monitor.report (fraction * loadShare); };

    if (const auto loaded = player.loadNow (input, loading); loaded.failed())
        return juce::Result::fail (input.getFullPathName() + ": " + loaded.getErrorMessage());

    const auto& wave = player.getWave();
    const auto analysis = MusicAnalyser::analyse (wave.getArrayOfReadPointers(), wave.getNumChannels(),
                                                  wave.getNumSamples(), player.getWaveSampleRate(),
                                                  [&] (double fraction)
                                                  {
        // The analysis fills the second half, so 0.4 is shown as 0.5 + 0.4 × 0.5 = 0.7.
        monitor.report (loadShare + fraction * (1.0 - loadShare));
        return ! monitor.stopRequested();
    });

    // An empty analysis is reported as cancellation.
    if (! analysis)
        return juce::Result::fail (cancelledReason);

    json = analysisToJson (*analysis);
    return juce::Result::ok();
}
