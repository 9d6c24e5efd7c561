#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "AppLook.h"
#include "AppMenu.h"
#include "Persistence.h"
#include "TerminationRequest.h"

// The application object: one main window, created at start-up and destroyed at shutdown, with
// the file named on the command line loaded into it. Besides its window it keeps only the
// program's look, the default for every window it opens (message boxes among them).
class VelmarDemoApplication final : public juce::JUCEApplication
{
public:
    VelmarDemoApplication() = default;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void memoryWarningReceived() override;
    bool backButtonPressed() override;

    // The one top-level window, with the menu bar over its content and the loaded file's name in
    // its title; destroying it destroys its content, which shuts the audio down.
    class MainWindow final : public juce::DocumentWindow, private juce::Timer
    {
    public:
        // The smallest content in which every control is whole and usable.
        static constexpr int minimumWidth = 720, minimumHeight = 420;
        static constexpr int menuBarHeight = 24;

        // The settings folder is where the content keeps its saved state; tests give their own.
        explicit MainWindow (const juce::String& name, juce::File settingsFolder = Persistence::defaultFolder());
        ~MainWindow() override;

        void closeButtonPressed() override;

        // Opens the file as the open dialog does (in the background); one that cannot be loaded
        // is reported in the usual error box and the window stays as it was. Message thread.
        void openFile (const juce::File& file);

    private:
        void installIcon();
        void timerCallback() override;

        std::unique_ptr<AppMenu> menu;
        juce::File titledFile;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<AppLook::DefaultLook> defaultLook;
    std::unique_ptr<TerminationRequest> terminationRequest;
    std::unique_ptr<MainWindow> mainWindow;
};
