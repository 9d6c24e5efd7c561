#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The red play-position marker over the waveform overview. Only the message thread moves it:
// the overview's timer asks the player where it plays and sets the position here.
class Needle : public juce::Component
{
public:
    Needle() = default;
    ~Needle() override;

    void setPosition (int x) noexcept;
    int getPosition() const noexcept;

    void paint (juce::Graphics& g) override;

private:
    int position = 0; // x in the overview's coordinates, pixels

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Needle)
};
