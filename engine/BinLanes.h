#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMAR_SSE_LANES 1
#else
#define VELMAR_SSE_LANES 0
#endif

#if VELMAR_SSE_LANES && defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#define VELMAR_EIGHT_LANES 1
#define VELMAR_LANE_SET avx2Lanes
#else
#define VELMAR_EIGHT_LANES 0
#define VELMAR_LANE_SET baselineLanes
#endif

// The per-bin loops (and the transform's butterflies) are written once over a "lane" type and
// run four bins at a time with Float4, finishing a count that is not a multiple of four with
// Float1. Both lane types do plain IEEE single-precision arithmetic, so a bin gives the same
// result in either. The translation units compiled for AVX2/FMA (chosen at run time, see
// EightLanes.h) also have Float8, eight bins at a time with fused multiply-adds, which round
// once where the others round twice.
//
// Everything written over the lanes lives in a namespace named after the instructions it is
// compiled for. The AVX2 units instantiate the same inline functions and templates as the
// baseline ones, and the linker keeps one copy of each name: under one name a baseline caller
// could end up in a copy compiled for AVX2, on a processor without it.
inline namespace VELMAR_LANE_SET
{
// The widest lane type's width: onset counters and index tables read by a lane are padded to it.
constexpr int widestLanes = 8;

struct Float1
{
    using Mask = bool;
    static constexpr int width = 1;
    float v;

    static Float1 load (const float* p) noexcept { return { *p }; }
    static Float1 broadcast (float x) noexcept { return { x }; }
    // base[index[0]]: the lane's value read from wherever its index points.
    static Float1 gather (const float* base, const uint16_t* index) noexcept { return { base[*index] }; }
    void store (float* p) const noexcept { *p = v; }
    Float1 reversed() const noexcept { return *this; }

    // True where the onset counter is 0.
    static Mask countersAreZero (const uint8_t* counters) noexcept { return *counters == 0; }
    // True where the lane's index is its own bin (k, k + 1, ... for the lanes from bin k).
    static Mask indexIsBin (const uint16_t* index, int k) noexcept { return *index == k; }

    friend Float1 operator+ (Float1 a, Float1 b) noexcept { return { a.v + b.v }; }
    friend Float1 operator- (Float1 a, Float1 b) noexcept { return { a.v - b.v }; }
    friend Float1 operator* (Float1 a, Float1 b) noexcept { return { a.v * b.v }; }
    friend Float1 operator/ (Float1 a, Float1 b) noexcept { return { a.v / b.v }; }
    // a b + c and a b - c, rounded twice (wider lanes may fuse them).
    friend Float1 mulAdd (Float1 a, Float1 b, Float1 c) noexcept { return a * b + c; }
    friend Float1 mulSub (Float1 a, Float1 b, Float1 c) noexcept { return a * b - c; }
    friend Float1 squareRoot (Float1 a) noexcept { return { std::sqrt (a.v) }; }
    friend Float1 select (Mask m, Float1 ifSet, Float1 otherwise) noexcept { return m ? ifSet : otherwise; }
    friend Mask lessThan (Float1 a, Float1 b) noexcept { return a.v < b.v; }
    // For LaneMath.h. A positive normal x is m 2^e with m in [1/2, 1): returns e, sets m.
    friend Float1 exponentOf (Float1 x, Float1& mantissa) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x.v, sizeof (bits));
        const int exponent = (int) ((bits >> 23) & 0xffu) - 126;
        bits = (bits & 0x807fffffu) | 0x3f000000u;
        std::memcpy (&mantissa.v, &bits, sizeof (bits));
        return { (float) exponent };
    }
    // The nearest integer, ties to even (the default rounding, as the SSE conversion).
    friend Float1 roundToInteger (Float1 x) noexcept { return { std::nearbyint (x.v) }; }
    // x 2^n for an integral n that keeps the result normal.
    friend Float1 timesPowerOfTwo (Float1 x, Float1 n) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x.v, sizeof (bits));
        bits += (uint32_t) (int32_t) n.v << 23;
        Float1 result;
        std::memcpy (&result.v, &bits, sizeof (bits));
        return result;
    }
    // A single lane is its own transpose.
    friend void transposeLanes (Float1*) noexcept {}
};

#if VELMAR_SSE_LANES

struct Float4
{
    using Mask = __m128;
    static constexpr int width = 4;
    __m128 v;

