#pragma once

// Denormal floats in decaying spectra and phasors cost hundreds of cycles each on x86-64.
// Switching the calling thread to flush-to-zero and denormals-are-zero avoids that; the
// mode is left on for the thread, since the engine's caller is its audio thread.

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>

inline void enableFlushToZero() noexcept
{
    constexpr unsigned int flushToZero = 0x8000;
    constexpr unsigned int denormalsAreZero = 0x0040;
    _mm_setcsr (_mm_getcsr() | flushToZero | denormalsAreZero);
}
#else
inline void enableFlushToZero() noexcept {}
#endif
