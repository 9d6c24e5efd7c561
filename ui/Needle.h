#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The red play-position marker over the waveform overview. The audio thread writes its
// position; the overview's timer reads it on the message thread and moves the component.
class Needle : public juce::Component
{
public:
    Needle() = default;
    ~Needle() override;

    // Both take positionLock for one int access only, so the audio thread never waits long.
    void setPosition (int x);
    int getPosition() const;

    void paint (juce::Graphics& g) override;

private:
    int position = 0;   // x in the overview's coordinates, pixels
    juce::CriticalSection positionLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Needle)
};
