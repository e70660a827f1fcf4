// The masked median filter: each pixel of the region's box takes the median of the masked
// samples in the square window around it. The window slides along each row over a three-level
// histogram of the samples (high byte, high twelve bits, value), so a step costs the samples
// of the column that enters and the one that leaves rather than a sort of the whole window.
// Windows up to 15 × 15 go instead, on processors with AVX-512, through a selection of 64
// pixels at a time (MidValueRows512).
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "face/face_statistics.h"
#include "foundation/diagnostics.h"
#include "foundation/target_isa.h"
#include "foundation/tile_runner.h"
#include "imageprocess/hsv_batch.h"

namespace {

struct MidValueParams {
    std::int32_t channel = 0;
    std::int32_t radius = 1;
    const CSelectedRegion* region = nullptr;
    std::int32_t regionX = 0; // the region's origin in source coordinates
    std::int32_t regionY = 0;

    // The box whose pixels are filtered and give samples: the region's rectangle in source
    // coordinates, or the whole source.
    IntRect Box(const TILE_JOB2& job) const
    {
        return region ? IntRect{regionX, regionY, regionX + region->mask.width, regionY + region->mask.height}
                      : IntRect{0, 0, job.widthB, job.heightB};
    }
};

// One row of a median window: the source row at the chosen channel and, with a region, the
// region's mask row there, whose index 0 meets the box's left column.
struct WindowRow {
    const unsigned char* source = nullptr;
    const std::uint16_t* mask = nullptr;
};

// The index of the first of sixteen 16-bit counts whose running total passes `target`, found
// without a branch; the total of the counts before it is added to `seen`. The sixteen must
// total more than `target`, and at most 65535.
inline std::uint32_t FirstPast(const std::uint16_t* counts, std::uint32_t target, std::uint32_t& seen)
{
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + 8));
    const auto runningTotals = [](__m128i v) {
        v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
        return _mm_add_epi16(v, _mm_slli_si128(v, 8));
    };
    low = runningTotals(low);
    high = _mm_add_epi16(runningTotals(high), _mm_shuffle_epi8(low, _mm_set1_epi16(0x0F0E)));
    // The totals not past the target come first, as the totals only grow.
    const __m128i t = _mm_set1_epi16(static_cast<short>(target));
    const auto notPast = [&](__m128i v) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_min_epu16(v, t), v)));
    };
    const std::uint32_t index = static_cast<std::uint32_t>(__builtin_ctz(~(notPast(low) | notPast(high) << 16))) / 2;
    alignas(16) std::uint16_t totals[17];
    totals[0] = 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals + 1), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(totals + 9), high);
    seen += totals[index];
    return index;
}

// Counts of the window's samples by high byte, by high twelve bits and by value, in the
// narrowest type that holds a whole window (the smaller the tables, the more of them stay in
// cache). `below` is the number of samples whose high byte lies below `bin`, which follows the
// median as the window slides, so finding it again costs a few steps.
template <typename Tally>
class SlidingHistogram {
public:
    SlidingHistogram() : coarse(256), middle(4096), fine(65536) {}

    void Add(std::uint32_t v)
    {
        ++coarse[v >> 8], ++middle[v >> 4], ++fine[v], ++count;
        if ((v >> 8) < bin)
            ++below;
    }
    void Remove(std::uint32_t v)
    {
        --coarse[v >> 8], --middle[v >> 4], --fine[v], --count;
        if ((v >> 8) < bin)
            --below;
    }
    std::uint32_t Count() const { return count; }

    // The sample at index count / 2 of the sorted samples; the window must not be empty.
    std::uint32_t Median()
    {
        const std::uint32_t rank = count / 2;
        while (below > rank)
            below -= coarse[--bin];
        while (below + coarse[bin] <= rank)
            below += coarse[bin++];
        std::uint32_t seen = below;
        if constexpr (sizeof(Tally) == 2) {
            const std::uint32_t m = (bin << 4) + FirstPast(&middle[bin << 4], rank - seen, seen);
            return (m << 4) + FirstPast(&fine[m << 4], rank - seen, seen);
        } else {
            std::uint32_t m = bin << 4;
            while (seen + middle[m] <= rank)
                seen += middle[m++];
            std::uint32_t v = m << 4;
            while (seen + fine[v] <= rank)
                seen += fine[v++];
            return v;
        }
    }

private:
    std::vector<Tally> coarse, middle, fine;
    std::uint32_t count = 0, bin = 0, below = 0;
};

