#include "FileRender.h"

#include "Player.h"

namespace
{
juce::Result fail (const juce::File& file, const juce::String& reason)
{
    return juce::Result::fail (file.getFullPathName() + ": " + reason);
}

juce::Result fail (const char* option, const juce::String& reason)
{
    return juce::Result::fail (juce::String (option) + ": " + reason);
}

juce::Result applyRange (const RenderOptions& options, Player& player)
{
    const auto length = player.getLength();
    const auto lengthText = " (the wave has " + juce::String (length) + " samples at "
                            + juce::String (player.getWaveSampleRate(), 0) + " Hz)";

    if (options.start && *options.start >= length)
        return fail ("--start", juce::String (*options.start) + " is not inside the wave" + lengthText);

    if (options.end && *options.end > length)
        return fail ("--end", juce::String (*options.end) + " is beyond the end of the wave" + lengthText);

    if (options.end && ! options.start && *options.end <= player.getRangeStart())
        return fail ("--end", juce::String (*options.end) + " is not after the range start");

    if (options.start)
        player.setStartOrSeek (*options.start);

    if (options.end)
        player.setRangeEnd (*options.end);

    return juce::Result::ok();
}

void applyParameters (const RenderOptions& options, Player& player)
{
    player.setSpeedControl (options.speedControl);
    player.setPitch (0, options.pitchA);
    player.setFormant (0, options.formantA);
    player.setPitch (1, options.pitchB);
    player.setFormant (1, options.formantB);
    player.setMix (options.mix);
}
} // namespace

juce::Result renderToFile (const RenderOptions& options, const std::function<void (double)>& progress)
{
    Player player;

    if (options.rate)
        player.setOutputSampleRate (*options.rate);

    if (const auto loaded = player.loadNow (options.input); loaded.failed())
        return fail (options.input, loaded.getErrorMessage());

    if (const auto ranged = applyRange (options, player); ranged.failed())
        return ranged;

    applyParameters (options, player);

    ProgressMonitor monitor;
    monitor.progress = progress;
    return player.renderNow (options.output, options.outputSettings, monitor);
}
