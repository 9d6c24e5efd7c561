/*
 * Keeps the user's key changes, MIDI bindings and the hold-to-play switch, reading them from one
 * XML file in the settings folder and writing every change back at once through store(). It also
 * turns MIDI into commands. Two routers share the bindings and the learning flag, one feeding the
 * JACK port and one the ALSA inputs. A timer drains each router's command events and moves on the
 * message thread, where handleEvent either invokes a command or, while learning, completes a
 * binding. The JACK port opens and closes as the audio device changes.
 */
#include "KeysAndMidi.h"

#include "KeysWindow.h"
#include "SettingsFileReader.h"

#include <iostream>

namespace
{
using namespace CommandEntries;

// Attribute on the root element; load reads it with false as the default when it is absent.
const char* const holdToPlayAttribute = "holdToPlay";
// Tag of each MIDI binding child, written by store and read back by load.
const char* const midiTag = "MIDI";

juce::String idText (int id)
{
    // Command IDs are written in hex so that load's getHexValue32 reads back the same number:
    // 0x801 is written as "801".
    return juce::String::toHexString (id);
}
} // namespace

KeysAndMidi::KeysAndMidi (juce::ApplicationCommandManager& manager, CommandKeys& commandKeys,
                          juce::AudioDeviceManager& deviceManager, juce::File settingsFolder,
                          std::vector<MidiRouter::Target> targets, std::function<void (int, float)> onMove)
    : commands (manager),
      keys (commandKeys),
      device (deviceManager),
      file (settingsFolder.getChildFile (fileName)),
      showMove (std::move (onMove)),
      jackRouter (bindings, targets, learning),
      alsaRouter (bindings, targets, learning)
{
    // The ALSA inputs are made only here, after both routers exist, since they feed alsaRouter.
    alsaInputs = std::make_unique<AlsaMidiInputs> (alsaRouter);
    device.addChangeListener (this);
    // Sets the JACK port for the device as it is now; the listener added above hears only later
    // changes.
    followDevice();
    startTimer (pollIntervalMs);
}

KeysAndMidi::~KeysAndMidi()
{
    // Polling and device notices stop before the window and inputs go, so no callback runs while
    // the members it touches are torn down; the inputs close before the routers they feed are
    // destroyed with the members.
    stopTimer();
    device.removeChangeListener (this);
    window = nullptr;
    alsaInputs = nullptr;
    jackInput.close();
}

void KeysAndMidi::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    // Only these two commands are handled by this target.
    ids.addArray ({ keysWindowCommand, holdToPlayCommand });
}

void KeysAndMidi::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // The window opens with K and the command modifier; hold to play has no default key.
    const std::vector<CommandEntry> entries = {
        { keysWindowCommand,
          "Keys and MIDI...",
          "Change the keys, bind MIDI controls and pedals",
          "Help",
          { key ('k', command) } },
        { holdToPlayCommand, "Hold to play", "The play key or pedal plays while held and pauses when let go", "Help", {} },
    };

    CommandEntries::describe (entries, id, info);

    // The tick is read from the keys on each call, so the menu follows a change made from the
    // window's toggle too.
    if (id == holdToPlayCommand)
        info.setTicked (keys.isHoldingToPlay());
}

bool KeysAndMidi::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case keysWindowCommand: showWindow(); return true;
        case holdToPlayCommand: setHoldToPlay (! keys.isHoldingToPlay()); return true;
        default: return false;
    }
}

void KeysAndMidi::setHoldToPlay (bool shouldHold)
{
    keys.setHoldToPlay (shouldHold);
    // Makes the manager ask for the command info again, so the menu's tick follows; the change is
    // then stored at once.
    commands.commandStatusChanged();
    store();
}

juce::Array<juce::CommandID> KeysAndMidi::getMidiCommands() const
{
    // Every command of every category except the window command, so hold to play can be bound too;
    // the panel's list keeps this order.
    juce::Array<juce::CommandID> ids;

    for (auto& category : commands.getCommandCategories())
        ids.addArray (commands.getCommandsInCategory (category));

    ids.removeAllInstancesOf (keysWindowCommand);
    return ids;
}

void KeysAndMidi::showWindow()
{
    // The window is made on first use and then kept; closing only hides it, so later calls show
    // the same window and attachTo runs once.
    if (window == nullptr)
    {
        window = std::make_unique<KeysWindow> (*this);
        keys.attachTo (*window);
    }

    window->setVisible (true);
    window->toFront (true);
}

void KeysAndMidi::learn (int commandID, std::function<void (const juce::String&)> done)
{
    // Calling learn again before a control arrives replaces the target and the callback; the
    // earlier callback is never called.
    learningCommand = commandID;
    learnt = std::move (done);
    learning = true;
}

void KeysAndMidi::cancelLearning()
{
    learning = false;
    // The callback is dropped without being called, so its owner hears nothing.
    learnt = nullptr;
}

void KeysAndMidi::timerCallback()
{
    // Each poll takes at most eventsPerPoll command events from each router, then its pending
    // moves, which go to showMove.
    for (auto* router : { &jackRouter, &alsaRouter })
    {
        router->takeEvents ([this] (const MidiRouter::Event& event) { handleEvent (event); }, eventsPerPoll);
        router->takeMoves (showMove);
    }
}

