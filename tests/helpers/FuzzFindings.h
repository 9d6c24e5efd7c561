#pragma once

#include <ostream>
#include <vector>

// The damaged files that a mutation run against velmar-render and the loader fuzz target found
// (tests/data/fuzz-findings, VELMAR_FUZZ_FINDINGS_DIR), with what loading each must give: a
// reason fit to show the user, or (null) a load whose samples are all finite.
struct FuzzFinding
{
    const char* fileName;
    const char* reason;
};

inline const std::vector<FuzzFinding>& fuzzFindings()
{
    static const std::vector<FuzzFinding> findings {
        // libvorbis divided by zero on its residue data when the file was opened by seeking;
        // read front to back, libvorbis reports the damage (and a crash would take only the
        // decoder process down).
        { "vorbis-division-by-zero.ogg", "the Ogg Vorbis data is damaged" },
        { "flac-137-bytes-claims-hours.flac", "the file holds no audio" },
        { "flac-33k-claims-100-minutes.flac", nullptr },
        { "flac-42-bytes-header-only.flac", "the file holds no audio" },
        // Found by the loader fuzz target: metadata that libFLAC refuses, which the framework's
        // FLAC reader took instead (over 40 s of work under the fuzzer).
        { "flac-metadata-refused-claims-minutes.flac", "not an audio file in a format that can be read" },
        { "wav-3hz-rate.wav", "sample rate of 3 Hz" },
        // The framework's AIFF reader divided by zero on frames that round down to no byte, its
        // WAV reader allocated for 32,639 channels until bad_alloc: both are refused at the header.
        { "aiff-4-bit-frames-of-no-byte.aiff", "not an audio file in a format that can be read" },
        { "wav-32639-channels.wav", "not an audio file in a format that can be read" },
        { "wav24-nonfinite-output.wav", nullptr },
        { "wavfloat-nonfinite-output.wav", nullptr },
        { "wavfloat-one-sample-1e20.wav", nullptr },
    };
    return findings;
}

inline void PrintTo (const FuzzFinding& finding, std::ostream* out)
{
    *out << finding.fileName;
}
