/*
 * Lays out the practice window and passes every user action to the PracticeBar it is given. The
 * loop and marker lists play, rename and delete through it, with renames and deletes going through
 * editSession. The trainer, the buttons and the toggle call its matching methods. The panel keeps
 * no session of its own: refresh reads the PracticeBar's SessionKeeper each time and rebuilds both
 * lists, the trainer's values and the toggle from it. The window only hosts the panel, borrows the
 * PracticeBar's look and feel, and only hides when closed.
 */
#include "PracticeWindow.h"

#include "Palette.h"
#include "PracticeBar.h"

namespace
{
// 75.5 s as "1:15.50".
juce::String clockTime (double seconds)
{
    // Whole minutes come from truncation, and the rest keeps two decimals padded to five
    // characters, so 75.5 gives 1 and "15.50", and 5.25 gives "0:05.25".
    const auto minutes = (int) (seconds / 60.0);
    return juce::String (minutes) + ":" + juce::String (seconds - minutes * 60.0, 2).paddedLeft ('0', 5);
}

// The list's key column: indexes 0 to 8 show the keys 1 to 9 that play them, while a tenth loop
// and any later one show "go".
juce::String keyFor (size_t index)
{
    return index < 9 ? juce::String ((int) index + 1) : juce::String ("go");
}
} // namespace

PracticePanel::PracticePanel (PracticeBar& owner)
    : content (owner),
      loops ("No loops yet: mark a range on the overview and press \"add loop\".",
             { [this] (int i) { content.playLoop (i); },
               [this] (int i, const juce::String& name)
               { content.editSession ("rename loop", [=] (Session& s) { s.renameLoop ((size_t) i, name); }); },
               [this] (int i)
               { content.editSession ("delete loop", [=] (Session& s) { s.loops.erase (s.loops.begin() + i); }); } }),
      markers ("No markers yet: press M while it plays.", { [this] (int i) { content.seekToMarker (i); },
                                                            [this] (int i, const juce::String& name) {
    content.editSession ("rename marker", [=] (Session& s) { s.renameMarker ((size_t) i, name); });
                                                           },
                                                            [this] (int i) {
    // The index is the row the list reports, and the change runs inside editSession like the
    // renames above, copying the row and name by value.
    content.editSession ("delete marker", [=] (Session& s) { s.markers.erase (s.markers.begin() + i); });
      } }),
trainer ([this] (const TrainerSettings& settings) { content.setTrainerSettings (settings); },
         [this] (bool on) { content.setTraining (on); })
{
    rememberToggle.setColour (juce::ToggleButton::textColourId, Palette::text);
    rememberToggle.setTooltip ("Restore each file's loops, markers and settings when it is opened again");
    // Flipping the setting goes straight to the PracticeBar; refresh sets the toggle back from the
    // keeper without notification, so it does not call this again.
    rememberToggle.onClick = [this] { content.setRememberingSessions (rememberToggle.getToggleState()); };

    for (auto [label, text] : { std::pair { &loopsHeading, "Loops (keys 1 to 9)" },
                                { &markersHeading, "Markers (key M)" },
                                { &trainerHeading, "Speed trainer" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, Palette::heading);
        label->setFont (juce::Font (15.0f, juce::Font::bold));
    }

    addLoopButton.setTooltip ("Keep the play range as a named loop");
    addMarkerButton.setTooltip ("A marker at the play position [M]");
    exportButton.setTooltip ("Save this file's session as a .velmar file to share");
    importButton.setTooltip ("Take the loops, markers and settings of a .velmar file");
    addLoopButton.onClick = [this] { content.addLoop(); };
    addMarkerButton.onClick = [this] { content.addMarker(); };
    exportButton.onClick = [this] { content.exportSessionFromChooser(); };
    importButton.onClick = [this] { content.importSessionFromChooser(); };

    for (auto* child : std::initializer_list<juce::Component*> {
             &rememberToggle, &loopsHeading, &addLoopButton, &loops, &markersHeading, &addMarkerButton, &markers,
             &trainerHeading, &trainer, &exportButton, &importButton })
        addAndMakeVisible (child);

    // Sized before refresh, so resized lays the children out at 720 by 560 from the start.
    setSize (preferredWidth, preferredHeight);
    refresh();
}

void PracticePanel::refresh()
{
    // Reads the session the keeper holds now, so a refresh after any edit, import or change of
    // file shows that state.
    const auto& session = content.getSessions().get();
    std::vector<NamedItemList::Item> loopItems, markerItems;

    for (size_t i = 0; i < session.loops.size(); ++i)
    {
        const auto& loop = session.loops[i];
        // Each row holds the key, the name and the span as clock times; a loop from 75.5 to 90 s
        // reads "1:15.50 - 1:30.00".
        loopItems.push_back ({ keyFor (i), loop.name, clockTime (loop.span.start) + " - " + clockTime (loop.span.end) });
    }

    // Markers have no number keys, so every row shows "go".
    for (auto& marker : session.markers)
        markerItems.push_back ({ "go", marker.name, clockTime (marker.position) });

    loops.setItems (std::move (loopItems));
    markers.setItems (std::move (markerItems));
    trainer.showSettings (session.trainer);
    rememberToggle.setToggleState (content.getSessions().isRemembering(), juce::dontSendNotification);

    // With no file in memory there is no fingerprint, and adding, export, import and the trainer
    // are switched off; the lists and the toggle stay enabled.
    const auto hasFile = content.getSessions().hasFile();

    for (auto* needsFile : std::initializer_list<juce::Component*> { &addLoopButton, &addMarkerButton, &exportButton,
                                                                     &importButton, &trainer })
        needsFile->setEnabled (hasFile);
}

void PracticePanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::windowBackground);
}

