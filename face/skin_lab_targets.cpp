// Each step is the one the four-wide form takes, on eight lanes; no fused multiply-adds.
#include "face/skin_lab_targets.h"

#include <immintrin.h>

#include "foundation/target_isa.h"
#include "imageprocess/hsv_batch.h"

namespace ImageProcess {

namespace {

constexpr int kBlock = 8;

MORVANE_TARGET_BEGIN("avx2")

inline __m256 Nearest(__m256 v) { return _mm256_round_ps(v, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC); }

inline __m256 Between(__m256 v, __m256 low, __m256 high) { return _mm256_min_ps(high, _mm256_max_ps(low, v)); }

// A value as the fixed point of a* and b* stores it, read back.
inline __m256 Stored(__m256 v, __m256 scale)
{
    const __m256 r = Nearest(_mm256_mul_ps(v, scale));
    const __m256 held = Between(r, _mm256_set1_ps(-32768.0f), _mm256_set1_ps(32767.0f));
    return _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(held)), scale);
}

// The inverse of f(t) away from lightness.
inline __m256 Inverse(__m256 f)
{
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(f, f), f);
    const __m256 line = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(0.12841855f), f), _mm256_set1_ps(0.017712904f));
    return _mm256_blendv_ps(line, cube, _mm256_cmp_ps(cube, _mm256_set1_ps(0.008856452f), _CMP_GT_OS));
}

std::int32_t TargetBlocks(const SKIN_REFERENCE& k, const float* __restrict Ls, const float* __restrict as,
                          const float* __restrict bs, std::int32_t blocks, float* __restrict lightness,
                          float* __restrict a1, float* __restrict b1, float* __restrict a2, float* __restrict b2)
{
    const __m256 lScale = _mm256_set1_ps(655.35f), abScale = _mm256_set1_ps(163.835f);
    const __m256 vLr = _mm256_set1_ps(k.Lr), vw = _mm256_set1_ps(k.w), one = _mm256_set1_ps(1.0f);
    const __m256 ja = _mm256_set1_ps(k.ja), jb = _mm256_set1_ps(k.jb);
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(block) * kBlock;
        const __m256 L = _mm256_loadu_ps(Ls + i), a = _mm256_loadu_ps(as + i), b = _mm256_loadu_ps(bs + i);
        const __m256 q = Nearest(_mm256_mul_ps(L, lScale));
        _mm256_storeu_ps(lightness + i, _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(q)), lScale));
        const __m256 chroma = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b)));
        const __m256 deeper = _mm256_mul_ps(vw, _mm256_add_ps(one, _mm256_div_ps(_mm256_sub_ps(vLr, L), vLr)));
        const __m256 e = _mm256_blendv_ps(vw, deeper, _mm256_cmp_ps(L, vLr, _CMP_LT_OS));
        _mm256_storeu_ps(a1 + i, Stored(_mm256_mul_ps(chroma, ja), abScale));
        _mm256_storeu_ps(b1 + i, Stored(_mm256_mul_ps(chroma, jb), abScale));
        _mm256_storeu_ps(a2 + i, Stored(_mm256_mul_ps(e, ja), abScale));
        _mm256_storeu_ps(b2 + i, Stored(_mm256_mul_ps(e, jb), abScale));
    }
    return blocks * kBlock;
}

std::int32_t LevelBlocks(const LAB_CONVERSION_INFO& lab, const float* __restrict Ls, const float* __restrict as,
                         const float* __restrict bs, std::int32_t blocks, std::int32_t* __restrict red,
                         std::int32_t* __restrict green, std::int32_t* __restrict blue)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    std::int32_t* const out[3] = {red, green, blue};
    for (std::int32_t block = 0; block < blocks; ++block) {
        const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(block) * kBlock;
        const __m256 L = _mm256_loadu_ps(Ls + i);
        const __m256 fy = _mm256_add_ps(_mm256_mul_ps(L, _mm256_set1_ps(0.00862069f)), _mm256_set1_ps(0.13793103f));
        const __m256 fx = _mm256_add_ps(fy, _mm256_mul_ps(_mm256_loadu_ps(as + i), _mm256_set1_ps(0.002f)));
        const __m256 fz = _mm256_sub_ps(fy, _mm256_mul_ps(_mm256_loadu_ps(bs + i), _mm256_set1_ps(0.005f)));
        const __m256 cubeY = _mm256_mul_ps(_mm256_mul_ps(fy, fy), fy);
        const __m256 lineY = _mm256_mul_ps(L, _mm256_set1_ps(0.0011070565f));
        const __m256 yRaw = _mm256_blendv_ps(lineY, cubeY, _mm256_cmp_ps(L, _mm256_set1_ps(8.0f), _CMP_GT_OS));
        const __m256 x = Between(_mm256_mul_ps(Inverse(fx), _mm256_set1_ps(lab.whiteScale[0])), zero, one);
        const __m256 y = Between(_mm256_mul_ps(yRaw, _mm256_set1_ps(lab.whiteScale[1])), zero, one);
        const __m256 z = Between(_mm256_mul_ps(Inverse(fz), _mm256_set1_ps(lab.whiteScale[2])), zero, one);
        for (int k = 0; k < 3; ++k) {
            const __m256 linear =
                _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(lab.xyzToRgb[0][k]), x),
                                            _mm256_mul_ps(_mm256_set1_ps(lab.xyzToRgb[1][k]), y)),
                              _mm256_mul_ps(_mm256_set1_ps(lab.xyzToRgb[2][k]), z));
            const __m256 scaled = _mm256_mul_ps(Between(linear, zero, one), _mm256_set1_ps(65535.0f));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out[k] + i), _mm256_cvttps_epi32(Nearest(scaled)));
        }
    }
    return blocks * kBlock;
}

MORVANE_TARGET_END

} // namespace

std::int32_t SkinLabTargetBlocks(const SKIN_REFERENCE& k, const float* Ls, const float* as, const float* bs,
                                 std::int32_t n, float* lightness, float* a1, float* b1, float* a2, float* b2)
{
    if (!HasAVX2Batches() || n < kBlock)
        return 0;
    return TargetBlocks(k, Ls, as, bs, n / kBlock, lightness, a1, b1, a2, b2);
}

std::int32_t SkinEncodedLevelBlocks(const LAB_CONVERSION_INFO& lab, const float* Ls, const float* as,
                                    const float* bs, std::int32_t n, std::int32_t* red, std::int32_t* green,
                                    std::int32_t* blue)
{
    if (!HasAVX2Batches() || n < kBlock)
        return 0;
    return LevelBlocks(lab, Ls, as, bs, n / kBlock, red, green, blue);
}

} // namespace ImageProcess
