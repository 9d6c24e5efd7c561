#include "SessionKeeper.h"

#include "FileFingerprint.h"

SessionKeeper::SessionKeeper (const juce::File& settingsFolder, juce::PropertySet& propertiesToUse,
                              std::function<SoundSettings()> capture, std::function<void()> onEdit,
                              std::function<void (const juce::String&)> onCannotKeep)
    : writer (settingsFolder),
      properties (propertiesToUse),
      captureControls (std::move (capture)),
      edited (std::move (onEdit)),
      cannotKeep (std::move (onCannotKeep))
{
    startTimer (storeIntervalMs);
}

SessionKeeper::~SessionKeeper()
{
    stopTimer();
    // The writer writes what it was handed before it ends.
}

bool SessionKeeper::isRemembering() const
{
    return properties.getBoolValue (rememberKey, true);
}

void SessionKeeper::setRemembering (bool shouldRemember)
{
    properties.setValue (rememberKey, shouldRemember);

    // What was stored before stays on disk; from now on it is neither read nor written.
    lastStored.reset();
}

CheckedSession SessionKeeper::open (const juce::File& file, double waveSeconds)
{
    const SessionSource loaded { file.getFileName(), FileFingerprint::of (file) };
    CheckedSession opened;

    if (isRemembering() && loaded.fingerprint.isNotEmpty())
    {
        // What is being written for this file lands first.
        writer.waitUntilIdle (waitForWriterMs);
        // No stored session is the usual case for a new file, not something to report. (One that
        // cannot be read is set aside by the store.)
        const auto stored = writer.getStore().fileFor (loaded.fingerprint).exists();
        auto reading = writer.getStore().load (loaded.fingerprint);

        if (reading.session || stored)
            opened = checkSession (std::move (reading), "The saved session of " + loaded.fileName, loaded, waveSeconds);
    }

    session = opened.session.value_or (Session {});
    session.source = loaded;
    lastStored.reset();
    edited();
    return opened;
}

void SessionKeeper::store()
{
    if (! hasFile() || ! isRemembering())
        return;

    const auto now = current();

    if (lastStored && *lastStored == now)
        return;

    writer.keep (now);
    lastStored = now;
    ++handovers;
}

void SessionKeeper::replace (const Session& newSession)
{
    const auto source = session.source;
    session = newSession;
    session.source = source;
    edited();
}

void SessionKeeper::edit (const std::function<void (Session&)>& change)
{
    change (session);
    edited();
}

Session SessionKeeper::current() const
{
    auto now = session;
    now.sound = captureControls();
    return now;
}

void SessionKeeper::timerCallback()
{
    // A session that could not be written is handed over again on this tick.
    if (writer.getLastResult().failed())
        lastStored.reset();

    if (const auto failure = writer.takeUntoldFailure(); failure.isNotEmpty() && cannotKeep)
        cannotKeep ("Practice sessions cannot be kept: " + failure);

    store();
}
