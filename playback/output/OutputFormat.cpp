/*
 * One table, writableFormats, pairs each format's Description with a factory for the framework
 * format that writes it. all(), fileWildcard(), check() and createWriter() all read that table, so
 * a row added there is offered, checked and written everywhere. check() finds the row by the
 * lower-cased extension and then tests the settings against it. createWriter() runs the same
 * check, fills in the defaults, asks the format for a writer and gives up the stream only once a
 * writer exists.
 */
#include "OutputFormat.h"

#include <functional>

namespace
{
// A Description with the framework format that writes it.
struct WritableFormat
{
    OutputFormat::Description description;
    // Called once for each createWriter; the format object it returns lives only for that call.
    std::function<std::unique_ptr<juce::AudioFormat>()> makeFormat;
};

// The framework's Ogg Vorbis writer takes its samples as 32-bit floats and nothing else.
constexpr int oggVorbisSampleSize = 32;
// Ogg Vorbis quality 6 is about 192 kbit/s for stereo at 44.1 kHz: transparent for most music.
// FLAC level 5 is the reference encoder's own default. The framework's FLAC writer takes level 0
// to mean "the encoder's default", so the fastest level it can be asked for is 1.
constexpr int defaultOggVorbisQuality = 6, defaultFlacLevel = 5, fastestFlacLevel = 1, smallestFlacLevel = 8;

const std::vector<WritableFormat>& writableFormats()
{
    // Row order is the order of all() and of the wildcard. The first entry of bitsPerSample is the
    // size used when none is asked for, so 16 must stay first. Ogg Vorbis's empty list is what
    // marks it as having no sample size.
    static const std::vector<WritableFormat> formats {
        { { "WAV", { ".wav" }, { 16, 24, 32 }, std::nullopt, 0 },
          [] { return std::make_unique<juce::WavAudioFormat>(); } },
        { { "AIFF", { ".aiff", ".aif" }, { 16, 24 }, std::nullopt, 0 },
          [] { return std::make_unique<juce::AiffAudioFormat>(); } },
        { { "FLAC", { ".flac" }, { 16, 24 }, juce::Range<int> (fastestFlacLevel, smallestFlacLevel), defaultFlacLevel },
          [] { return std::make_unique<juce::FlacAudioFormat>(); } },
        { { "Ogg Vorbis", { ".ogg" }, {}, juce::Range<int> (0, 10), defaultOggVorbisQuality },
          [] { return std::make_unique<juce::OggVorbisAudioFormat>(); } },
    };
    return formats;
}

juce::StringArray allExtensions()
{
    juce::StringArray extensions;

    // Extensions come in table order, including both of AIFF's, for the wildcard and for the "use
    // ..." lists.
    for (const auto& format : writableFormats())
        extensions.addArray (format.description.extensions);

    return extensions;
}

// "16, 24 or 32"
juce::String listed (const juce::Array<int>& values)
{
    juce::String text;

    // Separators for {16, 24, 32}: "16", then ", 24", then " or 32". Two values give "16 or 24",
    // one gives just the number, and none gives an empty text.
    for (int i = 0; i < values.size(); ++i)
        text << (i == 0 ? "" : i == values.size() - 1 ? " or " : ", ") << values[i];

    return text;
}

const WritableFormat* formatForFile (const juce::File& file)
{
    // The extension includes its dot, so "TAKE.WAV" gives ".wav" and matches. A name without an
    // extension gives "" and matches no row.
    const auto extension = file.getFileExtension().toLowerCase();

    for (const auto& format : writableFormats())
        if (format.description.extensions.contains (extension))
            return &format;

    return nullptr;
}

juce::Result checkSettings (const OutputFormat::Description& format, const OutputSettings& settings)
{
    // Checks run in order, and the first failure is the message. Asking a lossy format for a
    // sample size is reported before the list of sizes.
    if (settings.bitsPerSample && format.bitsPerSample.isEmpty())
        return juce::Result::fail (format.name + " is compressed with loss and has no sample size to choose");

    if (settings.bitsPerSample && ! format.bitsPerSample.contains (*settings.bitsPerSample))
        return juce::Result::fail (format.name + " holds " + listed (format.bitsPerSample) + " bits per sample, not "
                                   + juce::String (*settings.bitsPerSample)
                                   + (*settings.bitsPerSample == 32 ? " (32-bit float needs .wav)" : ""));

    if (settings.quality && ! format.qualityRange)
        return juce::Result::fail (format.name + " has no quality to choose (FLAC and Ogg Vorbis have)");

    // Both ends are accepted because the value is compared directly with start and end: FLAC takes
    // 1 to 8, and 0 fails with "FLAC quality is 1 ... 8, not 0".
    if (settings.quality
        && (*settings.quality < format.qualityRange->getStart() || *settings.quality > format.qualityRange->getEnd()))
        return juce::Result::fail (format.name + " quality is " + juce::String (format.qualityRange->getStart())
                                   + " ... " + juce::String (format.qualityRange->getEnd()) + ", not "
                                   + juce::String (*settings.quality));

    return juce::Result::ok();
}
} // namespace

namespace OutputFormat
{
const std::vector<Description>& all()
{
    // Built once, on first use, from the table's descriptions.
    static const auto descriptions = []
    {
        std::vector<Description> result;

        for (const auto& format : writableFormats())
            result.push_back (format.description);

        return result;
    }();
    return descriptions;
}

juce::String fileWildcard()
{
    return "*" + allExtensions().joinIntoString (";*");
}

juce::Result check (const juce::File& file, const OutputSettings& settings)
{
    const auto* format = formatForFile (file);

    if (format == nullptr)
    {
        const auto accepted = allExtensions().joinIntoString (", ");

        // A name with no extension gets its own message, because quoting an empty extension would
        // say nothing.
        if (file.getFileExtension().isEmpty())
            return juce::Result::fail ("'" + file.getFileName() + "' has no extension to choose the format by; use "
                                       + accepted);

        return juce::Result::fail ("'" + file.getFileExtension() + "' is not a format Velmar writes; use " + accepted);
    }

    return checkSettings (format->description, settings);
}

std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& file,
                                                       std::unique_ptr<juce::OutputStream>& stream, double sampleRate,
                                                       int numChannels, const OutputSettings& settings,
                                                       juce::String& error)
{
    if (const auto checked = check (file, settings); checked.failed())
    {
        error = checked.getErrorMessage();
        return nullptr;
    }

    // The row exists, because check() just found it for the same file.
    const auto& chosen = *formatForFile (file);
    const auto& description = chosen.description;
    // Ogg Vorbis always gets 32-bit floats, since check() refused any size asked for it. The
    // others take the asked size or their first listed one (16 for WAV).
    const auto bits = description.bitsPerSample.isEmpty()
                          ? oggVorbisSampleSize
                          : settings.bitsPerSample.value_or (description.bitsPerSample[0]);
    const auto quality = settings.quality.value_or (description.defaultQuality);

    const auto format = chosen.makeFormat();
    // Only the raw pointer is passed, so a refused request leaves `stream` still owning the
    // stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, (unsigned int) numChannels, bits, juce::StringPairArray (false), quality));

    if (writer == nullptr)
    {
        error = "the " + description.name + " encoder does not take " + juce::String (numChannels) + " channels at "
                + juce::String (sampleRate, 0) + " Hz";
        return nullptr;
    }

    stream.release(); // the writer owns it now and closes it with itself
    return writer;
}
} // namespace OutputFormat
