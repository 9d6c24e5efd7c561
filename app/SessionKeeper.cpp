#include "SessionKeeper.h"

#include "FileFingerprint.h"

SessionKeeper::SessionKeeper (const juce::File& settingsFolder, juce::PropertySet& propertiesToUse,
                              std::function<SoundSettings()> capture, std::function<void()> onEdit)
    : sessionStore (settingsFolder),
      properties (propertiesToUse),
      captureControls (std::move (capture)),
      edited (std::move (onEdit))
{
    startTimer (storeIntervalMs);
}

SessionKeeper::~SessionKeeper()
{
    stopTimer();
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
        auto reading = sessionStore.load (loaded.fingerprint);

        // No stored session is the usual case for a new file, not something to report.
        if (reading.session || sessionStore.fileFor (loaded.fingerprint).exists())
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

    // A session that cannot be written is tried again on the next tick.
    if (sessionStore.save (now).wasOk())
        lastStored = now;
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
    store();
}