void KeysAndMidi::handleEvent (const MidiRouter::Event& event)
{
    if (event.type != MidiRouter::Event::Type::learnt)
    {
        invokeFromMidi (event.commandID, event.type == MidiRouter::Event::Type::pressed);
        return;
    }

    // exchange clears the flag and says whether it was set, so a learnt event after a cancel, or a
    // second one in the same poll, binds nothing.
    if (! learning.exchange (false))
        return;

    // The callback is taken out before it runs, so a callback that starts a new learn keeps the
    // new one.
    auto done = std::exchange (learnt, nullptr);
    const auto previous = bindings.lookUp (event.source);

    // A binding that clashes with another is refused, as a key is.
    if (previous != 0 && previous != learningCommand)
    {
        if (done != nullptr)
            done (event.source.describe() + " already drives \"" + commands.getNameOfCommand (previous)
                  + "\"; remove it there first");
        return;
    }

    // The command's old source is freed first, so the command ends with only the newly learnt
    // source.
    bindings.unbindCommand (learningCommand);
    bindings.bind (event.source, learningCommand);
    store();

    if (done != nullptr)
        done (event.source.describe() + " now drives \"" + commands.getNameOfCommand (learningCommand) + "\"");
}

void KeysAndMidi::invokeFromMidi (int commandID, bool pressed)
{
    // A pedal acts as a key does: on its press, and on its release too where the command asks.
    juce::ApplicationCommandTarget::InvocationInfo info (commandID);
    // Marked as a key press with its key state, so commands that read these fields treat a pedal
    // as a key.
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    info.isKeyDown = pressed;

    if (pressed)
        commands.invoke (info, false);
}

void KeysAndMidi::changeListenerCallback (juce::ChangeBroadcaster*)
{
    followDevice();
}

void KeysAndMidi::followDevice()
{
    // The JACK MIDI port is there while the audio runs through JACK, whose server it then uses.
    if (device.getCurrentAudioDeviceType() == "JACK" && device.getCurrentAudioDevice() != nullptr)
        jackInput.open();
    else
        jackInput.close();
}

void KeysAndMidi::load()
{
    auto& mappings = *commands.getKeyMappings();
    // Starts from the defaults and no bindings, so a missing or unreadable file leaves exactly the
    // defaults and nothing stale from before.
    mappings.resetToDefaultMappings();
    bindings.clear();

    auto document = SettingsFileReader::read (file);

    if (document == nullptr)
        return;

    keys.setHoldToPlay (document->getBoolAttribute (holdToPlayAttribute, false));
    juce::StringArray skipped;

    // The stored key changes, each checked before it is taken: a command this version does not
    // have, a key that cannot be pressed, or one that another command already has, is skipped.
    // Removals first, so that a key moved from one command to another is free when it is added.
    if (auto* keyChanges = document->getChildByName ("KEYMAPPINGS"))
    {
        for (const auto* tag : { "UNMAPPING", "MAPPING" })
        {
            for (auto* change : keyChanges->getChildWithTagNameIterator (tag))
            {
                // Hex, as idText writes it; unreadable text gives an ID with no command, which is
                // skipped below.
                const auto id = change->getStringAttribute ("commandId").getHexValue32();
                const auto keyPress = juce::KeyPress::createFromDescription (change->getStringAttribute ("key"));

                if (commands.getCommandForID (id) == nullptr || ! keyPress.isValid())
                {
                    skipped.add (change->getStringAttribute ("key") + " for " + change->getStringAttribute ("commandId"));
                    continue;
                }

                if (change->hasTagName ("UNMAPPING"))
                {
                    // An unmapping removes the key from whichever command holds it now.
                    mappings.removeKeyPress (keyPress);
                    continue;
                }

                if (const auto owner = mappings.findCommandForKeyPress (keyPress); owner != 0 && owner != id)
                {
                    skipped.add (keyPress.getTextDescription() + " (already " + commands.getNameOfCommand (owner) + ")");
                    continue;
                }

                mappings.addKeyPress (id, keyPress);
            }
        }
    }

    for (auto* midi : document->getChildWithTagNameIterator (midiTag))
    {
        const auto id = midi->getStringAttribute ("commandId").getHexValue32();
        const auto source = MidiBindings::Source::parse (midi->getStringAttribute ("source"));

        // A source already bound by an earlier line of the same file is skipped, so the first
        // binding of a source wins.
        if (commands.getCommandForID (id) == nullptr || ! source || bindings.lookUp (*source) != 0)
        {
            skipped.add (midi->getStringAttribute ("source") + " for " + midi->getStringAttribute ("commandId"));
            continue;
        }

        bindings.bind (*source, id);
    }

    if (! skipped.isEmpty())
        std::cerr << "Velmar: " << file.getFullPathName() << ": skipped " << skipped.size()
                  << " unusable key or MIDI binding(s): " << skipped.joinIntoString ("; ") << std::endl;
}

void KeysAndMidi::store() const
{
    juce::XmlElement document ("VELMARKEYS");
    document.setAttribute (holdToPlayAttribute, keys.isHoldingToPlay());

    // Only what differs from the defaults, so that a later version's new defaults still arrive.
    if (auto keyChanges = commands.getKeyMappings()->createXml (true))
        document.addChildElement (keyChanges.release());

    for (const auto& binding : bindings.getAll())
    {
        auto* midi = document.createNewChildElement (midiTag);
        midi->setAttribute ("commandId", idText (binding.commandID));
        midi->setAttribute ("source", binding.source.describe());
    }

    // A folder that cannot be written loses only this run's bindings.
    if (file.getParentDirectory().createDirectory().wasOk())
        document.writeTo (file, {});
}