    static Float4 load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4 gather (const float* base, const uint16_t* index) noexcept
    {
        return { _mm_setr_ps (base[index[0]], base[index[1]], base[index[2]], base[index[3]]) };
    }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    Float4 reversed() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)) }; }

    static Mask countersAreZero (const uint8_t* counters) noexcept
    {
        int32_t packed;
        std::memcpy (&packed, counters, sizeof (packed));
        const __m128i zero = _mm_setzero_si128();
        const __m128i bytes = _mm_cvtsi32_si128 (packed);
        const __m128i words = _mm_unpacklo_epi8 (bytes, zero);
        const __m128i lanes = _mm_unpacklo_epi16 (words, zero);
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (lanes, zero));
    }

    static Mask indexIsBin (const uint16_t* index, int k) noexcept
    {
        int64_t packed;
        std::memcpy (&packed, index, sizeof (packed));
        const __m128i words = _mm_cvtsi64_si128 (packed);
        const __m128i lanes = _mm_unpacklo_epi16 (words, _mm_setzero_si128());
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (lanes, _mm_setr_epi32 (k, k + 1, k + 2, k + 3)));
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    friend Float4 mulAdd (Float4 a, Float4 b, Float4 c) noexcept { return a * b + c; }
    friend Float4 mulSub (Float4 a, Float4 b, Float4 c) noexcept { return a * b - c; }
    friend Float4 squareRoot (Float4 a) noexcept { return { _mm_sqrt_ps (a.v) }; }
    friend Float4 select (Mask m, Float4 ifSet, Float4 otherwise) noexcept
    {
        return { _mm_or_ps (_mm_and_ps (m, ifSet.v), _mm_andnot_ps (m, otherwise.v)) };
    }
    friend Mask lessThan (Float4 a, Float4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
    friend Float4 exponentOf (Float4 x, Float4& mantissa) noexcept
    {
        const __m128i bits = _mm_castps_si128 (x.v);
        const __m128i biased = _mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff));
        const __m128i fraction = _mm_and_si128 (bits, _mm_set1_epi32 ((int) 0x807fffffu));
        mantissa.v = _mm_castsi128_ps (_mm_or_si128 (fraction, _mm_set1_epi32 (0x3f000000)));
        return { _mm_cvtepi32_ps (_mm_sub_epi32 (biased, _mm_set1_epi32 (126))) };
    }
    friend Float4 roundToInteger (Float4 x) noexcept { return { _mm_cvtepi32_ps (_mm_cvtps_epi32 (x.v)) }; }
    friend Float4 timesPowerOfTwo (Float4 x, Float4 n) noexcept
    {
        const __m128i step = _mm_slli_epi32 (_mm_cvtps_epi32 (n.v), 23);
        return { _mm_castsi128_ps (_mm_add_epi32 (_mm_castps_si128 (x.v), step)) };
    }
    // rows[r] lane c becomes rows[c] lane r.
    friend void transposeLanes (Float4* rows) noexcept
    {
        _MM_TRANSPOSE4_PS (rows[0].v, rows[1].v, rows[2].v, rows[3].v);
    }
};

#else

// Portable form: four scalar lanes that the compiler may still vectorise.
struct Float4
{
    struct Mask
    {
        bool lane[4];
    };
    static constexpr int width = 4;
    float v[4];

    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static Float4 gather (const float* base, const uint16_t* index) noexcept
    {
        return { { base[index[0]], base[index[1]], base[index[2]], base[index[3]] } };
    }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    Float4 reversed() const noexcept { return { { v[3], v[2], v[1], v[0] } }; }

    static Mask countersAreZero (const uint8_t* c) noexcept
    {
        return { { c[0] == 0, c[1] == 0, c[2] == 0, c[3] == 0 } };
    }

    static Mask indexIsBin (const uint16_t* index, int k) noexcept
    {
        return { { index[0] == k, index[1] == k + 1, index[2] == k + 2, index[3] == k + 3 } };
    }

    template <typename Op>
    static Float4 map (Float4 a, Float4 b, Op op) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x + y; });
    }
    friend Float4 operator- (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x - y; });
    }
    friend Float4 operator* (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x * y; });
    }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x / y; });
    }
    friend Float4 mulAdd (Float4 a, Float4 b, Float4 c) noexcept { return a * b + c; }
    friend Float4 mulSub (Float4 a, Float4 b, Float4 c) noexcept { return a * b - c; }
    friend Float4 squareRoot (Float4 a) noexcept
    {
        return map (a, a, [] (float x, float) { return std::sqrt (x); });
    }
    friend Float4 select (Mask m, Float4 ifSet, Float4 otherwise) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = m.lane[i] ? ifSet.v[i] : otherwise.v[i];
        return r;
    }
    friend Mask lessThan (Float4 a, Float4 b) noexcept
    {
        return { { a.v[0] < b.v[0], a.v[1] < b.v[1], a.v[2] < b.v[2], a.v[3] < b.v[3] } };
    }
    friend Float4 exponentOf (Float4 x, Float4& mantissa) noexcept
    {
        Float4 e;
        for (int i = 0; i < 4; ++i)
        {
            Float1 m;
            e.v[i] = exponentOf (Float1 { x.v[i] }, m).v;
            mantissa.v[i] = m.v;
        }
        return e;
    }
    friend Float4 roundToInteger (Float4 x) noexcept
    {
        return map (x, x, [] (float a, float) { return roundToInteger (Float1 { a }).v; });
    }
    friend Float4 timesPowerOfTwo (Float4 x, Float4 n) noexcept
    {
        return map (x, n, [] (float a, float b) { return timesPowerOfTwo (Float1 { a }, Float1 { b }).v; });
    }
    friend void transposeLanes (Float4* rows) noexcept
    {
        for (int r = 0; r < 4; ++r)
            for (int c = r + 1; c < 4; ++c)
                std::swap (rows[r].v[c], rows[c].v[r]);
    }
};