template <typename T, typename Histogram>
class MedianWindow {
public:
    MedianWindow(const std::vector<WindowRow>& rows, std::int32_t channels, std::int32_t boxLeft, Histogram& histogram)
        : rows(rows), channels(channels), boxLeft(boxLeft), histogram(histogram)
    {
    }

    // The masked samples of source column x enter or leave the window.
    void Enter(std::int32_t x)
    {
        for (const WindowRow& row : rows)
            if (!row.mask || row.mask[x - boxLeft] != 0)
                histogram.Add(reinterpret_cast<const T*>(row.source)[x * channels]);
    }
    void Leave(std::int32_t x)
    {
        for (const WindowRow& row : rows)
            if (!row.mask || row.mask[x - boxLeft] != 0)
                histogram.Remove(reinterpret_cast<const T*>(row.source)[x * channels]);
    }

private:
    const std::vector<WindowRow>& rows;
    std::int32_t channels, boxLeft;
    Histogram& histogram;
};

template <typename T, typename Histogram>
void MidValueRows(const TILE_JOB2& job, const MidValueParams& p, Histogram& histogram, std::vector<WindowRow>& window)
{
    const IntRect& strip = job.strip;
    const std::int32_t channels = job.channelsB;
    const CSelectedRegion* region = p.region;
    const IntRect box = p.Box(job);
    const unsigned char* maskPixels = region ? region->mask.GetData() : nullptr;
    const auto sourceRow = [&](std::int32_t y) {
        return job.pixelsB + static_cast<std::ptrdiff_t>(y) * job.strideB + p.channel * sizeof(T);
    };
    // Only columns inside the source and the box give samples.
    const std::int32_t firstColumn = std::max(0, box.left), lastColumn = std::min(job.widthB, box.right) - 1;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        T* out = reinterpret_cast<T*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        const T* own = reinterpret_cast<const T*>(sourceRow(y));
        const std::int32_t from = std::max(strip.left, box.left), to = std::min(strip.right, box.right);
        const bool rowInBox = y >= box.top && y < box.bottom && from < to;
        for (std::int32_t x = strip.left; x < strip.right; ++x)
            if (!rowInBox || x < from || x >= to)
                out[x] = own[x * channels];
        if (!rowInBox)
            continue;
        window.clear();
        const std::int32_t y0 = std::max({0, y - p.radius, box.top});
        const std::int32_t y1 = std::min({job.heightB - 1, y + p.radius, box.bottom - 1});
        for (std::int32_t j = y0; j <= y1; ++j) {
            const std::uint16_t* mask = nullptr;
            if (region)
                mask = reinterpret_cast<const std::uint16_t*>(maskPixels + static_cast<std::ptrdiff_t>(j - box.top) *
                                                                               region->mask.stride);
            window.push_back({sourceRow(j), mask});
        }
        MedianWindow<T, Histogram> samples(window, channels, box.left, histogram);
        // The window of x covers columns x - radius .. x + radius of those that give samples.
        std::int32_t left = std::max(firstColumn, from - p.radius), right = left - 1;
        for (std::int32_t x = from; x < to; ++x) {
            while (right < std::min(lastColumn, x + p.radius))
                samples.Enter(++right);
            for (; left < x - p.radius; ++left)
                samples.Leave(left);
            out[x] = histogram.Count() ? static_cast<T>(histogram.Median()) : own[x * channels];
        }
        for (; left <= right; ++left)
            samples.Leave(left);
    }
}

// The selection for small windows. Each pixel's window is cut, as above, to the source and
// the box; the samples left out (cut away or with mask 0) are held as the largest value, which
// leaves the rank of every kept sample below their count as it was. The median at index
// k = count / 2 is then the largest v with at most k kept samples below it, built bit by bit
// from the top: 64 pixels at a time in byte lanes, first the high byte over the high bytes of
// the samples, then the low byte over their low bytes, a sample whose high byte lies below the
// chosen one read as 0 (always below) and one above as 255 (never below). A window has at most
// 225 samples, so the counts fit the bytes.
constexpr std::int32_t kVectorRadius = 7;

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
MORVANE_TARGET_BEGIN("avx512f,avx512bw")

// Each lane's count of samples below `candidate`, the window's samples read by `sample(i)`, i
// from 0 to N - 1; four sums, so that the additions do not wait on each other.
template <int N, typename Sample>
inline __m512i CountBelow(const Sample& sample, __m512i candidate)
{
    const __m512i one = _mm512_set1_epi8(1);
    __m512i sums[4] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512(),
                       _mm512_setzero_si512()};
