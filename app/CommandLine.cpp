/*
 * Turns the program's arguments into one action: open the window with an optional file, print help
 * or the version, or refuse with a one-line reason. It also supplies the texts printed for help
 * and version. parse reads the arguments left to right. Only when nothing but opening the window
 * was asked does it check how many files were given and resolve the file against the working
 * directory.
 */
#include "CommandLine.h"

namespace
{
CommandLine refusal (const juce::String& problem)
{
    CommandLine result;
    result.action = CommandLine::Action::refuse;
    result.problem = problem;
    return result;
}
} // namespace

CommandLine CommandLine::parse (const juce::StringArray& arguments)
{
    CommandLine result;
    juce::StringArray files;
    bool optionsEnded = false;

    for (const auto& argument : arguments)
    {
        // A lone "-", anything after "--" and anything not starting with "-" is a file name.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
            files.add (argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (argument == "--help" || argument == "-h")
            result.action = Action::printHelp;
        else if (argument == "--version" || argument == "-v")
        {
            // Help wins in either order: "-v -h" and "-h -v" both print the help.
            if (result.action != Action::printHelp)
                result.action = Action::printVersion;
        }
        else
            return refusal (argument + ": unknown option (see --help)");
    }

    // Help or version ignores any file names given alongside, however many there are.
    if (result.action != Action::openWindow)
        return result;

    // One window holds one file; opening the first of several and dropping the rest unseen would
    // surprise whoever typed them.
    if (files.size() > 1)
        return refusal (files[1] + ": only one file can be opened at a time");

    // An absolute name is kept as given. A relative one is joined to the working directory, so
    // "music/a.wav" becomes that directory's music/a.wav.
    if (! files.isEmpty())
        result.fileToOpen = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);

    return result;
}

juce::String CommandLine::usage()
{
    return "usage: velmar [FILE]\n"
           "\n"
           "Plays an audio file through Velmar's spectral engine, with speed, pitch and formants\n"
           "changed independently while it plays. With FILE the window opens with it loaded.\n"
           "\n"
           "  -h, --help       show this text\n"
           "  -v, --version    show the version\n"
           "\n"
           "Renders without a window: velmar-render --help.\n";
}

juce::String CommandLine::versionLine()
{
    return juce::String ("velmar ") + JUCE_APPLICATION_VERSION_STRING + "\n";
}
