#pragma once

#include "PassInterlude.h"
#include "TrainerSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The speed trainer in the practice window: its settings as small number fields (typed or
// stepped), its on/off switch, and a line saying which pass plays at what speed. A change of a
// setting is handed on at once; the switch says whether the trainer is to run. Message thread.
class TrainerPanel final : public juce::Component
{
public:
    TrainerPanel (std::function<void (const TrainerSettings&)> settingsChanged, std::function<void (bool)> switched);

    // Shows settings without handing them back.
    void showSettings (const TrainerSettings& settings);
    TrainerSettings getSettings() const;

    // The switch and the status line as the player reports the trainer.
    void showProgress (const PassInterlude::Progress& progress);

    juce::Button& getSwitch() noexcept { return trainButton; }
    juce::String getStatus() const { return status.getText(); }
    juce::Slider& getField (int index) { return fields[(size_t) index]->slider; }

    void resized() override;

    static constexpr int preferredHeight = 104;

private:
    struct Field
    {
        juce::Label label;
        juce::Slider slider;
        std::function<double (const TrainerSettings&)> read;
        std::function<void (TrainerSettings&, double)> write;
    };

    void addField (const juce::String& text, double low, double high, double interval,
                   std::function<double (const TrainerSettings&)> read,
                   std::function<void (TrainerSettings&, double)> write);

    std::function<void (const TrainerSettings&)> settingsChanged;
    std::function<void (bool)> switched;
    std::vector<std::unique_ptr<Field>> fields;
    juce::ToggleButton everyRepeat { "count-in before each repeat" };
    juce::ToggleButton clickTrack { "click track" };
    juce::TextButton trainButton { "train" };
    juce::Label status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrainerPanel)
};