#pragma GCC unroll 256
    for (int i = 0; i < N; ++i)
        sums[i & 3] = _mm512_mask_add_epi8(sums[i & 3], _mm512_cmplt_epu8_mask(sample(i), candidate), sums[i & 3], one);
    return _mm512_add_epi8(_mm512_add_epi8(sums[0], sums[1]), _mm512_add_epi8(sums[2], sums[3]));
}

// The largest byte b with at most `rank` samples below it, per lane, when b is known to begin
// with the bits of `chosen` above `bit`.
template <int N, typename Sample>
inline __m512i SelectByte(const Sample& sample, __m512i rank, __m512i chosen, int bit)
{
    for (; bit != 0; bit >>= 1) {
        const __m512i candidate = _mm512_or_si512(chosen, _mm512_set1_epi8(static_cast<char>(bit)));
        const __mmask64 fits = _mm512_cmple_epu8_mask(CountBelow<N>(sample, candidate), rank);
        chosen = _mm512_mask_mov_epi8(chosen, fits, candidate);
    }
    return chosen;
}

// Rows of the window laid out for the selection: per source row, from source column
// `origin` on, the high bytes of the samples, their low bytes (16-bit only) and whether each
// is kept (1) or not (0). A left-out sample is 0xFFFF (0xFF at 8 bits).
template <typename T>
class SelectionRows {
public:
    static constexpr std::int32_t kPlanes = sizeof(T) == 2 ? 3 : 2;

    SelectionRows(std::int32_t slots, std::int32_t columns)
        : stride((columns + 127) / 64 * 64), slotBytes(stride * kPlanes),
          store(static_cast<std::size_t>(slots + 1) * slotBytes)
    {
        // The last slot stands for rows cut away: nothing kept.
        unsigned char* none = Slot(slots);
        std::fill(none, none + stride * (kPlanes - 1), 0xFF);
    }
    unsigned char* Slot(std::int32_t slot) { return store.data() + static_cast<std::ptrdiff_t>(slot) * slotBytes; }
    const std::ptrdiff_t stride, slotBytes;

private:
    std::vector<unsigned char> store;
};

template <typename T>
void LayOutRow(unsigned char* slot, std::ptrdiff_t stride, const T* source, std::int32_t channels,
               const std::uint16_t* mask, std::int32_t maskLeft, std::int32_t origin, std::int32_t columns,
               std::int32_t firstColumn, std::int32_t lastColumn)
{
    constexpr bool kWide = sizeof(T) == 2;
    unsigned char* high = slot;
    unsigned char* low = slot + stride;
    unsigned char* kept = slot + (kWide ? 2 : 1) * stride;
    const auto one = [&](std::int32_t i) {
        const std::int32_t x = origin + i;
        const bool keep = x >= firstColumn && x <= lastColumn && (!mask || mask[x - maskLeft] != 0);
        const std::uint32_t v = keep ? source[static_cast<std::ptrdiff_t>(x) * channels] : 0xFFFF;
        high[i] = static_cast<unsigned char>(kWide ? v >> 8 : v);
        if constexpr (kWide)
            low[i] = static_cast<unsigned char>(v);
        kept[i] = keep ? 1 : 0;
    };
    // The columns inside the source and the box, 32 at a time where the samples lie side by side.
    const std::int32_t inFrom = std::clamp(firstColumn - origin, 0, columns);
    const std::int32_t inTo = std::clamp(lastColumn + 1 - origin, inFrom, columns);
    std::int32_t i = 0;
    for (; i < inFrom; ++i)
        one(i);
    if (channels == 1)
        for (; i + 32 <= inTo; i += 32) {
            const std::int32_t x = origin + i;
            __m512i v = kWide ? _mm512_loadu_si512(source + x)
                              : _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x)));
            __mmask32 keep = ~__mmask32{0};
            if (mask) {
                const __m512i m = _mm512_loadu_si512(mask + (x - maskLeft));
                keep = _mm512_test_epi16_mask(m, m);
                v = _mm512_mask_blend_epi16(keep, _mm512_set1_epi16(-1), v);
            }
            const auto put = [](unsigned char* to, __m512i words) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm512_cvtepi16_epi8(words));
            };
            if constexpr (kWide) {
                put(high + i, _mm512_srli_epi16(v, 8));
                put(low + i, v);
            } else {
                put(high + i, v);
            }
            put(kept + i, _mm512_maskz_mov_epi16(keep, _mm512_set1_epi16(1)));
        }
    for (; i < columns; ++i)
        one(i);
}

