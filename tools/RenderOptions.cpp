/*
 * Turns the velmar-render command line into a RenderOptions and builds its usage text.
 * parseRenderOptions reads a --session file first through readSession, so that options given
 * beside it overwrite its controls. It then walks the arguments once: it handles the flags itself,
 * passes each valued option to parseValueOption and collects the positional arguments.
 * parseValueOption checks the fixed names first and then two tables of ranged numeric options.
 * After the walk come the rules that span options and the resolving of INPUT and OUTPUT against
 * the working directory. Every failure is one line of the form "where: reason".
 */
#include "RenderOptions.h"

#include "NumberText.h"
#include "SpeedScale.h"
#include "Velmar.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Semitone range of the pitch and formant controls: what the engine takes.
constexpr double lowestSemitones = VelmarLimits::lowestSemitones, highestSemitones = VelmarLimits::highestSemitones;
// Output rates the engine runs at.
constexpr juce::int64 lowestRate = VelmarLimits::lowestSampleRate, highestRate = VelmarLimits::highestSampleRate;
// The widest ranges of sample size and quality over all formats; OutputFormat judges each format.
constexpr juce::int64 fewestBits = 16, mostBits = 32, lowestQuality = 0, highestQuality = 10;
// What --float stands for.
constexpr int floatBits = 32;

// Every failure message goes through here, so it has one shape: fail ("--rate", "'abc' is not a
// whole number") gives "--rate: 'abc' is not a whole number".
juce::Result fail (const juce::String& where, const juce::String& reason)
{
    return juce::Result::fail (where + ": " + reason);
}

// Reads base-10 text, trimmed first, and returns nothing unless the whole text is consumed. So
// "12x" fails and "-5" parses as -5, which the range check then rejects for --start.
std::optional<juce::int64> parseWholeNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    // strtoll sets errno only on error, so an ERANGE left over from an earlier call would
    // otherwise reject a valid number.
    errno = 0;
    const auto value = std::strtoll (utf8.c_str(), &end, 10);

    // The empty check is needed: on "" strtoll leaves end at the start, which is also the end of
    // the text, so "" would otherwise read as 0. A value beyond the int64 range sets ERANGE and
    // fails instead of being clamped.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || errno == ERANGE)
        return {};

    return (juce::int64) value;
}

juce::Result parseSpeed (const juce::String& option, const juce::String& text, RenderOptions& options)
{
    // Trailing percent signs are dropped before parsing, so "150%" and "150" both read as 150.
    const auto number = parseFiniteNumber (text.trimEnd().trimCharactersAtEnd ("%"));

    if (! number)
        return fail (option, "'" + text + "' is not a number");

    const auto percent = *number;

    // Negative percents mean backwards, so the message gives both the forward and the backward
    // reach.
    if (! SpeedReach::contains (percent))
        return fail (option, text + " is outside " + juce::String (SpeedReach::slowest) + " ... "
                                 + juce::String (SpeedReach::fastest) + " (forwards) and -"
                                 + juce::String (SpeedReach::fastestBackwards) + " ... -"
                                 + juce::String (SpeedReach::slowest) + " (backwards)");

    // The control value is stored, not the percent. Because the session is read before the walk,
    // this overwrites the speed a session set.
    options.speedControl = controlForPlaybackPercent (percent);
    return juce::Result::ok();
}

// An option that takes a number within [low, high] and stores it.
struct NumberOption
{
    const char* name;
    // Inclusive bounds, checked in parseValueOption before store is called.
    double low, high;
    // Writes the checked value into its field as a float.
    std::function<void (RenderOptions&, double)> store;
};