#endif

#if VELMAR_EIGHT_LANES

struct Float8
{
    using Mask = __m256;
    static constexpr int width = 8;
    __m256 v;

    static Float8 load (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
    static Float8 broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }
    // Eight loads, not the gather instruction: on the development machine's AMD processor that
    // took the engine 5 % longer (lockBinsToPeaks alone 4.6 % of a render's time).
    static Float8 gather (const float* base, const uint16_t* index) noexcept
    {
        return { _mm256_setr_ps (base[index[0]], base[index[1]], base[index[2]], base[index[3]], base[index[4]],
                                 base[index[5]], base[index[6]], base[index[7]]) };
    }
    void store (float* p) const noexcept { _mm256_storeu_ps (p, v); }
    Float8 reversed() const noexcept
    {
        return { _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0)) };
    }

    static Mask countersAreZero (const uint8_t* counters) noexcept
    {
        const __m256i lanes = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 ((const __m128i*) counters));
        return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (lanes, _mm256_setzero_si256()));
    }

    static Mask indexIsBin (const uint16_t* index, int k) noexcept
    {
        const __m256i lanes = _mm256_cvtepu16_epi32 (_mm_loadu_si128 ((const __m128i*) index));
        const __m256i bins = _mm256_add_epi32 (_mm256_set1_epi32 (k), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (lanes, bins));
    }

    friend Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    friend Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    friend Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    friend Float8 operator/ (Float8 a, Float8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
    friend Float8 mulAdd (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmadd_ps (a.v, b.v, c.v) }; }
    friend Float8 mulSub (Float8 a, Float8 b, Float8 c) noexcept { return { _mm256_fmsub_ps (a.v, b.v, c.v) }; }
    friend Float8 squareRoot (Float8 a) noexcept { return { _mm256_sqrt_ps (a.v) }; }
    friend Float8 select (Mask m, Float8 ifSet, Float8 otherwise) noexcept
    {
        return { _mm256_blendv_ps (otherwise.v, ifSet.v, m) };
    }
    friend Mask lessThan (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ); }
    friend Float8 exponentOf (Float8 x, Float8& mantissa) noexcept
    {
        const __m256i bits = _mm256_castps_si256 (x.v);
        const __m256i biased = _mm256_and_si256 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (0xff));
        const __m256i fraction = _mm256_and_si256 (bits, _mm256_set1_epi32 ((int) 0x807fffffu));
        mantissa.v = _mm256_castsi256_ps (_mm256_or_si256 (fraction, _mm256_set1_epi32 (0x3f000000)));
        return { _mm256_cvtepi32_ps (_mm256_sub_epi32 (biased, _mm256_set1_epi32 (126))) };
    }
    friend Float8 roundToInteger (Float8 x) noexcept { return { _mm256_cvtepi32_ps (_mm256_cvtps_epi32 (x.v)) }; }
    friend Float8 timesPowerOfTwo (Float8 x, Float8 n) noexcept
    {
        const __m256i step = _mm256_slli_epi32 (_mm256_cvtps_epi32 (n.v), 23);
        return { _mm256_castsi256_ps (_mm256_add_epi32 (_mm256_castps_si256 (x.v), step)) };
    }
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

#endif

// Calls body (Wide{}, k) for k = 0, w, 2w, ... while Wide's w bins remain, then
// body (Float4{}, k) once if four remain past a wider type, then body (Float1{}, k) for the
// rest; the body picks its lane type from the first argument.
template <typename Wide = Float4, typename Body>
inline void forEachBin (int count, Body&& body) noexcept
{
    int k = 0;
    for (; k + Wide::width <= count; k += Wide::width)
        body (Wide {}, k);
    if constexpr (Wide::width > Float4::width)
        if (k + Float4::width <= count)
        {
            body (Float4 {}, k);
            k += Float4::width;
        }
    for (; k < count; ++k)
        body (Float1 {}, k);
}
} // namespace VELMAR_LANE_SET
