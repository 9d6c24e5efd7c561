// The per-bin stages on eight AVX lanes with fused multiply-adds. Like the transform's AVX2
// pass, this file is compiled with -mavx2 -mfma (engine/CMakeLists.txt) and its functions are
// called only where eightLanesAvailable(), so the rest of the engine still runs on any x86-64.
#include "FormantLanes.h"

#if VELMAR_EIGHT_LANES
using EightLanes = Float8;
#else
// Never called there; the four-lane form keeps the program linking.
using EightLanes = Float4;
#endif

void correctFormantsOnEightLanes (EngineState& s) noexcept
{
    correctFormantsOn<EightLanes> (s);
}
