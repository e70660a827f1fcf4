// The AVX-512 workers of the recursive Gaussian. Only the code between the target pragmas is
// built for AVX-512 (everything it includes is included before them; clang gives every
// function there the target as an attribute), and it runs only when the processor reports
// the AVX-512 foundation, the second set of workers only when it also reports the byte and
// word instructions. The targets leave out fused multiply-add, so the sums round as the other
// workers' do.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "foundation/target_isa.h"
#include "imageprocess/recursive_gaussian.h"

MORVANE_TARGET_EXACT_BEGIN("avx512f")
#define MORVANE_OFGB_AVX512 1
#include "imageprocess/recursive_gaussian_kernel.h"

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_AVX512, Avx512Isa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_AVX512, Avx512Isa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_AVX512, Avx512Isa, float)

MORVANE_TARGET_END

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 warns inside its own AVX-512 header, where some intrinsics start their result from an
// undefined register that the instruction overwrites whole.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// One-channel 8- and 16-bit groups with the byte and word instructions: the masks the face
// work feathers. The shared group filter moves their samples in packs of four, which suits SSE
// and AVX but gives AVX-512 poor code; this one turns a block of eight positions of all 32
// lines with full-width shuffles in registers, and writes each position's 32 results with one
// store. The arithmetic is the shared filter's, expression for expression. The 256-bit forms
// (the vector-length extension) let 256-bit values live in all 32 registers.
MORVANE_TARGET_EXACT_BEGIN("avx512f,avx512bw,avx512vl")

namespace ImageProcess {
namespace {

// The same registers; its workers take the dedicated filter for one-channel integer groups.
struct Avx512BwIsa : Avx512Isa {
};

constexpr int kGreyLines = 32;
constexpr int kBlock = 8; // positions loaded and turned at once

// Which line each of a position's 32 words holds: word 8k + j holds line kLaneBase[j] +
// kLaneStep[k]. The widening below sends words 0, 1, 8, 9, 16, 17, 24 and 25 to register 0,
// and so on; with this order register 0 holds lines 0-3 and 8-11, register 1 lines 4-7 and
// 12-15, registers 2 and 3 the same of lines 16-31, which is the order in which two 256-bit
// packs of the rounded registers give the 32 results in line order. The block loads put the
// lines in place, so no shuffle is spent on it.
constexpr int kLaneBase[8] = {0, 1, 4, 5, 16, 17, 20, 21};
constexpr int kLaneStep[4] = {0, 2, 8, 10};
constexpr int LaneLine(int word) { return kLaneBase[word % 8] + kLaneStep[word / 8]; }

// Positions [p, p + 8) of the 32 lines (line l at row + l * stride) as eight registers of 32
// words, one per position, in the order above.
template <typename Sample>
inline void LoadBlock(const unsigned char* row, std::ptrdiff_t stride, int p, __m512i* t)
{
    row += static_cast<std::ptrdiff_t>(p) * static_cast<std::ptrdiff_t>(sizeof(Sample));
    __m512i r[8];
    for (int j = 0; j < 8; ++j) {
        // Words j, 8 + j, 16 + j and 24 + j: four lines, eight positions each, in the four lanes.
        const unsigned char* line = row + kLaneBase[j] * stride;
        if constexpr (sizeof(Sample) == 1) {
            std::int64_t q[4];
            for (int k = 0; k < 4; ++k)
                std::memcpy(&q[k], line + kLaneStep[k] * stride, 8);
            const __m256i bytes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_insert_epi64(_mm_cvtsi64_si128(q[0]), q[1], 1)),
                _mm_insert_epi64(_mm_cvtsi64_si128(q[2]), q[3], 1), 1);
            r[j] = _mm512_cvtepu8_epi16(bytes);
        } else {
            const auto load = [&](int k) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + kLaneStep[k] * stride));
            };
            const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(load(0)), load(1), 1);
            const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(load(2)), load(3), 1);
            r[j] = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        }
    }
    // Three rounds of interleaving within the lanes turn 8 lines of 8 positions into 8
    // positions of 8 lines in each lane.
    __m512i a[8], b[8];
    for (int j = 0; j < 4; ++j) {
        a[2 * j] = _mm512_unpacklo_epi16(r[2 * j], r[2 * j + 1]);
        a[2 * j + 1] = _mm512_unpackhi_epi16(r[2 * j], r[2 * j + 1]);
    }
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 2; ++j) {
            b[4 * h + 2 * j] = _mm512_unpacklo_epi32(a[4 * h + j], a[4 * h + j + 2]);
            b[4 * h + 2 * j + 1] = _mm512_unpackhi_epi32(a[4 * h + j], a[4 * h + j + 2]);
        }
    for (int j = 0; j < 4; ++j) {
        t[2 * j] = _mm512_unpacklo_epi64(b[j], b[j + 4]);
        t[2 * j + 1] = _mm512_unpackhi_epi64(b[j], b[j + 4]);
    }
}

