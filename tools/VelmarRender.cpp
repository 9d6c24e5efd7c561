// velmar-render: the program's offline render without a window, for batch work and measuring.

#include "FileAnalysis.h"
#include "FileRender.h"

#include <csignal>
#include <limits>
#include <iostream>
#include <unistd.h>

namespace
{
// Redraws a one-line bar on a terminal whenever the whole percent changes.
class ProgressBar
{
public:
    explicit ProgressBar (std::string doingWhat)
        : label (std::move (doingWhat))
    {
    }

    void show (double fraction)
    {
        const auto percent = juce::roundToInt (fraction * 100.0);

        if (percent == shownPercent)
            return;

        shownPercent = percent;
        constexpr int width = 40;
        const auto filled = percent * width / 100;
        std::cerr << "\r" << label << " [" << std::string ((size_t) filled, '#')
                  << std::string ((size_t) (width - filled), ' ') << "] " << percent << "%" << std::flush;
    }

    void finish()
    {
        if (shownPercent >= 0)
            std::cerr << "\n";
    }

private:
    const std::string label;
    int shownPercent = -1;
};

// The signal (SIGINT, SIGTERM) that asked the render to stop, or 0. The handler only sets it;
// the render polls it and stops, so that its temporary file is removed as on any cancel.
volatile std::sig_atomic_t interruption = 0;

extern "C" void noteInterruption (int signal)
{
    interruption = signal;
}

void stopOnInterruption()
{
    struct sigaction action
    {};
    action.sa_handler = noteInterruption;
    sigemptyset (&action.sa_mask);

    for (const auto signal : { SIGINT, SIGTERM })
        sigaction (signal, &action, nullptr);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
    {
        // The program's text is UTF-8; a name in another encoding would be read as other
        // characters (its extension among them) and could not be written back as it was.
        if (! juce::CharPointer_UTF8::isValidString (argv[i], std::numeric_limits<int>::max()))
        {
            std::cerr << "velmar-render: argument " << i << " is not UTF-8 text; rename the file" << std::endl;
            return 1;
        }

        arguments.add (juce::String::fromUTF8 (argv[i]));
    }

    RenderOptions options;

    if (const auto parsed = parseRenderOptions (arguments, options); parsed.failed())
    {
        std::cerr << "velmar-render: " << parsed.getErrorMessage() << std::endl;
        return 1;
    }

    if (options.help)
    {
        std::cout << renderUsage();
        return 0;
    }

    // The bar is for people watching a terminal; a pipe or a log gets only errors.
    const auto showProgress = ! options.quiet && isatty (STDERR_FILENO) == 1;
    ProgressBar bar (options.analyse ? "analysing" : "rendering");

    stopOnInterruption();
    ProgressMonitor monitor;
    monitor.shouldStop = [] { return interruption != 0; };
    monitor.progress = [&] (double fraction)
    {
        if (showProgress)
            bar.show (fraction);
    };

    const auto warn = [] (const juce::String& warning)
    { std::cerr << "velmar-render: warning: " << warning << std::endl; };
    std::string analysis;
    const auto result = options.analyse ? analyseFile (options.input, monitor, analysis)
                                        : renderToFile (options, monitor, warn);

    bar.finish();

    // A stop asked for by a signal ends as a shell expects of one: with 128 + its number. (A
    // decoder process in the same process group may have died of it first; that failure is not
    // the file's.)
    if (interruption != 0 && result.failed())
    {
        std::cerr << "velmar-render: interrupted; "
                  << (options.analyse ? juce::String ("nothing was printed")
                                      : options.output.getFullPathName() + " was not written")
                  << std::endl;
        return 128 + interruption;
    }

    if (result.failed())
    {
        std::cerr << "velmar-render: " << result.getErrorMessage() << std::endl;
        return 1;
    }

    if (options.analyse)
        std::cout << analysis << std::endl;

    return 0;
}
