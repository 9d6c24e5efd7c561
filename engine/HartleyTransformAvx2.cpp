// The radix-4 pass on eight AVX lanes with fused multiply-adds. This file alone is compiled
// with -mavx2 -mfma (engine/CMakeLists.txt); HartleyTransform calls it only after the
// processor said it has both, so the rest of the engine still runs on any x86-64.
#include "BinLanes.h"
#include "HartleyStages.h"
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
    static Float8 broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }
    void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
    Float8 reversed() const noexcept
    {
        return { _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0)) };
    }

    friend Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    friend Float8 mulAdd (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmadd_ps (a.v, b.v, c.v) }; }
    friend Float8 mulSub (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmsub_ps (a.v, b.v, c.v) }; }

    // rows[r] lane c becomes rows[c] lane r.
    friend void transposeLanes (Float8* rows) noexcept
    {
        const __m256 t0 = _mm256_unpacklo_ps (rows[0].v, rows[1].v), t1 = _mm256_unpackhi_ps (rows[0].v, rows[1].v);
        const __m256 t2 = _mm256_unpacklo_ps (rows[2].v, rows[3].v), t3 = _mm256_unpackhi_ps (rows[2].v, rows[3].v);
        const __m256 t4 = _mm256_unpacklo_ps (rows[4].v, rows[5].v), t5 = _mm256_unpackhi_ps (rows[4].v, rows[5].v);
        const __m256 t6 = _mm256_unpacklo_ps (rows[6].v, rows[7].v), t7 = _mm256_unpackhi_ps (rows[6].v, rows[7].v);
        const __m256 u0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)),
                     u1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 u2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)),
                     u3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 u4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)),
                     u5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 u6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)),
                     u7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
        rows[0].v = _mm256_permute2f128_ps (u0, u4, 0x20);
        rows[1].v = _mm256_permute2f128_ps (u1, u5, 0x20);
        rows[2].v = _mm256_permute2f128_ps (u2, u6, 0x20);
        rows[3].v = _mm256_permute2f128_ps (u3, u7, 0x20);
        rows[4].v = _mm256_permute2f128_ps (u0, u4, 0x31);
        rows[5].v = _mm256_permute2f128_ps (u1, u5, 0x31);
        rows[6].v = _mm256_permute2f128_ps (u2, u6, 0x31);
        rows[7].v = _mm256_permute2f128_ps (u3, u7, 0x31);
    }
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

int firstStagesAvx2 (float* x, const float* from, int size, int oddPower, const float* twiddles) noexcept
{
    return firstStages<Float8> (x, from, size, oddPower, twiddles);
}

bool radix4PassAvx2Supported() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

#else

void radix4PassAvx2 (float*, int, int, const float*, int) noexcept {}
int firstStagesAvx2 (float* x, const float* from, int size, int oddPower, const float* twiddles) noexcept
{
    return firstStages<Float4> (x, from, size, oddPower, twiddles);
}
bool radix4PassAvx2Supported() noexcept
{
    return false;
}

#endif