// 32 16-bit samples from their high and low bytes.
inline __m512i Words(__m256i high, __m256i low)
{
    return _mm512_or_si512(_mm512_slli_epi16(_mm512_cvtepu8_epi16(high), 8), _mm512_cvtepu8_epi16(low));
}

// The least and the greatest kept sample of each 64 laid-out columns of a row (0xFFFF and 0
// without one). Every median of a block lies between those of the columns its windows span,
// so the leading bits they share need no selection.
// The least of 32 words.
inline std::uint16_t Least(__m512i v)
{
    const __m256i half = _mm256_min_epu16(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
    const __m128i quarter = _mm_min_epu16(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    return static_cast<std::uint16_t>(_mm_extract_epi16(_mm_minpos_epu16(quarter), 0));
}

template <typename T>
void SummarizeRow(const unsigned char* slot, std::ptrdiff_t stride, std::int32_t chunks, std::uint16_t* least,
                  std::uint16_t* greatest)
{
    constexpr bool kWide = sizeof(T) == 2;
    const unsigned char* kept = slot + (kWide ? 2 : 1) * stride;
    const __m512i ones = _mm512_set1_epi16(-1);
    for (std::int32_t k = 0; k < chunks; ++k) {
        const std::ptrdiff_t c = 64 * static_cast<std::ptrdiff_t>(k);
        const __m512i high = _mm512_loadu_si512(slot + c);
        const __m512i low = kWide ? _mm512_loadu_si512(slot + stride + c) : high;
        const __m512i keep = _mm512_loadu_si512(kept + c);
        // The samples as words, in an order of their own (at 8 bits each twice); left-out ones
        // count as 0xFFFF for the least and 0 for the greatest.
        const __m512i a = kWide ? _mm512_unpacklo_epi8(low, high) : _mm512_unpacklo_epi8(high, _mm512_setzero_si512());
        const __m512i b = kWide ? _mm512_unpackhi_epi8(low, high) : _mm512_unpackhi_epi8(high, _mm512_setzero_si512());
        const __mmask32 inA = _mm512_test_epi16_mask(_mm512_unpacklo_epi8(keep, keep), ones);
        const __mmask32 inB = _mm512_test_epi16_mask(_mm512_unpackhi_epi8(keep, keep), ones);
        least[k] = Least(
            _mm512_min_epu16(_mm512_mask_blend_epi16(inA, ones, a), _mm512_mask_blend_epi16(inB, ones, b)));
        const __m512i most = _mm512_max_epu16(_mm512_maskz_mov_epi16(inA, a), _mm512_maskz_mov_epi16(inB, b));
        greatest[k] = static_cast<std::uint16_t>(~Least(_mm512_xor_si512(most, ones)));
    }
}

// A byte whose first `known` bits are those of the low byte of `value`, the rest 0; and the bit
// to select after them (0 when all are known).
inline __m512i KnownBits(std::uint32_t value, int known)
{
    return _mm512_set1_epi8(static_cast<char>(value & (0xFF00u >> std::min(known, 8))));
}
inline int NextBit(int known) { return known >= 8 ? 0 : 0x80 >> known; }

template <typename T, int R>
void MidValueRows512(const TILE_JOB2& job, const MidValueParams& p)
{
    constexpr bool kWide = sizeof(T) == 2;
    constexpr int S = 2 * R + 1; // the window's side
    const IntRect& strip = job.strip;
    const std::int32_t channels = job.channelsB;
    const CSelectedRegion* region = p.region;
    const IntRect box = p.Box(job);
    const unsigned char* maskPixels = region ? region->mask.GetData() : nullptr;
    const auto sourceRow = [&](std::int32_t y) {
        return reinterpret_cast<const T*>(job.pixelsB + static_cast<std::ptrdiff_t>(y) * job.strideB +
                                          p.channel * sizeof(T));
    };
    const std::int32_t firstColumn = std::max(0, box.left), lastColumn = std::min(job.widthB, box.right) - 1;
    const std::int32_t from = std::max(strip.left, box.left), to = std::min(strip.right, box.right);
    // Laid-out column 0 is source column from - R, so that the window of the pixel in lane l
    // of the block at laid-out column c begins at column c + l.
    const std::int32_t blocks = std::max(0, (to - from + 63) / 64);
    const std::int32_t columns = 64 * blocks + 2 * R;
    SelectionRows<T> rows(S, columns);
    std::vector<unsigned char> kept(static_cast<std::size_t>(rows.stride));
    // Per slot, the least and greatest kept sample of each 64 laid-out columns; the slot of rows
    // cut away has none.
    const std::int32_t chunks = blocks + 1;
    std::vector<std::uint16_t> least(static_cast<std::size_t>((S + 1) * chunks), 0xFFFF),
        greatest(static_cast<std::size_t>((S + 1) * chunks), 0);
    __m512i lows[S * S];
    std::int32_t laidOut = std::numeric_limits<std::int32_t>::min(); // the last source row laid out
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        T* out = reinterpret_cast<T*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        const T* own = sourceRow(y);
        const bool rowInBox = y >= box.top && y < box.bottom && from < to;
        for (std::int32_t x = strip.left; x < strip.right; ++x)
            if (!rowInBox || x < from || x >= to)
                out[x] = own[x * channels];
        if (!rowInBox)
            continue;
        const std::int32_t y0 = std::max({0, y - R, box.top});
        const std::int32_t y1 = std::min({job.heightB - 1, y + R, box.bottom - 1});
        // Each source row is laid out once, into the slot of its row number modulo S.
        for (std::int32_t j = std::max(y0, laidOut + 1); j <= y1; ++j) {
            const std::uint16_t* mask = nullptr;
            if (region)
                mask = reinterpret_cast<const std::uint16_t*>(maskPixels + static_cast<std::ptrdiff_t>(j - box.top) *
                                                                               region->mask.stride);
            unsigned char* slot = rows.Slot(j % S);
            LayOutRow(slot, rows.stride, sourceRow(j), channels, mask, box.left, from - R, columns, firstColumn,
                      lastColumn);
            SummarizeRow<T>(slot, rows.stride, chunks, &least[(j % S) * chunks], &greatest[(j % S) * chunks]);
        }
        laidOut = std::max(laidOut, y1);
        const unsigned char* window[S];
        std::int32_t slots[S];
        for (int t = 0; t < S; ++t) {
            slots[t] = y - R + t >= y0 && y - R + t <= y1 ? (y - R + t) % S : S;
            window[t] = rows.Slot(slots[t]);
        }
        // Kept samples per laid-out column over the window's rows.
        for (std::ptrdiff_t c = 0; c < columns; c += 64) {
            __m512i sum = _mm512_setzero_si512();
            for (int t = 0; t < S; ++t)
                sum = _mm512_add_epi8(sum, _mm512_loadu_si512(window[t] + (kWide ? 2 : 1) * rows.stride + c));
            _mm512_storeu_si512(kept.data() + c, sum);
        }
        for (std::int32_t b = 0; b < blocks; ++b) {
            const std::int32_t c = 64 * b;
            const std::int32_t lanes = std::min(64, to - from - c);
            const __mmask64 live = lanes == 64 ? ~__mmask64{0} : (__mmask64{1} << lanes) - 1;
            __m512i count = _mm512_setzero_si512();
            for (int d = 0; d < S; ++d)
                count = _mm512_add_epi8(count, _mm512_loadu_si512(kept.data() + c + d));
            const __mmask64 some = _mm512_test_epi8_mask(count, count) & live;
            T* at = out + from + c;
            if (some) {
                const __m512i rank = _mm512_and_si512(_mm512_srli_epi16(count, 1), _mm512_set1_epi8(0x7F));
                // The bits that the least and the greatest sample of the windows share.
                std::uint32_t lowest = 0xFFFF, highest = 0;
                for (int t = 0; t < S; ++t)
                    for (std::int32_t k = b; k <= b + 1; ++k) {
                        lowest = std::min<std::uint32_t>(lowest, least[slots[t] * chunks + k]);
                        highest = std::max<std::uint32_t>(highest, greatest[slots[t] * chunks + k]);
                    }
                const int shared = (lowest ^ highest) == 0 ? 16 : __builtin_clz(lowest ^ highest) - 16;
                const auto high = [&](int i) { return _mm512_loadu_si512(window[i / S] + c + i % S); };
                const int knownHigh = kWide ? shared : shared - 8;
                const __m512i h = SelectByte<S * S>(high, rank, KnownBits(kWide ? lowest >> 8 : lowest, knownHigh),
                                                    NextBit(knownHigh));
                if constexpr (kWide) {
                    const int knownLow = std::max(0, shared - 8);
                    __m512i l = KnownBits(lowest, knownLow);
                    if (knownLow < 8) {
                        for (int i = 0; i < S * S; ++i) {
                            const __m512i sh = high(i);
                            __m512i sl = _mm512_loadu_si512(window[i / S] + rows.stride + c + i % S);
                            sl = _mm512_mask_mov_epi8(sl, _mm512_cmpgt_epu8_mask(sh, h), _mm512_set1_epi8(-1));
                            lows[i] = _mm512_mask_mov_epi8(sl, _mm512_cmplt_epu8_mask(sh, h), _mm512_setzero_si512());
                        }
                        l = SelectByte<S * S>([&](int i) { return lows[i]; }, rank, l, NextBit(knownLow));
                    }
                    _mm512_mask_storeu_epi16(at, static_cast<__mmask32>(some),
                                             Words(_mm512_castsi512_si256(h), _mm512_castsi512_si256(l)));
                    _mm512_mask_storeu_epi16(at + 32, static_cast<__mmask32>(some >> 32),
                                             Words(_mm512_extracti64x4_epi64(h, 1), _mm512_extracti64x4_epi64(l, 1)));
                } else {
                    _mm512_mask_storeu_epi8(at, some, h);
                }
            }
            // Pixels without a kept sample keep their own value.
            for (__mmask64 alone = live & ~some; alone; alone &= alone - 1) {
                const int lane = __builtin_ctzll(alone);
                at[lane] = own[static_cast<std::ptrdiff_t>(from + c + lane) * channels];
            }
        }
    }
}

MORVANE_TARGET_END
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Kept out of line, so that the histogram's loops are built as they are without it.
template <typename T>
[[gnu::noinline]] void MidValueRowsVector(const TILE_JOB2& job, const MidValueParams& p)
{
    switch (p.radius) {
    case 1: return MidValueRows512<T, 1>(job, p);
    case 2: return MidValueRows512<T, 2>(job, p);
    case 3: return MidValueRows512<T, 3>(job, p);
    case 4: return MidValueRows512<T, 4>(job, p);
    case 5: return MidValueRows512<T, 5>(job, p);
    case 6: return MidValueRows512<T, 6>(job, p);
    default: return MidValueRows512<T, 7>(job, p);
    }
}

bool MidValueStrip(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t channelsB,
                   std::int32_t bytesPerPixelB, std::int32_t, unsigned char*, std::int32_t, std::int32_t,
                   void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& p = *static_cast<const MidValueParams*>(userData);
    const bool wide = bytesPerPixelB / channelsB == 2;
    if (p.radius <= kVectorRadius && ImageProcess::HasAVX512BWBatches()) {
        if (wide)
            MidValueRowsVector<std::uint16_t>(*job, p);
        else
            MidValueRowsVector<std::uint8_t>(*job, p);
        return true;
    }
    std::vector<WindowRow> window;
    window.reserve(static_cast<std::size_t>(2 * p.radius + 1));
    const auto run = [&]<typename Tally>() {
        SlidingHistogram<Tally> histogram;
        if (bytesPerPixelB / channelsB == 2)
            MidValueRows<std::uint16_t>(*job, p, histogram, window);
        else
            MidValueRows<std::uint8_t>(*job, p, histogram, window);
    };
    const std::int64_t side = 2 * std::int64_t{p.radius} + 1;
    if (side * side <= 65535)
        run.operator()<std::uint16_t>();
    else
        run.operator()<std::uint32_t>();
    return true;
}

} // namespace

namespace ImageProcess::MVMorvane {

bool CalcImageMidValue(CImageDataInfo& output, const CImageDataInfo& source, std::int32_t channel,
                       std::int32_t radius, const CSelectedRegion* region, std::int32_t offsetX, std::int32_t offsetY)
{
    CFunctionTimeCost timer("ImageProcess::MVMorvane::CalcImageMidValue");
    if (!source.IsValid() || source.bytesPerChannel > 2 || radius <= 0 || channel < 0 ||
        channel >= source.channels || (region && !region->IsValid()))
        return false;
    // The output's storage serves again when it has the size.
    CImageDataInfo result;
    if (&output != &source)
        result.Swap(output);
    if (!result.New(source.width, source.height, 1, source.bytesPerChannel))
        return false;
    MidValueParams params;
    params.channel = channel;
    params.radius = radius;
    params.region = region;
    if (region) {
        params.regionX = region->x + offsetX;
        params.regionY = region->y + offsetY;
    }
    if (!RunTiled2(MidValueStrip, true, result, source, 0, 0, &params, nullptr, 0, 0, nullptr))
        return false;
    output = std::move(result);
    return true;
}

} // namespace ImageProcess::MVMorvane