const std::vector<NumberOption>& numberOptions()
{
    // Built once and shared. Every entry writes configuration A's controls or the mix.
    // --part-amount is typed in percent but stored as a fraction, so 50 becomes 0.5.
    static const std::vector<NumberOption> table {
        { "--pitch", lowestSemitones, highestSemitones, [] (RenderOptions& o, double v) { o.pitchA = (float) v; } },
        { "--formant", lowestSemitones, highestSemitones, [] (RenderOptions& o, double v) { o.formantA = (float) v; } },
        { "--pitch-b", lowestSemitones, highestSemitones, [] (RenderOptions& o, double v) { o.pitchB = (float) v; } },
        { "--formant-b", lowestSemitones, highestSemitones, [] (RenderOptions& o, double v) { o.formantB = (float) v; } },
        { "--mix", 0.0, 1.0, [] (RenderOptions& o, double v) { o.mix = (float) v; } },
        { "--part-width", VelmarLimits::narrowestPartWidth, VelmarLimits::widestPartWidth,
          [] (RenderOptions& o, double v) { o.partA.width = (float) v; } },
        { "--part-amount", 0.0, 100.0, [] (RenderOptions& o, double v) { o.partA.amount = (float) (v / 100.0); } },
    };
    return table;
}

// An option that takes a whole number within [low, high].
struct WholeOption
{
    const char* name;
    // A high of the int64 maximum means no upper bound, and parseValueOption then words the error
    // as "is below".
    juce::int64 low, high;
    std::function<void (RenderOptions&, juce::int64)> store;
};

const std::vector<WholeOption>& wholeOptions()
{
    // --start may be 0, but --end must be at least 1. The --bits and --quality ranges are the
    // widest over all formats; OutputFormat::check judges the chosen format at the end of parsing.
    static const std::vector<WholeOption> table {
        { "--start", 0, std::numeric_limits<juce::int64>::max(), [] (RenderOptions& o, juce::int64 v) { o.start = v; } },
        { "--end", 1, std::numeric_limits<juce::int64>::max(), [] (RenderOptions& o, juce::int64 v) { o.end = v; } },
        { "--rate", lowestRate, highestRate, [] (RenderOptions& o, juce::int64 v) { o.rate = (int) v; } },
        { "--bits", fewestBits, mostBits,
          [] (RenderOptions& o, juce::int64 v) { o.outputSettings.bitsPerSample = (int) v; } },
        { "--quality", lowestQuality, highestQuality,
          [] (RenderOptions& o, juce::int64 v) { o.outputSettings.quality = (int) v; } },
    };
    return table;
}

juce::String rangeText (double low, double high)
{
    return juce::String (low) + " ... " + juce::String (high);
}

// Shared by readSession and parseValueOption, so that both match the same spelling.
constexpr const char* sessionOption = "--session";

// Reads the file named by --session, if any, and starts the options from its controls. Only a
// file that holds no session at all fails; parts it could not use are reported with the render.
juce::Result readSession (const juce::StringArray& arguments, RenderOptions& options)
{
    // indexOf finds the first --session only. A later one is passed over by parseValueOption
    // unread.
    const auto at = arguments.indexOf (sessionOption);
    const auto endOfOptions = arguments.indexOf ("--");

    // A --session after "--" is a file name rather than an option, so it is not read.
    if (at < 0 || (endOfOptions >= 0 && at > endOfOptions))
        return juce::Result::ok();

    if (at + 1 >= arguments.size())
        return fail (sessionOption, "needs a value");

    // Relative names resolve against the working directory, as INPUT and OUTPUT do.
    options.sessionFile = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[at + 1]);
    auto reading = SessionFile::read (options.sessionFile);

    // Only a reading with no session fails here. reading.failure supplies the reason after the
    // file's full path.
    if (! reading.session)
        return fail (sessionOption, options.sessionFile.getFullPathName() + ": " + reading.failure);

    // Both configurations are copied. partB can be set only here, since no option writes it.
    const auto& sound = reading.session->sound;
    options.speedControl = controlForPlaybackPercent (sound.speedPercent);
    options.pitchA = (float) sound.pitch[0];
    options.formantA = (float) sound.formant[0];
    options.pitchB = (float) sound.pitch[1];
    options.formantB = (float) sound.formant[1];
    options.mix = (float) sound.mix;
    options.partA = sound.part[0];
    options.partB = sound.part[1];
    // The whole reading is kept, so that --loop can be checked against it after the walk.
    options.session = std::move (reading);
    return juce::Result::ok();
}

