#include "ReadableFormats.h"

namespace
{
// Names the files FFmpeg decodes, for the lists a format manager makes; it reads none itself.
class FfmpegFormat final : public juce::AudioFormat
{
public:
    FfmpegFormat()
        : juce::AudioFormat ("Audio and video files (FFmpeg)", ReadableFormats::ffmpegExtensions())
    {
    }

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        if (deleteStreamIfOpeningFails)
            delete stream;

        return nullptr;
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    using juce::AudioFormat::createWriterFor;
};
} // namespace

namespace ReadableFormats
{
const juce::StringArray& ffmpegExtensions()
{
    // Voice memos and podcasts (.m4a, .aac, .mp3 of MPEG-2 and 2.5), voice notes (.opus), the
    // sound of lesson videos (.mp4, .m4v, .mov, .mkv, .mka, .webm).
    static const juce::StringArray extensions { ".m4a", ".aac", ".opus", ".mp4", ".m4v", ".mov", ".mkv", ".mka", ".webm" };
    return extensions;
}

void registerAll (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    formats.registerFormat (new FfmpegFormat(), false);
}
} // namespace ReadableFormats
