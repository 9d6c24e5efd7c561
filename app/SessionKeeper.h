#pragma once

#include "SessionCheck.h"
#include "SessionWriter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

// The session of the file in memory while the user works: its loops, markers and trainer settings
// live here, its controls are read from the window when it is stored. With "remember per file"
// on (the default) a file's session is restored when it is opened and stored, whenever it has
// changed, every second, before another file replaces it and when the window goes, so a crash
// loses at most a second of it. Storing hands a copy to the SessionWriter's thread; when the
// store fails (its folder is a file, or read-only, or the disk is full) `cannotKeep` is told
// once, with the reason, and the session is handed over again every second. Message thread only.
class SessionKeeper final : private juce::Timer
{
public:
    // The "remember per file" setting, kept with the dialog folders.
    static constexpr const char* rememberKey = "rememberPerFile";
    static constexpr int storeIntervalMs = 1000;
    // How long opening a file waits for a session still being written (a slow disk).
    static constexpr int waitForWriterMs = 2000;

    // `captureControls` reads the window's controls; `edited` is told of every change to the
    // loops, markers or trainer settings (not of the controls, which show themselves).
    SessionKeeper (const juce::File& settingsFolder, juce::PropertySet& properties,
                   std::function<SoundSettings()> captureControls, std::function<void()> edited,
                   std::function<void (const juce::String& notice)> cannotKeep = {});
    ~SessionKeeper() override;

    bool isRemembering() const;
    void setRemembering (bool shouldRemember);

    // A file is in memory now: the session it starts with. When remembering, that is its stored
    // session made fit for its wave, with a notice when not all of it could be taken; otherwise,
    // or for a file never seen, an empty one.
    CheckedSession open (const juce::File& file, double waveSeconds);

    // Stores the session of the file in memory if it changed since it was last stored.
    void store();

    // Takes a whole session for the file in memory (an import): its loops, markers and trainer
    // settings replace the current ones. The caller shows its controls.
    void replace (const Session& session);

    const Session& get() const noexcept { return session; }
    bool hasFile() const noexcept { return session.source.fingerprint.isNotEmpty(); }

    // Changes the loops, markers or trainer settings.
    void edit (const std::function<void (Session&)>& change);

    // The session as it would be stored now, controls included.
    Session current() const;

    // How many times a session was handed to the writer, failed stores included.
    int getHandovers() const noexcept { return handovers; }

private:
    void timerCallback() override;

    SessionWriter writer;
    juce::PropertySet& properties;
    std::function<SoundSettings()> captureControls;
    std::function<void()> edited;
    std::function<void (const juce::String&)> cannotKeep;

    Session session;
    std::optional<Session> lastStored;
    int handovers = 0;
};
