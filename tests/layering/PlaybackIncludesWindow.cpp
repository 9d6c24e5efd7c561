// Built only by the layering test, which expects this include to fail: playback/ is the program
// without its window and sees no GUI or device header.
#include <juce_gui_basics/juce_gui_basics.h>
