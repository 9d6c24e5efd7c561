#pragma once

// Counts heap allocations made by the calling thread between start() and stop(). Linking
// AllocationCounter.cpp into a test binary routes malloc, calloc and realloc (and with them
// operator new and the framework's heap blocks) through the counter.
namespace AllocationCounter
{
void start();
long stop();
}
