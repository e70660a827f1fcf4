// The retouch rows sixteen pixels at a time with AVX-512: the lanes the shared vector bodies
// (skin_retouch_kernel.h) run on. Masks are the set's mask registers. The widening and the
// permute take an all-ones mask: their unmasked forms start from an undefined register, which
// GCC 12 reports as possibly uninitialised.
#include "face/skin_retouch_wide.h"

#include <immintrin.h>

#include <cstdint>
#include <cstdlib>

#include "foundation/target_isa.h"

MORVANE_TARGET_BEGIN("avx512f")

namespace ImageProcess {
namespace {

struct Avx512Lanes {
    using V = __m512i;
    using M = __mmask16;
    static constexpr int kLanes = 16;
    static V Set(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static V LoadInts(const std::int32_t* p) { return _mm512_loadu_si512(p); }
    static void StoreInts(std::int32_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Load(const std::uint16_t* p)
    {
        return _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    // Every stored lane holds 0..65535.
    static void Store(std::uint16_t* p, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_maskz_cvtepi32_epi16(0xFFFF, v));
    }
    static V Add(V a, V b) { return _mm512_add_epi32(a, b); }
    static V MinU(V a, V b) { return _mm512_maskz_min_epu32(0xFFFF, a, b); }
    static V MaxU(V a, V b) { return _mm512_maskz_max_epu32(0xFFFF, a, b); }
    static M CmpGeU(V a, V b) { return _mm512_cmpge_epu32_mask(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_epi32(a, b); }
    static V Mul(V a, V b) { return _mm512_mullo_epi32(a, b); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    template <int N>
    static V Srli(V v)
    {
        return _mm512_maskz_srli_epi32(0xFFFF, v, N);
    }
    template <int N>
    static V Slli(V v)
    {
        return _mm512_maskz_slli_epi32(0xFFFF, v, N);
    }
    // The sample at index at[l] of a block's sample vectors s[0 .. channels - 1] (3 or 4), in
    // lane l: each two-vector permute reads the low five bits of the index.
    static V PixelSample(const V* s, int channels, V at)
    {
        const V low = _mm512_permutex2var_epi32(s[0], at, s[1]);
        const V high = _mm512_permutex2var_epi32(s[2], at, s[channels - 1]);
        return Select(_mm512_cmpge_epu32_mask(at, Set(32)), high, low);
    }
    // 65535 for each pixel of a block where any of its first three samples is flagged, else 0.
    // far[v] flags the samples of vector v; firstSample holds each pixel's first sample. Bit s
    // of the 64 flag bits is sample s; a lane whose bit lies in the upper half finds it there
    // (shift counts from 32 on, negative ones included, shift everything out).
    static V PixelAny(const M* far, int channels, V firstSample)
    {
        std::uint64_t flags = 0;
        for (int v = 0; v < channels; ++v)
            flags |= std::uint64_t{far[v]} << (16 * v);
        const std::uint64_t any = flags | (flags >> 1) | (flags >> 2); // bit s: any of s .. s + 2
        const V low = _mm512_maskz_srlv_epi32(0xFFFF, Set(static_cast<std::uint32_t>(any)), firstSample);
        const V high = _mm512_maskz_srlv_epi32(0xFFFF, Set(static_cast<std::uint32_t>(any >> 32)), Sub(firstSample, Set(32)));
        return _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(_mm512_or_si512(low, high), Set(1)), Set(65535));
    }
    // (x * magic) >> shift per lane, shift at least 32.
    template <std::uint32_t Magic, int Shift>
    static V MulShift(V x)
    {
        const V magic = Set(Magic);
        const V even = _mm512_maskz_srli_epi64(0xFF, _mm512_maskz_mul_epu32(0xFF, x, magic), Shift);
        const V high = _mm512_maskz_srli_epi64(0xFF, x, 32);
        const V odd = _mm512_maskz_srli_epi64(0xFF, _mm512_maskz_mul_epu32(0xFF, high, magic), Shift);
        return _mm512_or_si512(even, _mm512_maskz_slli_epi64(0xFF, odd, 32));
    }
    static V Abs(V v) { return _mm512_maskz_abs_epi32(0xFFFF, v); }
    static bool Any(V v) { return _mm512_test_epi32_mask(v, v) != 0; }
    static V SignOf(V q, V y)
    {
        const V zero = _mm512_setzero_si512();
        return _mm512_mask_sub_epi32(q, _mm512_cmplt_epi32_mask(y, zero), zero, q);
    }
    static V MinI(V a, V b) { return _mm512_maskz_min_epi32(0xFFFF, a, b); }
    static V MaxI(V a, V b) { return _mm512_maskz_max_epi32(0xFFFF, a, b); }
    static M CmpGt(V a, V b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static M CmpEq(V a, V b) { return _mm512_cmpeq_epi32_mask(a, b); }
    static V Select(M m, V ifTrue, V ifFalse) { return _mm512_mask_blend_epi32(m, ifFalse, ifTrue); }
    static V ZeroWhere(M m, V v) { return _mm512_mask_mov_epi32(v, m, _mm512_setzero_si512()); }
    static V Permute(V v, V index) { return _mm512_maskz_permutexvar_epi32(0xFFFF, index, v); }
    // curve[w] for w in 0..65535 from a curve of 65537 samples: the lower half of the 32-bit
    // pair at w.
    static V LookUp(const std::uint16_t* curve, V w)
    {
        const V zero = _mm512_setzero_si512();
        return And(_mm512_mask_i32gather_epi32(zero, 0xFFFF, w, reinterpret_cast<const int*>(curve), 2), Set(0xFFFF));
    }
};

} // namespace
} // namespace ImageProcess

#include "face/skin_retouch_kernel.h"

namespace ImageProcess {

void SkinEdgeBlocksAVX512(const SKIN_EDGE_ROW& row, std::int32_t blocks)
{
    RetouchLanes<Avx512Lanes>::Edges(row, blocks);
}

void SkinSmoothBlocksAVX512(const SKIN_SMOOTH_CONSTANTS& k, const SKIN_SMOOTH_ROW& row, std::int32_t blocks)
{
    RetouchLanes<Avx512Lanes>::Smooth(k, row, blocks);
}

void SkinToneBlocksAVX512(const SKIN_TONE_CONSTANTS& k, const SKIN_TONE_ROW& row, std::int32_t blocks)
{
    RetouchLanes<Avx512Lanes>::Tone(k, row, blocks);
}

} // namespace ImageProcess

MORVANE_TARGET_END