// Position `at` (inside the lines) of the 32 lines in the order above, lines beyond `maxLine`
// repeating it: one sample at a time, for the ends of the lines and for passes narrower than a
// group.
template <typename Sample>
void LoadColumn(const unsigned char* row, std::ptrdiff_t stride, int maxLine, int at, std::uint16_t* words)
{
    for (int i = 0; i < kGreyLines; ++i)
        words[i] = reinterpret_cast<const Sample*>(row + std::min(LaneLine(i), maxLine) * stride)[at];
}

// A position's 32 words as four registers of doubles. Each word goes into the low bits of the
// double 2^52 + word, from which 2^52 is subtracted: exact, like a conversion, and cheaper
// here, where the conversions would compete with the recursion's multiplies and adds.
inline void Widen(__m512i words, __m512d* x)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i exponent = _mm512_set1_epi32(0x43300000);
    const __m512d offset = _mm512_set1_pd(4503599627370496.0);
    const __m512i low = _mm512_unpacklo_epi16(words, zero);
    const __m512i high = _mm512_unpackhi_epi16(words, zero);
    x[0] = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_unpacklo_epi32(low, exponent)), offset);
    x[1] = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_unpackhi_epi32(low, exponent)), offset);
    x[2] = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_unpacklo_epi32(high, exponent)), offset);
    x[3] = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_unpackhi_epi32(high, exponent)), offset);
}

// A position's results, rounded to nearest (ties to even) and saturated as the shared filter's
// packs are: 32-bit integers packed to unsigned words, and those to unsigned bytes; all 32 are
// stored when the group is full, else the lanes of `mask`.
template <typename Sample>
inline void StoreOutputs(Sample* out, const __m512d* y, bool full, std::uint32_t mask)
{
    const __m256i i0 = _mm512_cvtpd_epi32(y[0]), i1 = _mm512_cvtpd_epi32(y[1]);
    const __m256i i2 = _mm512_cvtpd_epi32(y[2]), i3 = _mm512_cvtpd_epi32(y[3]);
    const __m256i low = _mm256_packus_epi32(i0, i1); // lines 0-7 | 8-15
    const __m256i high = _mm256_packus_epi32(i2, i3); // lines 16-23 | 24-31
    if constexpr (sizeof(Sample) == 1) {
        // The byte pack interleaves the halves' lanes: lines 0-7, 16-23 | 8-15, 24-31.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
        if (full)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        else
            _mm256_mask_storeu_epi8(out, mask, bytes);
    } else {
        const __m512i words = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        if (full)
            _mm512_storeu_si512(out, words);
        else
            _mm512_mask_storeu_epi16(out, mask, words);
    }
}