// Handles an option with a value; `known` tells whether the name was one of them.
juce::Result parseValueOption (const juce::String& option, const juce::String& value, RenderOptions& options, bool& known)
{
    // Set up front; only the fall-through at the end clears it, after no name has matched.
    known = true;

    if (option == "--speed")
        return parseSpeed (option, value, options);

    // Read before the other options, so that those given beside it change what it set.
    if (option == sessionOption)
        return juce::Result::ok();

    // Only part and position of configuration A change. Width, amount, band and focus keep what
    // the session or other options set.
    if (option == "--part")
    {
        const auto chosen = PartSettings::parsePart (value);

        if (! chosen)
            return fail (option, "'" + value + "' is not sides, centre, all or a position from -1 to 1");

        options.partA.part = chosen->part;
        options.partA.position = chosen->position;
        return juce::Result::ok();
    }

    // Both options take the same LOW-HIGH form; the ternaries pick which pair of fields receives
    // it.
    if (option == "--band" || option == "--focus")
    {
        const auto band = PartSettings::parseBand (value);

        if (! band)
            return fail (option, "'" + value + "' is not LOW-HIGH in Hz with LOW below HIGH, such as 120-9000");

        auto& part = options.partA;
        (option == "--band" ? part.bandLow : part.focusLow) = band->getStart();
        (option == "--band" ? part.bandHigh : part.focusHigh) = band->getEnd();
        return juce::Result::ok();
    }

    if (option == "--loop")
    {
        // The name is stored as given. The need for --session is checked after the walk.
        options.loopName = value;
        return juce::Result::ok();
    }

    // Linear scan; the names are distinct, so at most one entry matches.
    for (const auto& entry : numberOptions())
    {
        if (option != entry.name)
            continue;

        const auto number = parseFiniteNumber (value);

        if (! number)
            return fail (option, "'" + value + "' is not a number");

        if (*number < entry.low || *number > entry.high)
            return fail (option, value + " is outside " + rangeText (entry.low, entry.high));

        entry.store (options, *number);
        return juce::Result::ok();
    }

    for (const auto& entry : wholeOptions())
    {
        if (option != entry.name)
            continue;

        const auto number = parseWholeNumber (value);

        if (! number)
            return fail (option, "'" + value + "' is not a whole number");

        // For example, --start -5 gives "--start: -5 is below 0", and --bits 8 gives "--bits: 8 is
        // outside 16 ... 32".
        if (*number < entry.low || *number > entry.high)
            return fail (option,
                         value
                             + (entry.high == std::numeric_limits<juce::int64>::max()
                                    ? " is below " + juce::String (entry.low)
                                    : " is outside " + juce::String (entry.low) + " ... " + juce::String (entry.high)));

        entry.store (options, *number);
        return juce::Result::ok();
    }

    // The caller turns this into "unknown option"; returning ok lets it tell an unknown name from
    // a bad value.
    known = false;
    return juce::Result::ok();
}

// --analyse reads one file and writes nothing: of the other options only --quiet applies.
juce::Result parseAnalyseOptions (const juce::StringArray& arguments, const juce::StringArray& positional,
                                  RenderOptions& options)
{
    // Every argument is checked, so any option with a value, such as --pitch, fails here, even if
    // it parsed during the walk.
    for (const auto& argument : arguments)
        if (argument.startsWith ("--") && argument != "--analyse" && argument != "--quiet")
            return fail (argument, "cannot be combined with --analyse");

    if (positional.isEmpty())
        return juce::Result::fail ("--analyse needs an INPUT file (see --help)");

    if (positional.size() > 1)
        return fail (positional[1], "unexpected argument; --analyse takes only INPUT");

    // OUTPUT and the other options are left as parsed; only input is set.
    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    return juce::Result::ok();
}
} // namespace

