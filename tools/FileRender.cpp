#include "FileRender.h"

#include "FileFingerprint.h"
#include "Player.h"
#include "RenderInput.h"
#include "SessionCheck.h"
#include "SessionPlayback.h"
#include "SpeedScale.h"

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
        if (const auto applied = SessionPlayback::applyRange (player, session.sound.range); applied.failed())
            return fail ("--session", "its play range: " + applied.getErrorMessage());

        return juce::Result::ok();
    }

    juce::StringArray names;

    for (const auto& loop : session.loops)
    {
        if (loop.name == options.loopName)
        {
            if (const auto applied = SessionPlayback::applyRange (player, loop.span); applied.failed())
                return fail ("--loop", "'" + loop.name + "': " + applied.getErrorMessage());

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
    player.setPart (1, options.partB);
}

// The render's progress. A wave whose length the file only estimates is streamed to its end, so
// the range has no end to measure by: the estimate stands in for it.
ProgressMonitor renderProgress (const ProgressMonitor& monitor, const Player& player, const RenderInput& input,
                                const std::function<bool()>& streamFailed)
{
    ProgressMonitor rendering;
    rendering.shouldStop = [&monitor, streamFailed] { return monitor.stopRequested() || streamFailed(); };
    rendering.progress = [&monitor, &player, &input] (double fraction)
    {
        if (! input.getLength() && fraction < 1.0)
            fraction = juce::jlimit (0.0, 0.99, (double) player.getPlayPosition() / (double) input.getLengthEstimate());

        monitor.report (fraction);
    };
    return rendering;
}
} // namespace

juce::Result renderToFile (const RenderOptions& options, const ProgressMonitor& monitor,
                           const std::function<void (const juce::String&)>& warn)
{
    Player player;
    const LoadNotices notices (player, warn);

    // The header first: the play range is settled against the file's length before any audio is
    // decoded, and only what the range needs is (RenderInput). The decoder starts where --start
    // begins when the output keeps the file's rate, as it most often does.
    ProgressMonitor loading;
    loading.shouldStop = monitor.shouldStop;
    auto result = juce::Result::ok();
    const auto likelyFirstFrame = options.start && ! options.session
                                      ? ResampledStream::startFor (*options.start, 1.0, 1.0).firstInput
                                      : 0;
    const auto input = RenderInput::open (options.input,
                                          options.rate ? std::optional<double> (*options.rate) : std::nullopt,
                                          DecoderOptions::standard(), loading, result, likelyFirstFrame);

    if (input == nullptr)
        return fail (options.input, result.getErrorMessage());

    // A range taken from a session or the options is checked against the length, which formats
    // decoded front to back tell only at their end.
    const auto rangeGiven = options.session || options.start || options.end;

    if (rangeGiven && ! input->getLength())
        if (const auto found = input->findLength (loading); found.failed())
            return fail (options.input, found.getErrorMessage());

    auto described = input->describe();
    player.loadPrepared (described, options.input);

    // Said as the command line means it: there is no playing here, only an input and an output.
    if (player.checkNotCurrentFile (options.output).failed())
        return fail (options.output, "this is the input file; writing the output onto it would destroy it, so "
                                     "name another output file");

    if (const auto fromSession = applySessionRange (options, player, warn); fromSession.failed())
        return fromSession;

    if (const auto ranged = applyRange (options, player); ranged.failed())
        return ranged;

    // Engine B is built only when it will be heard: it costs as much to set up as engine A.
    applyParameters (options, player);
    const auto start = player.getRangeStart(), end = player.getRangeEnd();
    const auto backwards = playbackSpeedForControl (options.speedControl).backwards;
    PreparedWave prepared;

    if (result = input->prepare (start, end, backwards, player.isConfigurationBHeard(), prepared, loading);
        result.failed())
        return fail (options.input, result.getErrorMessage());

    // The parameters stay with the player; the range is set again on the wave that replaced the
    // one it was settled on.
    player.loadPrepared (prepared, options.input);
    player.setStartOrSeek (start);
    player.setRangeEnd (end);

    if (warn && options.partA.part != PartChoice::all && player.getMissingImageReason().isNotEmpty())
        warn ("--part: " + player.getMissingImageReason() + "; the whole input is rendered");

    const auto* streamed = input->getStreamedWave();
    const auto streamFailed = [streamed] { return streamed != nullptr && streamed->hasFailed(); };
    result = player.renderNow (options.output, options.outputSettings,
                               renderProgress (monitor, player, *input, streamFailed));

    if (streamFailed())
        return fail (options.input, streamed->getResult().getErrorMessage());

    // A streamed wave learns of damaged samples only as the render reads them.
    if (streamed != nullptr && streamed->heldSamples() && warn)
        warn (Player::samplesHeldNotice);

    return result;
}
