#include "Stages.h"

void fillBassCrossover (EngineState&) {}
