/*
 * Writes the fuzz bytes after the first to a scratch file whose extension the first byte picks
 * (byte % 5, so 7 gives .flac). It opens the file through openDecodedStream with JUCE's basic
 * formats and FfmpegStream::open, then decodes it with decodeWave at 48000 Hz. Returns the first
 * broken rule, or an empty string.
 */
#include "LoaderFuzzHarness.h"

#include "DecodedStream.h"
#include "FfmpegStream.h"
#include "Velmar.h"
#include "WaveDecoder.h"

#include <cmath>
#include <unistd.h>

namespace
{
const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3" };

juce::File scratchFile (const char* extension)
{
    // One file per process and extension: the harness runs single-threaded.
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("velmar-loader-fuzz-" + juce::String (getpid()) + extension);
}
} // namespace

std::string runLoaderFuzzInput (const uint8_t* data, size_t size)
{
    // An empty input has no extension byte, so it checks nothing.
    if (size < 1)
        return {};

    const auto file = scratchFile (extensions[data[0] % std::size (extensions)]);

    if (! file.replaceWithData (data + 1, size - 1))
        return "cannot write the scratch file " + file.getFullPathName().toStdString();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::string broken;

    // A file that no stream opens is not a failure here; the scratch file is only removed.
    if (auto stream = openDecodedStream (formats, file, FfmpegStream::open))
    {
        Wave wave;
        const auto result = decodeWave (*stream, 48000.0, VelmarLimits::maxChannels, wave);

        if (result.failed() && result.getErrorMessage().isEmpty())
            broken = "a failed load gives no reason";

        const auto& buffer = wave.asBuffer();

        // The wave is scanned even after a failed load. The inner break and the outer condition
        // together stop the scan at the first bad sample.
        for (int channel = 0; broken.empty() && channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (const auto sample = buffer.getSample (channel, i);
                    ! std::isfinite (sample) || std::abs (sample) > VelmarLimits::maxInputMagnitude)
                {
                    broken = "sample " + std::to_string (i) + " of channel " + std::to_string (channel) + " is "
                             + std::to_string (sample);
                    break;
                }
    }

    file.deleteFile();
    return broken;
}
