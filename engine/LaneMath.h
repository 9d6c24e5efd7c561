#pragma once

#include "BinLanes.h"

// Natural logarithm and exponential over lanes, for the log-domain formant envelope. Written
// once over the lane type with the classic single-precision minimax polynomials (within two
// units in the last place over the engine's range), so a bin gets the same value in a Float4
// or a Float1 lane; the engine's users never see more than that rounding.

// ln x for positive normal x.
template <typename L>
inline L logOf (L x) noexcept
{
    // x = m 2^e with m in [sqrt(1/2), sqrt(2)); ln x = ln m + e ln 2, with ln 2 split in two
    // so that e ln 2 adds exactly.
    L m;
    L e = exponentOf (x, m); // m in [1/2, 1)
    const auto low = lessThan (m, L::broadcast (0.70710678f));
    e = e - select (low, L::broadcast (1.0f), L::broadcast (0.0f));
    const L t = select (low, m + m, m) - L::broadcast (1.0f);
    const L z = t * t;

    L p = L::broadcast (7.0376836292e-2f);
    p = mulAdd (p, t, L::broadcast (-1.1514610310e-1f));
    p = mulAdd (p, t, L::broadcast (1.1676998740e-1f));
    p = mulAdd (p, t, L::broadcast (-1.2420140846e-1f));
    p = mulAdd (p, t, L::broadcast (1.4249322787e-1f));
    p = mulAdd (p, t, L::broadcast (-1.6668057665e-1f));
    p = mulAdd (p, t, L::broadcast (2.0000714765e-1f));
    p = mulAdd (p, t, L::broadcast (-2.4999993993e-1f));
    p = mulAdd (p, t, L::broadcast (3.3333331174e-1f));
    L y = p * t * z;
    y = mulAdd (e, L::broadcast (-2.12194440e-4f), y);
    y = y - L::broadcast (0.5f) * z;
    return mulAdd (e, L::broadcast (0.693359375f), t + y);
}

// e^x, with x clamped to +-80 so that the result stays a normal float.
template <typename L>
inline L expOf (L x) noexcept
{
    x = select (lessThan (x, L::broadcast (-80.0f)), L::broadcast (-80.0f), x);
    x = select (lessThan (L::broadcast (80.0f), x), L::broadcast (80.0f), x);
    // e^x = 2^n e^r with n the nearest integer to x / ln 2 and r what remains (ln 2 in two parts).
    const L n = roundToInteger (x * L::broadcast (1.44269504088896341f));
    L r = x - n * L::broadcast (0.693359375f);
    r = r - n * L::broadcast (-2.12194440e-4f);
    const L z = r * r;

    L p = L::broadcast (1.9875691500e-4f);
    p = mulAdd (p, r, L::broadcast (1.3981999507e-3f));
    p = mulAdd (p, r, L::broadcast (8.3334519073e-3f));
    p = mulAdd (p, r, L::broadcast (4.1665795894e-2f));
    p = mulAdd (p, r, L::broadcast (1.6666665459e-1f));
    p = mulAdd (p, r, L::broadcast (5.0000001201e-1f));
    return timesPowerOfTwo (mulAdd (p, z, r) + L::broadcast (1.0f), n);
}
