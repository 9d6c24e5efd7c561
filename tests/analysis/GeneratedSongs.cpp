/*
 * Runs the test-set script in a temporary folder to render one named song, then reads back its WAV
 * and its JSON truth into a Song. Any failure returns an empty optional with a reason in failure
 * instead of throwing. The audio is moved out of the folder's file before the folder goes out of
 * scope.
 */
#include "GeneratedSongs.h"

#include "JsonNumbers.h"
#include "helpers/ProcessRun.h"
#include "helpers/TempFolder.h"
#include "helpers/WavFiles.h"

namespace
{
// fluidsynth renders a 30-second song in a second or two; a busy machine may take many times that.
constexpr int generatorTimeoutMs = 120000;
} // namespace

namespace GeneratedSongs
{
std::optional<Song> make (const std::string& name, std::string& failure)
{
    TempFolder folder;
    // Only standard error is captured, so a failure message can quote what the script reported.
    const auto run = ProcessRun::run (
        { "/usr/bin/python3", VELMAR_TEST_SET_SCRIPT, folder.get().getFullPathName(), "--only", name },
        ProcessRun::Stream::errors, generatorTimeoutMs);

    if (run.exitCode != 0)
    {
        failure = "the test set generator failed (" + std::to_string (run.exitCode) + "): " + run.text.toStdString();
        return {};
    }

    const auto base = folder.get().getChildFile (name);
    auto wav = WavFiles::read (base.withFileExtension ("wav"));
    const auto truth = juce::JSON::parse (base.withFileExtension ("json"));

    // A missing or unreadable file shows up as an invalid WAV or non-object JSON, so both cases
    // land here.
    if (! wav.valid || ! truth.isObject())
    {
        failure = "the generator wrote no readable " + name + ".wav and .json";
        return {};
    }

    Song song;
    song.audio = std::move (wav.audio);
    song.sampleRate = wav.sampleRate;
    // Each truth field is converted through juce::var.
    song.steady = truth["steady"];
    song.bpm = truth["bpm"];
    song.beats = jsonNumbers (truth["beats"]);
    song.downbeats = jsonNumbers (truth["downbeats"]);
    song.meter = truth["meter"];
    song.key = truth["key"].toString().toStdString();
    song.tuningCents = truth["tuning_cents"];
    return song;
}
} // namespace GeneratedSongs