void PracticePanel::resized()
{
    auto area = getLocalBounds().reduced (12);
    rememberToggle.setBounds (area.removeFromTop (26));
    area.removeFromTop (6);

    // The two lists share what is left after the three 30-pixel headings, the trainer's height and
    // 40 pixels for the bottom row, so they alone grow and shrink with the window.
    const auto listHeight = (area.getHeight() - 3 * 30 - TrainerPanel::preferredHeight - 40) / 2;

    for (auto [heading, button, list] :
         { std::tuple { &loopsHeading, &addLoopButton, &loops }, { &markersHeading, &addMarkerButton, &markers } })
    {
        auto header = area.removeFromTop (30);
        // The add button takes the header's right 110 pixels, and the heading gets the rest.
        button->setBounds (header.removeFromRight (110).reduced (0, 3));
        heading->setBounds (header);
        list->setBounds (area.removeFromTop (listHeight));
    }

    trainerHeading.setBounds (area.removeFromTop (30));
    trainer.setBounds (area.removeFromTop (TrainerPanel::preferredHeight));

    // Export and import sit at the bottom right, 150 pixels each with 10 between them, whatever
    // height the lists leave.
    auto bottom = area.removeFromBottom (30);
    importButton.setBounds (bottom.removeFromRight (150).reduced (0, 2));
    bottom.removeFromRight (10);
    exportButton.setBounds (bottom.removeFromRight (150).reduced (0, 2));
}

PracticeWindow::PracticeWindow (PracticeBar& content)
    : juce::DocumentWindow ("Practice", Palette::windowBackground, juce::DocumentWindow::closeButton),
      panel (content)
{
    // The main window's colours, so that a switched-on button looks the same in both.
    setLookAndFeel (&content.getLookAndFeel());
    setUsingNativeTitleBar (true);
    // The panel is a member, so the window must not own it, and the true sizes the window to fit
    // the panel's size.
    setContentNonOwned (&panel, true);
    setResizable (true, false);
    // Narrower than this, the trainer's values no longer show whole beside their labels.
    setResizeLimits (560, 440, 1600, 1400);
}

PracticeWindow::~PracticeWindow()
{
    // Detaches the panel the window does not own before the look and feel borrowed in the
    // constructor is released.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void PracticeWindow::closeButtonPressed()
{
    // Only hides, so the window and its panel stay alive to be shown again.
    setVisible (false);
}
