#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The red play-position marker over the waveform overview. The audio thread writes its
// position; the overview's timer reads it on the message thread and moves the component.
class Needle : public juce::Component
{
public:
    Needle() = default;
    ~Needle() override;

    // Lock-free, so the audio thread never waits to move the needle.
    void setPosition (int x) noexcept;
    int getPosition() const noexcept;

    void paint (juce::Graphics& g) override;

private:
    std::atomic<int> position { 0 }; // x in the overview's coordinates, pixels

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Needle)
};
