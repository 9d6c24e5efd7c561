// velmar-render: the program's offline render without a window, for batch work and measuring.

#include "FileRender.h"

#include <iostream>
#include <unistd.h>

namespace
{
// Redraws a one-line bar on a terminal whenever the whole percent changes.
class ProgressBar
{
public:
    void show (double fraction)
    {
        const auto percent = juce::roundToInt (fraction * 100.0);

        if (percent == shownPercent)
            return;

        shownPercent = percent;
        constexpr int width = 40;
        const auto filled = percent * width / 100;
        std::cerr << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (width - filled), ' ')
                  << "] " << percent << "%" << std::flush;
    }

    void finish()
    {
        if (shownPercent >= 0)
            std::cerr << "\n";
    }

private:
    int shownPercent = -1;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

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
    ProgressBar bar;

    const auto result = renderToFile (options, [&] (double fraction)
    {
        if (showProgress)
            bar.show (fraction);
    },
    [] (const juce::String& warning) { std::cerr << "velmar-render: warning: " << warning << std::endl; });

    bar.finish();

    if (result.failed())
    {
        std::cerr << "velmar-render: " << result.getErrorMessage() << std::endl;
        return 1;
    }

    return 0;
}
