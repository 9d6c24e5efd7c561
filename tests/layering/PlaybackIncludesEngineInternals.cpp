// Built only by the layering test, which expects this include to fail: outside the engine only
// its public header is in sight.
#include "EngineState.h"
