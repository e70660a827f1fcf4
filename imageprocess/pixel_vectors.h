// One pixel of 1, 3 or 4 channels of 8- or 16-bit samples in the four 32-bit lanes of an
// SSE register, and back. Loads and stores touch exactly the pixel's bytes, so they are safe
// at the end of a row of any stride; unused lanes load as 0.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace ImageProcess::pixel_vectors {

template <typename Sample, int Channels>
inline __m128i Load(const Sample* p)
{
    static_assert(Channels >= 1 && Channels <= 4);
    if constexpr (sizeof(Sample) == 1) {
        std::uint32_t v = 0;
        std::memcpy(&v, p, Channels);
        return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(v)));
    } else {
        std::uint64_t v = 0;
        std::memcpy(&v, p, Channels * 2);
        return _mm_cvtepu16_epi32(_mm_cvtsi64_si128(static_cast<long long>(v)));
    }
}

// Stores the low `Channels` lanes, saturated to the sample's range.
template <typename Sample, int Channels>
inline void Store(Sample* p, __m128i v)
{
    const __m128i words = _mm_packus_epi32(v, v);
    if constexpr (sizeof(Sample) == 1) {
        const std::uint32_t bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        std::memcpy(p, &bytes, Channels);
    } else if constexpr (Channels == 3) {
        // Two stores straight from the register; going through memory would stall on the reload.
        const std::uint32_t low = static_cast<std::uint32_t>(_mm_cvtsi128_si32(words));
        const auto third = static_cast<std::uint16_t>(_mm_extract_epi16(words, 2));
        std::memcpy(p, &low, 4);
        std::memcpy(p + 2, &third, 2);
    } else {
        const std::uint64_t packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(words));
        std::memcpy(p, &packed, Channels * 2);
    }
}

// (a * wa + b * wb + 32768) >> 16 in unsigned 32-bit lanes: the 16.16 interpolation step.
inline __m128i Interpolate(__m128i a, __m128i wa, __m128i b, __m128i wb)
{
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(a, wa), _mm_mullo_epi32(b, wb)),
                                      _mm_set1_epi32(32768));
    return _mm_srli_epi32(sum, 16);
}

} // namespace ImageProcess::pixel_vectors
