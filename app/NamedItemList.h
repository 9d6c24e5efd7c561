#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A list of named things (the loops, the markers) in the practice window. Each row has a button
// that goes to the item, its name, a detail (where it lies), and buttons to rename it (or a
// double-click on the name) and to delete it. Message thread.
class NamedItemList final : public juce::Component, private juce::ListBoxModel
{
public:
    struct Item
    {
        juce::String goText; // the row's first button: a key number, or "go"
        juce::String name;
        juce::String detail;
    };

    struct Actions
    {
        std::function<void (int)> go;
        std::function<void (int, const juce::String&)> rename;
        std::function<void (int)> remove;
    };

    static constexpr int rowHeight = 26;

    NamedItemList (const juce::String& emptyText, Actions actions);
    ~NamedItemList() override;

    void setItems (std::vector<Item> newItems);
    const std::vector<Item>& getItems() const noexcept { return items; }

    // The row component of an item on screen, for tests and for editing its name.
    juce::Component* getRowComponent (int row) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    class Row;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;

    juce::String emptyText;
    Actions actions;
    std::vector<Item> items;
    juce::ListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamedItemList)
};
