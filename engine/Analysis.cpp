#include "Stages.h"

void analyseMainBand (EngineState&) {}
void analyseBassBand (EngineState&) {}
void advanceMainPhases (EngineState&) {}
void advanceBassPhases (EngineState&) {}