juce::Result parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    // The session is applied before the walk, so that every option given beside it overwrites what
    // it set, whatever its position.
    if (const auto read = readSession (arguments, options); read.failed())
        return read;

    juce::StringArray positional;
    // These flags are only noted during the walk, because the rules that use them hold whatever
    // order the options come in.
    bool naturalise = false, formantGiven = false, formantBGiven = false, floatGiven = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // "--" ends the options: a file name after it may begin with a dash.
        if (argument == "--")
        {
            // Everything after "--" is positional, even text that looks like an option.
            for (int j = i + 1; j < arguments.size(); ++j)
                positional.add (arguments[j]);

            break;
        }

        // A lone "-" is treated as a positional argument, not an option.
        if (! argument.startsWith ("-") || argument == "-")
        {
            positional.add (argument);
            continue;
        }

        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--float")
            floatGiven = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--analyse")
            options.analyse = true;
        else if (argument == "--naturalise")
            naturalise = true;
        else
        {
            // The next argument is taken as the value even when it begins with a dash, so "--pitch
            // -3" works.
            const auto hasValue = i + 1 < arguments.size();
            bool known = false;
            // This is called even without a value, with an empty string, so that a misspelt last
            // option is reported as unknown rather than as needing a value.
            const auto result = parseValueOption (argument, hasValue ? arguments[i + 1] : juce::String(), options, known);

            if (! known)
                return fail (argument, "unknown option (see --help)");

            if (! hasValue)
                return fail (argument, "needs a value");

            if (result.failed())
                return result;

            // Only formants typed on the command line count. Formants from a session do not block
            // --naturalise; it overwrites them.
            formantGiven = formantGiven || argument == "--formant";
            formantBGiven = formantBGiven || argument == "--formant-b";
            // Skips the value just consumed.
            ++i;
        }
    }

    // --help wins over the checks below, but an error found during the walk has already been
    // returned.
    if (options.help)
        return juce::Result::ok();

    if (options.analyse)
        return parseAnalyseOptions (arguments, positional, options);

    if (positional.size() < 2)
        return juce::Result::fail ("needs an INPUT file and an OUTPUT file (see --help)");

    if (positional.size() > 2)
        return fail (positional[2], "unexpected argument; only INPUT and OUTPUT are taken");

    // options.session is set only by readSession, so this holds whatever position --loop had.
    if (options.loopName.isNotEmpty() && ! options.session)
        return fail ("--loop", "names a loop of a session and needs --session");

    // The message names --formant when both were given.
    if (naturalise && (formantGiven || formantBGiven))
        return fail ("--naturalise", "sets the formants itself and cannot be combined with "
                                         + juce::String (formantGiven ? "--formant" : "--formant-b"));

    if (naturalise)
    {
        // It uses the final pitches, from the session or the options: --pitch 5 gives formant A
        // -5.
        options.formantA = -options.pitchA;
        options.formantB = -options.pitchB;
    }

    // Compared only when both were typed. For example, --start 100 --end 100 fails with "--end:
    // 100 is not after --start 100".
    if (options.start && options.end && *options.end <= *options.start)
        return fail ("--end", juce::String (*options.end) + " is not after --start " + juce::String (*options.start));

    auto& bits = options.outputSettings.bitsPerSample;

    // --float together with --bits 32 is accepted; --float with --bits 24 fails.
    if (floatGiven && bits && *bits != floatBits)
        return fail ("--float", "means 32-bit float and contradicts --bits " + juce::String (*bits));

    if (floatGiven)
        bits = floatBits;

    // Both files resolve against the working directory. Checks on the input itself wait for the
    // load.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    options.input = cwd.getChildFile (positional[0]);
    options.output = cwd.getChildFile (positional[1]);

    // Before anything is loaded: a format that cannot be written should not cost a whole render.
    // A folder named as the output is reported as a folder, with the other output checks.
    if (const auto writable = OutputFormat::check (options.output, options.outputSettings);
        writable.failed() && ! options.output.isDirectory())
        return fail (options.output.getFullPathName(), writable.getErrorMessage());

    return juce::Result::ok();
}

