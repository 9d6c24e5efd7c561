#include "helpers/ProcessRun.h"
#include "helpers/TempFolder.h"
#include "helpers/TestSignals.h"
#include "helpers/TestWaves.h"
#include "helpers/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>

// Every output format, rendered by velmar-render and read back by the framework's readers and by
// the reference command-line decoders, against the same render kept as 32-bit float WAV.

namespace
{
constexpr double fileRate = 44100.0;
constexpr int fileLength = 44100;

// Quantisation steps of the integer sample sizes, as fractions of full scale.
const float step16 = 1.0f / 32768.0f, step24 = 1.0f / 8388608.0f;
// sox holds every sample as a 32-bit integer and scales floats to it in single precision, so a
// float sample comes back within one float step of the range just below full scale (2^-24).
const float soxFloatStep = 1.0f / 16777216.0f;

// A decoded file, whichever decoder read it.
struct Decoded
{
    bool valid = false;
    juce::String formatName; // the framework's name for the format; empty from the command-line decoders
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::AudioBuffer<float> audio;
};

Decoded readWithFramework (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    Decoded decoded;

    if (reader == nullptr)
        return decoded;

    decoded.valid = true;
    decoded.formatName = reader->getFormatName();
    decoded.sampleRate = reader->sampleRate;
    decoded.bitsPerSample = (int) reader->bitsPerSample;
    decoded.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&decoded.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return decoded;
}

// Runs a decoder that writes a WAV file, then reads that.
Decoded decodeToWav (const juce::StringArray& command, const juce::File& wav)
{
    const auto run = ProcessRun::run (command, ProcessRun::Stream::both);

    if (run.exitCode != 0)
    {
        ADD_FAILURE() << command.joinIntoString (" ") << " failed: " << run.text;
        return {};
    }

    const auto contents = WavFiles::read (wav);
    Decoded decoded;
    decoded.valid = contents.valid;
    decoded.sampleRate = contents.sampleRate;
    decoded.bitsPerSample = contents.bitsPerSample;
    decoded.audio = contents.audio;
    return decoded;
}

enum class Decoder
{
    framework,
    sox,
    flac,  // the reference FLAC decoder, after it has checked the stream and its MD5 signature
    oggdec // the reference Ogg Vorbis decoder; it writes 16-bit samples
};

const char* programOf (Decoder decoder)
{
    switch (decoder)
    {
        case Decoder::sox: return "sox";
        case Decoder::flac: return "flac";
        case Decoder::oggdec: return "oggdec";
        case Decoder::framework: break;
    }
    return "";
}

Decoded decode (Decoder decoder, const juce::File& file, const juce::File& scratch)
{
    const auto path = file.getFullPathName(), wav = scratch.getFullPathName();

    switch (decoder)
    {
        case Decoder::framework: return readWithFramework (file);
        case Decoder::sox: return decodeToWav ({ "sox", path, "-e", "floating-point", "-b", "32", wav }, scratch);
        case Decoder::flac:
            if (const auto test = ProcessRun::run ({ "flac", "--test", "--silent", path }, ProcessRun::Stream::both);
                test.exitCode != 0)
            {
                ADD_FAILURE() << "flac --test: " << test.text;
                return {};
            }
            return decodeToWav ({ "flac", "--decode", "--silent", "--force", "-o", wav, path }, scratch);
        case Decoder::oggdec: return decodeToWav ({ "oggdec", "--quiet", "-o", wav, path }, scratch);
    }
    return {};
}

// Signal to error ratio of `decoded` against `reference` on one channel, in dB.
double signalToErrorDb (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& decoded, int channel)
{
    double signal = 0.0, error = 0.0;

    for (int i = 0; i < reference.getNumSamples(); ++i)
    {
        const double wanted = reference.getSample (channel, i), got = decoded.getSample (channel, i);
        signal += wanted * wanted;
        error += (got - wanted) * (got - wanted);
    }

    return 10.0 * std::log10 (signal / juce::jmax (error, 1.0e-30));
}

struct FormatCase
{
    const char* name;
    const char* outputName;
    std::vector<const char*> arguments;
    const char* frameworkFormatName;
    int bitsPerSample;             // as the framework's reader reports it
    float sampleTolerance;         // largest difference from the float render; 0 for the lossy format
    double minimumSignalToErrorDb; // for the lossy format only
    std::vector<Decoder> decoders;
};

// Ogg Vorbis is judged by its signal-to-error ratio: its encoder keeps the sound, not the samples.
// This tone measured 35 dB at quality 0 and 41 dB at quality 6. A render one sample out of step
// scores 24 dB (2 sin (pi 441 / 44100) is -24 dB), a swapped or silent channel 6 dB or less, so
// 30 dB passes every honest quality and fails those faults.
constexpr double vorbisFloorDb = 30.0;

const std::vector<Decoder> pcmDecoders { Decoder::framework, Decoder::sox };
const std::vector<Decoder> flacDecoders { Decoder::framework, Decoder::sox, Decoder::flac };
const std::vector<Decoder> vorbisDecoders { Decoder::framework, Decoder::sox, Decoder::oggdec };

// The tolerances are one quantisation step of the sample size: the framework's writers truncate
// the float sample to the step below, so a sample lands up to one step under its value. A wrong
// scale, sign, byte order or sample size misses by thousands of steps.
const std::vector<FormatCase> formatCases {
    { "Wav16", "out.wav", {}, "WAV file", 16, step16, 0.0, pcmDecoders },
    { "Wav24", "out.wav", { "--bits", "24" }, "WAV file", 24, step24, 0.0, pcmDecoders },
    { "WavFloat", "out.wav", { "--bits", "32" }, "WAV file", 32, 0.0f, 0.0, pcmDecoders },
    { "Aiff16", "out.aiff", {}, "AIFF file", 16, step16, 0.0, pcmDecoders },
    { "Aif24", "out.aif", { "--bits", "24" }, "AIFF file", 24, step24, 0.0, pcmDecoders },
    { "Flac16", "out.flac", {}, "FLAC file", 16, step16, 0.0, flacDecoders },
    { "Flac24Smallest", "out.flac", { "--bits", "24", "--quality", "8" }, "FLAC file", 24, step24, 0.0, flacDecoders },
    { "FlacUpperCaseExtension", "OUT.FLAC", {}, "FLAC file", 16, step16, 0.0, flacDecoders },
    { "OggVorbis", "out.ogg", {}, "Ogg-Vorbis file", 16, 0.0f, vorbisFloorDb, vorbisDecoders },
    { "OggVorbisLowest", "out.ogg", { "--quality", "0" }, "Ogg-Vorbis file", 16, 0.0f, vorbisFloorDb, vorbisDecoders },
};

struct RoundTrip
{
    const FormatCase* format;
    Decoder decoder;
};

std::vector<RoundTrip> allRoundTrips()
{
    std::vector<RoundTrip> trips;

    for (const auto& format : formatCases)
        for (auto decoder : format.decoders)
            trips.push_back ({ &format, decoder });

    return trips;
}

// The tone file and its render as 32-bit float WAV, made once per suite.
class RenderedTone : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();

