/*
 * Keeps a flat table of atomic command IDs, with one slot for each note and each controller on
 * each channel, and 0 meaning unbound. bind, unbind and lookUp reach a slot through indexOf, and
 * getAll maps slots back through sourceAt. describe and parse turn a source into its text form and
 * back.
 */
#include "MidiBindings.h"

juce::String MidiBindings::Source::describe() const
{
    return juce::String (type == Type::note ? "note " : "CC ") + juce::String (number) + " ch " + juce::String (channel);
}

std::optional<MidiBindings::Source> MidiBindings::Source::parse (const juce::String& text)
{
    const auto words = juce::StringArray::fromTokens (text.trim(), " ", {});

    // Accepts only four space-separated words: "note" or "CC", a digit-only number, "ch", then a
    // digit-only channel. Ranges are checked afterwards by isValid.
    if (words.size() != 4 || words[2] != "ch" || ! words[1].containsOnly ("0123456789")
        || ! words[3].containsOnly ("0123456789") || words[1].isEmpty() || words[3].isEmpty()
        || (words[0] != "note" && words[0] != "CC"))
        return std::nullopt;

    const Source source { words[0] == "note" ? Type::note : Type::controller, words[3].getIntValue(),
                          words[1].getIntValue() };
    return source.isValid() ? std::optional<Source> (source) : std::nullopt;
}

int MidiBindings::indexOf (Source source) noexcept
{
    // Notes take slots 0 to 2047 and controllers 2048 to 4095. For example, CC 64 on channel 2
    // lands at 2048 + 128 + 64 = 2240.
    return (source.type == Source::Type::note ? 0 : sourcesPerType) + (source.channel - 1) * 128 + source.number;
}

MidiBindings::Source MidiBindings::sourceAt (int index) noexcept
{
    const auto type = index < sourcesPerType ? Source::Type::note : Source::Type::controller;
    const auto rest = index % sourcesPerType;
    // Undoes indexOf: 2240 is a controller, its rest is 192, so the channel is 192 / 128 + 1 = 2
    // and the number is 192 % 128 = 64.
    return { type, rest / 128 + 1, rest % 128 };
}

void MidiBindings::bind (Source source, int commandID) noexcept
{
    // Ignores an invalid source, so the table is never indexed outside its range.
    if (source.isValid())
        commands[(size_t) indexOf (source)].store (commandID, std::memory_order_relaxed);
}

void MidiBindings::unbind (Source source) noexcept
{
    bind (source, 0);
}

void MidiBindings::unbindCommand (int commandID) noexcept
{
    // Clears every slot holding the command, because several sources may drive the same command.
    for (auto& command : commands)
        if (command.load (std::memory_order_relaxed) == commandID)
            command.store (0, std::memory_order_relaxed);
}

void MidiBindings::clear() noexcept
{
    for (auto& command : commands)
        command.store (0, std::memory_order_relaxed);
}

int MidiBindings::lookUp (Source source) const noexcept
{
    return source.isValid() ? commands[(size_t) indexOf (source)].load (std::memory_order_relaxed) : 0;
}

std::vector<MidiBindings::Binding> MidiBindings::getAll() const
{
    std::vector<Binding> all;

    for (int i = 0; i < (int) commands.size(); ++i)
        if (const auto id = commands[(size_t) i].load (std::memory_order_relaxed); id != 0)
            all.push_back ({ sourceAt (i), id });

    return all;
}
