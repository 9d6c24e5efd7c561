/*
 * Shows named items in a ListBox whose rows are Row components, each with go, name, detail, rename
 * and delete controls. setItems replaces the items and makes the ListBox ask for its rows again.
 * refreshComponentForRow then reuses or creates a Row and points it at an item index. A Row
 * reports user actions to the owner's Actions callbacks by that index. Renames go out at once,
 * while going and deleting are deferred to the message loop and checked again against the current
 * items.
 */
#include "NamedItemList.h"

#include "Palette.h"

namespace
{
// Colour of the text drawn when the list has no items.
const juce::Colour emptyListText { 0xff8899aa };
}

// One item: go, name (renamed in place), detail, rename, delete.
class NamedItemList::Row final : public juce::Component
{
public:
    explicit Row (NamedItemList& owner)
        : list (owner)
    {
        for (auto* child :
             std::initializer_list<juce::Component*> { &goButton, &name, &detail, &renameButton, &deleteButton })
            addAndMakeVisible (child);

        // Only a double-click opens the editor, and losing focus keeps what was typed.
        name.setEditable (false, true, false);
        name.setColour (juce::Label::textColourId, Palette::text);
        detail.setColour (juce::Label::textColourId, Palette::detail);
        detail.setJustificationType (juce::Justification::centredRight);
        goButton.setTooltip ("Go there");
        renameButton.setTooltip ("Rename (or double-click the name)");
        deleteButton.setTooltip ("Delete");

        // Going and deleting can rebuild the list, and with it this row: they run after the click.
        goButton.onClick = [this] { later (list.actions.go); };
        renameButton.onClick = [this] { name.showEditor(); };
        deleteButton.onClick = [this] { later (list.actions.remove); };
        // Called when an edit is committed; the text is trimmed before it is handed to rename.
        name.onTextChange = [this]
        {
            // A name cleared to nothing keeps the old one.
            if (const auto typed = name.getText().trim(); typed.isNotEmpty())
                list.actions.rename (index, typed);
            else
                name.setText (list.items[(size_t) index].name, juce::dontSendNotification);
        };
    }

    // Rows are reused for other items as the list scrolls or changes, so the index is set anew
    // each time. dontSendNotification keeps showing a name from counting as a rename.
    void show (int row)
    {
        index = row;
        const auto& item = list.items[(size_t) row];
        goButton.setButtonText (item.goText);
        name.setText (item.name, juce::dontSendNotification);
        detail.setText (item.detail, juce::dontSendNotification);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (2, 1);
        goButton.setBounds (area.removeFromLeft (36));
        deleteButton.setBounds (area.removeFromRight (56).reduced (2, 0));
        renameButton.setBounds (area.removeFromRight (60).reduced (2, 0));
        detail.setBounds (area.removeFromRight (150));
        name.setBounds (area);
    }

    juce::TextButton goButton, renameButton { "rename" }, deleteButton { "delete" };
    juce::Label name, detail;

private:
    // The action is copied and the row index taken at click time. The list is held by a
    // SafePointer, so the callback does nothing if the list is gone by the time it runs.
    void later (const std::function<void (int)>& action) const
    {
        juce::MessageManager::callAsync (
            [owner = juce::Component::SafePointer<NamedItemList> (&list), action, row = index]
            {
            // Example: with three items, a delete of row 2 whose list shrinks to two items before
            // the callback runs is skipped.
            if (owner != nullptr && row < (int) owner->items.size())
                action (row);
        });
    }

    NamedItemList& list;
    int index = 0;
};

// The ListBox draws over this component's own background, so its background is transparent.
NamedItemList::NamedItemList (const juce::String& textWhenEmpty, Actions actionsToUse)
    : emptyText (textWhenEmpty),
      actions (std::move (actionsToUse))
{
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);
}

NamedItemList::~NamedItemList()
{
    // Detaches the model, so the ListBox member, destroyed after this body, no longer refers to
    // this list.
    list.setModel (nullptr);
}

void NamedItemList::setItems (std::vector<Item> newItems)
{
    items = std::move (newItems);
    // updateContent makes the ListBox ask again for the row count and row components; repaint
    // switches between the rows and the empty text.
    list.updateContent();
    repaint();
}

juce::Component* NamedItemList::getRowComponent (int row) const
{
    return list.getComponentForRowNumber (row);
}

int NamedItemList::getNumRows()
{
    return (int) items.size();
}

// Rows outside the items get no component, and any passed in is deleted. A component that is not a
// Row is replaced, and a Row is reused and shown the new item.
juce::Component* NamedItemList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* rowComponent = dynamic_cast<Row*> (existing);

    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new Row (*this);
    }

    rowComponent->show (row);
    return rowComponent;
}

void NamedItemList::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x30000000));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    // The empty text is drawn beneath the transparent, empty ListBox.
    if (items.empty())
    {
        g.setColour (emptyListText);
        g.drawText (emptyText, getLocalBounds().reduced (8), juce::Justification::centred, true);
    }
}

void NamedItemList::resized()
{
    list.setBounds (getLocalBounds().reduced (2));
}
