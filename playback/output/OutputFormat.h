#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>
#include <vector>

// The file formats that a finished render is kept in: WAV, AIFF, FLAC and Ogg Vorbis, chosen by
// the output file's extension, with the sample size and encoder quality the user asked for.
//
// Use:
//     OutputSettings settings;                       // 16-bit, default quality
//     settings.bitsPerSample = 24;
//     if (const auto ok = OutputFormat::check (file, settings); ok.failed())
//         ... tell the user ok.getErrorMessage() before any file is touched ...
//     auto stream = std::make_unique<juce::FileOutputStream> (file);   // or a temporary file
//     juce::String error;
//     auto writer = OutputFormat::createWriter (file, stream, rate, channels, settings, error);
//     // writer != nullptr: it owns the stream now (stream is null) and completes the file when
//     // destroyed. writer == nullptr: error says why; the stream is still the caller's.
//
// Only the writer's destruction completes a FLAC or an Ogg Vorbis file; its flush() brings only
// WAV and AIFF headers up to date. That is why the live stream, which must be a valid file after
// every block, stays WAV and does not come here.
//
// Everything here may be called on any thread; nothing is shared.

// What a render is written with besides its format.
struct OutputSettings
{
    // 16 or 24 for integer samples, 32 for 32-bit float samples. Empty: 16. Ogg Vorbis has no
    // sample size and takes none.
    std::optional<int> bitsPerSample;

    // FLAC: compression level 1 (fastest) ... 8 (smallest file); the samples are the same at any
    // level. Ogg Vorbis: quality 0 (smallest) ... 10 (best). Empty: the format's default.
    // WAV and AIFF have no quality and take none.
    std::optional<int> quality;
};

namespace OutputFormat
{
// One format that renders can be written in, for save dialogs and usage texts.
struct Description
{
    juce::String name;                            // "FLAC"
    juce::StringArray extensions;                 // lower case with the dot, the first one preferred: ".flac"
    juce::Array<int> bitsPerSample;               // accepted sizes, the default first; empty for Ogg Vorbis
    std::optional<juce::Range<int>> qualityRange; // inclusive; empty when the format has no quality
    int defaultQuality = 0;                       // within qualityRange when there is one
};

// The writable formats, in the order a dialog should offer them (WAV first).
const std::vector<Description>& all();

// "*.wav;*.aiff;*.aif;*.flac;*.ogg": the pattern of a save dialog that offers every format.
juce::String fileWildcard();

// Whether a file of this name can be written with these settings. The message is one sentence
// that names what is wrong and what would work, e.g. "FLAC holds 16 or 24 bits per sample, not
// 32" or "'.mp3' is not a format Velmar writes; use .wav, .aiff, .aif, .flac or .ogg".
// The extension is matched without regard to case.
juce::Result check (const juce::File& file, const OutputSettings& settings);

// A writer for the format that `file`'s name asks for, writing into `stream` (which may be any
// stream, e.g. a temporary file that later replaces `file`). On success the writer has taken the
// stream (`stream` is null) and the format's header is written; on failure it returns null, sets
// `error` as check() does (or says that the encoder refused the rate or channel count) and leaves
// `stream` with the caller.
std::unique_ptr<juce::AudioFormatWriter> createWriter (const juce::File& file,
                                                       std::unique_ptr<juce::OutputStream>& stream, double sampleRate,
                                                       int numChannels, const OutputSettings& settings,
                                                       juce::String& error);
} // namespace OutputFormat
