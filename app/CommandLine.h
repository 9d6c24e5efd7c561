#pragma once

#include <juce_core/juce_core.h>

// What `velmar` was asked for on its command line:
//     velmar                 open the window with nothing loaded
//     velmar FILE            open the window and load FILE (as the launcher's "Exec=velmar %f" does)
//     velmar --help | -h     print the usage and exit
//     velmar --version | -v  print "velmar 1.12" and exit
// "--" ends the options, so a file whose name starts with "-" can still be opened.
// Reading it needs neither the framework's message loop nor a display.
struct CommandLine
{
    enum class Action
    {
        openWindow,
        printHelp,
        printVersion,
        refuse // `problem` says why, in one line naming the argument at fault
    };

    Action action = Action::openWindow;
    juce::File fileToOpen; // absolute, relative names taken from the working directory; none: empty
    juce::String problem;

    // The arguments that follow the program name.
    static CommandLine parse (const juce::StringArray& arguments);

    static juce::String usage();
    static juce::String versionLine();
};