        // 441 Hz (an exact period of 100 samples) at full level on the left and half on the
        // right, so a swapped channel shows.
        const auto tone = TestSignals::sine (441.0, fileRate, fileLength);
        const auto stereo = TestWaves::toBuffer (TestSignals::interleave (tone, { 1.0f, 0.5f }), 2);
        ASSERT_TRUE (WavFiles::write (input(), stereo, fileRate));

        const auto run = render ({ input().getFullPathName(), reference().getFullPathName(), "--float" });
        ASSERT_EQ (run.exitCode, 0) << run.text;
    }

    static void TearDownTestSuite() { folder = nullptr; }

    static ProcessRun::Result render (const juce::StringArray& arguments)
    {
        juce::StringArray command { VELMAR_RENDER_PATH };
        command.addArray (arguments);
        return ProcessRun::run (command);
    }

    static juce::File input() { return *folder / "tone.wav"; }
    static juce::File reference() { return *folder / "reference.wav"; }

    static std::unique_ptr<TempFolder> folder;
};

std::unique_ptr<TempFolder> RenderedTone::folder;

class RenderFormats : public RenderedTone, public ::testing::WithParamInterface<RoundTrip>
{};

TEST_P (RenderFormats, ReadBackWithTheRateChannelsLengthAndSamplesRendered)
{
    const auto& format = *GetParam().format;
    const auto decoder = GetParam().decoder;

    if (decoder != Decoder::framework && ! ProcessRun::isInstalled (programOf (decoder)))
        GTEST_SKIP() << programOf (decoder) << " is not installed";

    TempFolder own;
    const auto output = own / format.outputName;
    juce::StringArray arguments { input().getFullPathName(), output.getFullPathName() };
    for (const auto* argument : format.arguments)
        arguments.add (argument);

    const auto run = render (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.text;

    const auto expected = WavFiles::read (reference());
    ASSERT_TRUE (expected.valid);
    ASSERT_EQ (expected.audio.getNumSamples(), fileLength) << "at unchanged speed the render is as long as its input";

    const auto decoded = decode (decoder, output, own / "decoded.wav");
    ASSERT_TRUE (decoded.valid);

    if (decoder == Decoder::framework)
    {
        EXPECT_EQ (decoded.formatName, format.frameworkFormatName);
        EXPECT_EQ (decoded.bitsPerSample, format.bitsPerSample);
    }

    EXPECT_EQ (decoded.sampleRate, fileRate);
    ASSERT_EQ (decoded.audio.getNumChannels(), 2);
    ASSERT_EQ (decoded.audio.getNumSamples(), expected.audio.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
    {
        if (format.minimumSignalToErrorDb > 0.0)
        {
            EXPECT_GT (signalToErrorDb (expected.audio, decoded.audio, channel), format.minimumSignalToErrorDb)
                << "channel " << channel;
            continue;
        }

        // sox adds its own rounding of floats; integer samples pass through it exactly.
        const auto tolerance = juce::jmax (format.sampleTolerance, decoder == Decoder::sox ? soxFloatStep : 0.0f);
        EXPECT_LE (WavFiles::maxDifference (expected.audio, channel, decoded.audio, channel), tolerance)
            << "channel " << channel;
    }
}

std::string roundTripName (const ::testing::TestParamInfo<RoundTrip>& info)
{
    const auto decoder = info.param.decoder;
    return std::string (info.param.format->name) + "_"
           + (decoder == Decoder::framework ? "framework" : programOf (decoder));
}

INSTANTIATE_TEST_SUITE_P (EveryFormat, RenderFormats, ::testing::ValuesIn (allRoundTrips()), roundTripName);

//==============================================================================
struct QualityCase
{
    const char* name;
    const char* outputName;
    const char *lowQuality, *highQuality;
    bool higherIsLarger; // Ogg Vorbis spends more bits; FLAC compresses harder
};

class QualitySetting : public RenderedTone, public ::testing::WithParamInterface<QualityCase>
{};

// The samples of a FLAC file are the same at every level and an Ogg Vorbis file passes at any
// quality, so only the file size shows that --quality reached the encoder.
TEST_P (QualitySetting, ChangesTheFileSizeTheWayTheEncoderPromises)
{
    const auto& row = GetParam();
    TempFolder own;
    const auto low = own / (juce::String ("low-") + row.outputName).toRawUTF8();
    const auto high = own / (juce::String ("high-") + row.outputName).toRawUTF8();

    ASSERT_EQ (render ({ input().getFullPathName(), low.getFullPathName(), "--quality", row.lowQuality }).exitCode, 0);
    ASSERT_EQ (render ({ input().getFullPathName(), high.getFullPathName(), "--quality", row.highQuality }).exitCode, 0);

    if (row.higherIsLarger)
        EXPECT_GT (high.getSize(), low.getSize());
    else
        EXPECT_LT (high.getSize(), low.getSize());
}

INSTANTIATE_TEST_SUITE_P (Encoders, QualitySetting,
                          ::testing::Values (QualityCase { "OggVorbis", "out.ogg", "0", "10", true },
                                             QualityCase { "Flac", "out.flac", "1", "8", false }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
