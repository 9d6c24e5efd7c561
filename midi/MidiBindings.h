#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

// Which MIDI message drives which command: a note (its note-on) or a controller, on one of the
// sixteen channels. The message thread binds and unbinds; any thread looks up, without a lock or
// an allocation, since a MIDI input's thread acts on the binding at once.
class MidiBindings
{
public:
    struct Source
    {
        enum class Type : int
        {
            note,
            controller
        };

        Type type = Type::controller;
        int channel = 1; // 1 ... 16
        int number = 0;  // 0 ... 127

        bool isValid() const noexcept { return channel >= 1 && channel <= 16 && number >= 0 && number <= 127; }
        bool operator== (const Source& o) const noexcept
        {
            return type == o.type && channel == o.channel && number == o.number;
        }

        // "CC 64 ch 1", "note 60 ch 10": how the keys window and the settings file name it.
        juce::String describe() const;
        static std::optional<Source> parse (const juce::String& text);
    };

    struct Binding
    {
        Source source;
        int commandID;
    };

    // Message thread. A source drives one command; binding it again moves it.
    void bind (Source source, int commandID) noexcept;
    void unbind (Source source) noexcept;
    void unbindCommand (int commandID) noexcept;
    void clear() noexcept;

    // Any thread: the command a message drives, or 0.
    int lookUp (Source source) const noexcept;

    // Message thread: every binding, in the order of the table.
    std::vector<Binding> getAll() const;

private:
    static constexpr int sourcesPerType = 16 * 128;
    static int indexOf (Source source) noexcept;
    static Source sourceAt (int index) noexcept;

    std::array<std::atomic<int>, 2 * sourcesPerType> commands {};
};
