// The radix-4 pass on eight AVX lanes with fused multiply-adds. This file alone is compiled
// with -mavx2 -mfma (engine/CMakeLists.txt); HartleyTransform calls it only after the
// processor said it has both, so the rest of the engine still runs on any x86-64.
#include "BinLanes.h"
#include "RadixFourButterfly.h"

#if defined(__x86_64__) && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>

namespace
{
struct Float8
{
    static constexpr int width = 8;
    __m256 v;

    static Float8 load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
    Float8 reversed() const noexcept { return { _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0)) }; }

    friend Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    friend Float8 mulAdd (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmadd_ps (a.v, b.v, c.v) }; }
    friend Float8 mulSub (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmsub_ps (a.v, b.v, c.v) }; }
};
} // namespace

void radix4PassAvx2 (float* x, int size, int quarter, const float* stageTwiddles, int butterflies) noexcept
{
    const int h = std::min (quarter / 2, butterflies);
    for (float* block = x; block < x + size; block += 4 * quarter)
    {
        butterflyWithoutTwiddle (block, quarter);
        int j = 1;
        // A whole group's mirrors stay above h, clear of its own bins.
        // The table is eight-wide here; four-wide and single lanes read within its groups.
        for (; j + Float8::width <= h; j += Float8::width)
            butterfly<Float8, 8> (block, quarter, j, stageTwiddles + hartleyTwiddleOffset (j, 8));
        for (; j + Float4::width <= h; j += Float4::width)
            butterfly<Float4, 8> (block, quarter, j, stageTwiddles + hartleyTwiddleOffset (j, 8));
        for (; j < h; ++j)
            butterfly<Float1, 8> (block, quarter, j, stageTwiddles + hartleyTwiddleOffset (j, 8));
    }
}

bool radix4PassAvx2Supported() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

#else

void radix4PassAvx2 (float*, int, int, const float*, int) noexcept {}
bool radix4PassAvx2Supported() noexcept { return false; }

#endif
