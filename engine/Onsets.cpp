#include "Stages.h"

void fillOnsetThresholds (EngineState&) {}
