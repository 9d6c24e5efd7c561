#include "VelmarDemoApplication.h"

START_JUCE_APPLICATION (VelmarDemoApplication)
