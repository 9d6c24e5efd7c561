#include "FileRender.h"

#include "FileFingerprint.h"
#include "Player.h"
#include "SessionCheck.h"
#include "SessionPlayback.h"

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

// The session's play range, or its loop named by --loop, as the player's range; --start and
// --end, applied after it, still change it.
juce::Result applySessionRange (const RenderOptions& options, Player& player,
                                const std::function<void (const juce::String&)>& warn)
{
    if (! options.session)
        return juce::Result::ok();

    const SessionSource loaded { options.input.getFileName(), FileFingerprint::of (options.input) };
    const auto checked = checkSession (*options.session, options.sessionFile.getFileName(), loaded,
                                       SessionPlayback::waveSeconds (player));

    if (checked.notice.isNotEmpty() && warn)
        warn (checked.notice);

    const auto& session = *checked.session;

    if (options.loopName.isEmpty())
    {
        SessionPlayback::applyRange (player, session.sound.range);
        return juce::Result::ok();
    }

    juce::StringArray names;

    for (const auto& loop : session.loops)
    {
        if (loop.name == options.loopName)
        {
            SessionPlayback::applyRange (player, loop.span);
            return juce::Result::ok();
        }

        names.add ("'" + loop.name + "'");
    }

    return fail ("--loop", "no loop named '" + options.loopName + "' in " + options.sessionFile.getFullPathName()
                               + (names.isEmpty() ? juce::String (" (it has none inside the wave)")
                                                  : " (it has " + names.joinIntoString (", ") + ")"));
}

// What a load has to say (it succeeded, but the user should know something) goes out as warnings.
class LoadNotices final : private Player::Listener
{
public:
    LoadNotices (Player& playerToWatch, const std::function<void (const juce::String&)>& warnWith)
        : player (playerToWatch),
          warn (warnWith)
    {
        player.addListener (this);
    }

    ~LoadNotices() override { player.removeListener (this); }

private:
    void loadNoticed (const juce::File&, const juce::String& line) override
    {
        if (warn)
            warn (line);
    }

    Player& player;
    const std::function<void (const juce::String&)>& warn;
};

void applyParameters (const RenderOptions& options, Player& player)
{
    player.setSpeedControl (options.speedControl);
    player.setPitch (0, options.pitchA);
    player.setFormant (0, options.formantA);
    player.setPitch (1, options.pitchB);
    player.setFormant (1, options.formantB);
    player.setMix (options.mix);
    player.setPart (0, options.partA);
}
} // namespace

juce::Result renderToFile (const RenderOptions& options, const ProgressMonitor& monitor,
                           const std::function<void (const juce::String&)>& warn)
{
    Player player;

    if (options.rate)
        player.setOutputSampleRate (*options.rate);

    ProgressMonitor loading;
    loading.shouldStop = monitor.shouldStop;
    const LoadNotices notices (player, warn);

    if (const auto loaded = player.loadNow (options.input, loading); loaded.failed())
        return fail (options.input, loaded.getErrorMessage());

    // Said as the command line means it: there is no playing here, only an input and an output.
    if (player.checkNotCurrentFile (options.output).failed())
        return fail (options.output, "this is the input file; writing the output onto it would destroy it, so "
                                     "name another output file");

    if (const auto fromSession = applySessionRange (options, player, warn); fromSession.failed())
        return fromSession;

    if (const auto ranged = applyRange (options, player); ranged.failed())
        return ranged;

    applyParameters (options, player);

    if (warn && options.partA.part != PartChoice::all && player.getMissingImageReason().isNotEmpty())
        warn ("--part: " + player.getMissingImageReason() + "; the whole input is rendered");

    return player.renderNow (options.output, options.outputSettings, monitor);
}
