#include "Stages.h"

void fillFormantCutoff (EngineState&) {}
