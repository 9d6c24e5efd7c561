#include "Stages.h"

void synthesise (EngineState&, SynthesisMode, bool) {}
void renormalisePhasors (EngineState&) {}