// The semitone and rate ranges come from the same constants that the parsing checks use, so the
// help text and the error messages agree.
juce::String renderUsage()
{
    const auto semitones = "(" + juce::String (lowestSemitones) + " ... " + juce::String (highestSemitones) + ")";
    const auto rates = "(" + juce::String (lowestRate) + " ... " + juce::String (highestRate) + ")";

    return "usage: velmar-render INPUT OUTPUT [options]\n"
           "       velmar-render --analyse INPUT [--quiet]\n"
           "\n"
           "Renders the play range of INPUT once through configurations A and B and their mix,\n"
           "exactly as the program's \"save output\" does, and writes OUTPUT in the format that its\n"
           "extension names: .wav, .aiff or .aif, .flac, or .ogg (Ogg Vorbis).\n"
           "\n"
           "  --speed PCT      percent of the original speed: 25 ... 400 forwards, -100 ... -25 backwards\n"
           "  --pitch ST       pitch shift of configuration A in semitones "
           + semitones
           + "\n"
             "  --formant ST     formant shift of configuration A in semitones "
           + semitones
           + "\n"
             "  --pitch-b ST     pitch shift of configuration B\n"
             "  --formant-b ST   formant shift of configuration B\n"
             "  --naturalise     set each configuration's formant shift to minus its pitch shift\n"
             "  --mix X          A-to-B mix (0 ... 1); configurations with the same pitch, formant, part\n"
             "                   and focus play A alone\n"
             "  --part P         what configuration A keeps of the stereo image: sides (the centre goes),\n"
             "                   centre (only the centre stays), all (default) or a position from -1\n"
             "                   (left) to 1 (right) to keep alone; needs a stereo INPUT\n"
             "  --part-width W   half-width of the part's soft window on the -1 ... 1 scale (0.05 ... 1,\n"
             "                   default 0.25)\n"
             "  --part-amount PCT  how far what the part removes goes down (0 ... 100, default 100)\n"
             "  --band LOW-HIGH  the part acts between these frequencies in Hz only (default: all of\n"
             "                   them); 120-9000 takes a voice and leaves bass and cymbals\n"
             "  --focus LOW-HIGH band focus of configuration A: a gentle low cut at LOW and high cut\n"
             "                   at HIGH, in Hz (e.g. 0-300 for the bass, 120-9000 for a voice)\n"
             "  --start SAMPLE   first sample of the play range, in samples at the output rate\n"
             "  --end SAMPLE     end of the play range (exclusive), in samples at the output rate\n"
             "  --session FILE   take speed, pitches, formants, parts, mix and play range from a session\n"
             "                   file (.velmar, as Velmar exports it); the options above change what\n"
             "                   they name (--part and its options configuration A's)\n"
             "  --loop NAME      with --session: render the session's loop of that name\n"
             "  --rate HZ        output rate "
           + rates
           + "; default: the file's own rate when it\n"
             "                   lies in that range, otherwise 48000\n"
             "  --bits N         sample size: 16 (default) or 24 bits, or 32 for 32-bit float (WAV only);\n"
             "                   FLAC takes 16 or 24, Ogg Vorbis none\n"
             "  --float          the same as --bits 32\n"
             "  --quality Q      FLAC: compression level 1 ... 8 (default 5; the same samples, a smaller\n"
             "                   file at higher levels); Ogg Vorbis: quality 0 ... 10 (default 6, about\n"
             "                   192 kbit/s for stereo)\n"
             "  --analyse        instead of rendering, print INPUT's tempo, beats, bars (downbeats and\n"
             "                   beats per bar), key and tuning in cents against A = 440 Hz as JSON;\n"
             "                   null where none was found (no steady beat, no pitched sound)\n"
             "  --quiet          no progress bar\n"
             "  --help           show this text\n"
             "\n"
             "On any error: one line on stderr, exit code 1, and no output file.\n";
}
