/*
 * Runs the application's lifetime: initialise builds the look, the termination request and the
 * main window in that order, then hands any file named on the command line to the window, and
 * shutdown releases them in reverse. The window owns the menu and the content. A timer polls the
 * player's current file to keep the title in step, and the close button goes through the
 * application's quit request.
 */
#include "VelmarDemoApplication.h"

#include "BinaryData.h"
#include "CommandLine.h"
#include "MainContentComponent.h"

#include <csignal>

const juce::String VelmarDemoApplication::getApplicationName()
{
    return "Velmar";
}
const juce::String VelmarDemoApplication::getApplicationVersion()
{
    return JUCE_APPLICATION_VERSION_STRING;
}
bool VelmarDemoApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void VelmarDemoApplication::initialise (const juce::String&)
{
    // A sound server or a display that goes away mid-write must cost an error, not the program
    // (and the user's unsaved work) to SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);
    defaultLook = std::make_unique<AppLook::DefaultLook>();
    terminationRequest = std::make_unique<TerminationRequest>();
    mainWindow = std::make_unique<MainWindow> ("Velmar");

    // main() has already answered --help, --version and bad arguments; what is left is a file.
    const auto commandLine = CommandLine::parse (getCommandLineParameterArray());

    // An empty File means no file was named, and the window starts with nothing loaded.
    if (commandLine.fileToOpen != juce::File())
        mainWindow->openFile (commandLine.fileToOpen);
}

void VelmarDemoApplication::shutdown()
{
    // Released in the reverse order of initialise. The window goes first, and its content with it,
    // while the look it was drawn with still exists.
    mainWindow = nullptr;
    terminationRequest = nullptr;
    defaultLook = nullptr;
}

void VelmarDemoApplication::anotherInstanceStarted (const juce::String&) {}

void VelmarDemoApplication::systemRequestedQuit()
{
    quit();
}

void VelmarDemoApplication::memoryWarningReceived() {}

bool VelmarDemoApplication::backButtonPressed()
{
    return false;
}

VelmarDemoApplication::MainWindow::MainWindow (const juce::String& name, juce::File settingsFolder)
    : DocumentWindow (name,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    // The menu is built from the content's command manager, so the content must exist first. The
    // raw pointer lives only until setContentOwned takes it.
    auto* content = new MainContentComponent (std::move (settingsFolder));
    menu = std::make_unique<AppMenu> (content->getCommandManager());
    setMenuBar (menu.get(), menuBarHeight);
    setContentOwned (content, true);
    setResizable (true, true);
    // The minimum height adds the menu bar, so with the defaults the window stops at 720 by 444.
    setResizeLimits (minimumWidth, minimumHeight + menuBarHeight, 10000, 10000);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    // Called after setVisible, so a native peer can exist to take the icon.
    installIcon();

    // The title follows the file in memory; a load is rare, so a slow look suffices.
    startTimer (250);
}

VelmarDemoApplication::MainWindow::~MainWindow()
{
    // Detaches the menu bar before the menu model it shows is destroyed with the member.
    setMenuBar (nullptr);
}

void VelmarDemoApplication::MainWindow::timerCallback()
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());

    // While the player's file equals the one last titled, nothing is done, so the name changes
    // only when the loaded file does.
    if (content == nullptr || content->getPlayer().getCurrentFile() == titledFile)
        return;

    titledFile = content->getPlayer().getCurrentFile();
    // An empty File gives the bare program name; for example, song.wav gives "song.wav - Velmar".
    setName (titledFile == juce::File() ? juce::String ("Velmar") : titledFile.getFileName() + " - Velmar");
}

void VelmarDemoApplication::MainWindow::installIcon()
{
    const auto icon = juce::ImageCache::getFromMemory (BinaryData::Logo256x256_png, BinaryData::Logo256x256_pngSize);

    // Without a peer or a decodable image, no icon is set.
    if (auto* peer = getPeer(); peer != nullptr && icon.isValid())
        peer->setIcon (icon);
}

void VelmarDemoApplication::MainWindow::openFile (const juce::File& file)
{
    if (auto* content = dynamic_cast<MainContentComponent*> (getContentComponent()))
        content->openFile (file);
}

void VelmarDemoApplication::MainWindow::closeButtonPressed()
{
    // The look and the menu bar are detached before the quit request.
    setLookAndFeel (nullptr);
    setMenuBar (nullptr);

    // Goes through systemRequestedQuit, so the close button and a system quit take the same path.
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
