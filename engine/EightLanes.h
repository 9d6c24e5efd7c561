#pragma once

// Whether the engine runs its transform passes and per-bin stages on eight AVX2/FMA lanes: where
// the processor has both (asked once), unless forceFourLanes holds. Every stage reads the choice
// as it starts, so a test may switch it between runs. Fused multiply-adds round once where the
// four-lane path rounds twice; both stay within 100 dB of the literal engine.
bool eightLanesAvailable() noexcept;

// forceFourLanes (true) makes every transform and stage take the SSE2 (or portable) path that
// baseline x86-64 runs: for tests and benchmarks.
void forceFourLanes (bool on) noexcept;

// Whether this build compiled the eight-lane units for AVX2/FMA (EightLaneStages.cpp and
// HartleyTransformAvx2.cpp, under the same flags); without them eight lanes are never chosen.
bool eightLanesCompiled() noexcept;