// The group filter for lines [k, k + n) of the pass (n at most 32) into destination columns
// [k, k + n), as OFGBFilterGroup does it. A group short of 32 lines takes the lines just
// before its own into the spare lanes when there are enough (their results are not written;
// lanes never meet), so that every block loads whole; only a pass narrower than a group
// repeats its last line.
template <typename Sample>
void FilterGreyGroup(const OFGBLines& d, int k, int n, double* buffer)
{
    const bool narrow = n < kGreyLines && k + n < kGreyLines;
    const int first = narrow ? k : k + n - kGreyLines; // the line in lane 0
    const int maxLine = narrow ? n - 1 : kGreyLines - 1;
    const std::ptrdiff_t stride = d.sourceStride;
    const unsigned char* const row = d.source + static_cast<std::ptrdiff_t>(d.firstLine + first) * stride;
    const int last = d.sourceWidth - 1;

    const __m512d B = _mm512_set1_pd(d.B), b1 = _mm512_set1_pd(d.b1), b2 = _mm512_set1_pd(d.b2),
                  b3 = _mm512_set1_pd(d.b3);
    const int o0 = d.o0;
    const int o1 = o0 + d.outputs;
    const int s = std::max(o0 - d.t - 3, -3);
    const int e = o1 + d.t + 3;
    const auto entryAt = [&](int p) { return buffer + static_cast<std::ptrdiff_t>(p - o0) * kGreyLines; };

    // Forward run. The first three positions lie before o0 and only seed the recursion; the
    // values before o0 are not kept, and go to entry o0 until it comes.
    alignas(64) std::uint16_t held[kGreyLines];
    __m512d w1[4], w2[4], w3[4];
    LoadColumn<Sample>(row, stride, maxLine, std::clamp(s, 0, last), held);
    Widen(_mm512_load_si512(held), w3);
    LoadColumn<Sample>(row, stride, maxLine, std::clamp(s + 1, 0, last), held);
    Widen(_mm512_load_si512(held), w2);
    LoadColumn<Sample>(row, stride, maxLine, std::clamp(s + 2, 0, last), held);
    Widen(_mm512_load_si512(held), w1);
    int heldAt = std::clamp(s + 2, 0, last);
    const auto forward = [&](__m512i words, int p) {
        __m512d x[4], w[4];
        Widen(words, x);
        double* const entry = entryAt(std::max(p, o0));
        for (int r = 0; r < 4; ++r) {
            w[r] = _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(B, x[r]), _mm512_mul_pd(b1, w1[r])),
                                               _mm512_mul_pd(b2, w2[r])),
                                 _mm512_mul_pd(b3, w3[r]));
            _mm512_store_pd(entry + 8 * r, w[r]);
        }
        for (int r = 0; r < 4; ++r) {
            w3[r] = w2[r];
            w2[r] = w1[r];
            w1[r] = w[r];
        }
    };
    // Blocks wholly inside the lines and the run go a block at a time, the rest a position at a
    // time; beyond the ends of the lines the end sample is loaded once. The 32 lines are read
    // side by side, more streams than the processor follows on its own: each block fetches a
    // quarter of them some cache lines ahead.
    constexpr int kFetchAhead = 128; // positions
    const int blockEnd = std::min(e, last + 1) - kBlock;
    for (int p = s + 3; p < e;) {
        if (!narrow && p >= 0 && p <= blockEnd) {
            __m512i t[kBlock];
            LoadBlock<Sample>(row, stride, p, t);
            if (p + kFetchAhead <= last) {
                const unsigned char* const ahead =
                    row + static_cast<std::ptrdiff_t>(p + kFetchAhead) * static_cast<std::ptrdiff_t>(sizeof(Sample));
                const int quarter = (p / kBlock) % 4 * (kGreyLines / 4);
                for (int l = 0; l < kGreyLines / 4; ++l)
                    _mm_prefetch(reinterpret_cast<const char*>(ahead + (quarter + l) * stride), _MM_HINT_T0);
            }
#pragma GCC unroll 8
            for (int i = 0; i < kBlock; ++i)
                forward(t[i], p + i);
            p += kBlock;
        } else {
            const int at = std::clamp(p, 0, last);
            if (at != heldAt) {
                LoadColumn<Sample>(row, stride, maxLine, at, held);
                heldAt = at;
            }
            forward(_mm512_load_si512(held), p);
            ++p;
        }
    }

    // Backward run: the last three forward values start it; outputs from o1 - 1 down to o0.
    __m512d y1[4], y2[4], y3[4];
    for (int r = 0; r < 4; ++r) {
        y1[r] = _mm512_load_pd(entryAt(e - 3) + 8 * r); // y(p + 1) for p = e - 4
        y2[r] = _mm512_load_pd(entryAt(e - 2) + 8 * r);
        y3[r] = _mm512_load_pd(entryAt(e - 1) + 8 * r);
    }
    const auto backward = [&](int p, __m512d* y) {
        const double* const entry = entryAt(p);
        for (int r = 0; r < 4; ++r)
            y[r] = _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(B, _mm512_load_pd(entry + 8 * r)),
                                                             _mm512_mul_pd(b1, y1[r])),
                                               _mm512_mul_pd(b2, y2[r])),
                                 _mm512_mul_pd(b3, y3[r]));
        for (int r = 0; r < 4; ++r) {
            y3[r] = y2[r];
            y2[r] = y1[r];
            y1[r] = y[r];
        }
    };
    int p = e - 4;
    for (; p >= o1; --p) {
        __m512d y[4];
        backward(p, y);
    }
    const std::ptrdiff_t outStride = d.destinationStride;
    unsigned char* const column =
        d.destination + static_cast<std::ptrdiff_t>(first) * static_cast<std::ptrdiff_t>(sizeof(Sample));
    const bool full = n == kGreyLines;
    const std::uint32_t mask = narrow ? (std::uint32_t{1} << n) - 1 : ~((std::uint32_t{1} << (kGreyLines - n)) - 1);
    for (; p >= o0; --p) {
        __m512d y[4];
        backward(p, y);
        Sample* const out = reinterpret_cast<Sample*>(column + static_cast<std::ptrdiff_t>(p - o0) * outStride);
        StoreOutputs(out, y, full, mask);
    }
}

// One-channel groups through the filter above; colour ones through the shared filter.
template <typename Sample>
void FilterColumnsBw(const OFGBLines& d, int channels, int c0, int c1, double* buffer)
{
    if (channels != 1) {
        OFGBFilterColumns<Avx512Isa, Sample>(d, channels, c0, c1, buffer);
        return;
    }
    for (int k = c0; k < c1; k += kGreyLines)
        FilterGreyGroup<Sample>(d, k, std::min(kGreyLines, c1 - k), buffer);
}

template <>
void OFGBFilterColumns<Avx512BwIsa, std::uint8_t>(const OFGBLines& d, int channels, int c0, int c1, double* buffer)
{
    FilterColumnsBw<std::uint8_t>(d, channels, c0, c1, buffer);
}

template <>
void OFGBFilterColumns<Avx512BwIsa, std::uint16_t>(const OFGBLines& d, int channels, int c0, int c1, double* buffer)
{
    FilterColumnsBw<std::uint16_t>(d, channels, c0, c1, buffer);
}

} // namespace
} // namespace ImageProcess

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_AVX512BW, Avx512BwIsa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_AVX512BW, Avx512BwIsa, std::uint16_t)

MORVANE_TARGET_END

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
