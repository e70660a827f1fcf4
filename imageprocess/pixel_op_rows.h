// Inside the pixel-operation chain: the row loop every kernel family instantiates with its
// kernels inlined, the small conversions the kernels share, and the entry points each family
// gives the dispatchers (pixel_ops.cpp). Not for callers outside the chain.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/image_data_info.h"
#include "foundation/pixel_sampling.h"
#include "foundation/selected_region.h"
#include "imageprocess/hsv_batch.h"
#include "imageprocess/pixel_op_batch.h"
#include "imageprocess/pixel_ops.h"
#include "imageprocess/precalc_data.h"

namespace ImageProcess::pixel_ops {

// What a row loop works on: a raw buffer, one band and the entry's region.
struct ROWS {
    std::int32_t height = 0;
    std::int32_t channels = 0;
    std::int32_t stride = 0;
    unsigned char* pixels = nullptr;
    IntRect band;
    const CSelectedRegion* region = nullptr;
    TileProgressCallback progress = nullptr;
    // Rows shared by several workers: each takes the next chunk of the band (`next` counts the
    // rows handed out) until none is left. A chunk is the rows left over twice the number of
    // workers, at least one row: large chunks first, then ever smaller ones, so that the
    // workers run out of rows at nearly the same time. Null: the band is one worker's.
    std::atomic<std::int32_t>* next = nullptr;
    std::int32_t sharers = 1;
};

template <typename Sample>
constexpr std::int32_t kFull = sizeof(Sample) == 1 ? 255 : 65535;

inline unsigned char* RowStart(unsigned char* pixels, std::int32_t height, std::int32_t stride, std::int32_t y)
{
    return stride >= 0 ? pixels + static_cast<std::ptrdiff_t>(y) * stride
                       : pixels + static_cast<std::ptrdiff_t>(height - 1 - y) * -static_cast<std::ptrdiff_t>(stride);
}

// A result read as signed: below 0 stores 0, above the range stores the range's top.
template <typename Sample>
inline Sample Limit(std::uint32_t v)
{
    const auto s = static_cast<std::int32_t>(v);
    return static_cast<Sample>(s < 0 ? 0 : (s > kFull<Sample> ? kFull<Sample> : s));
}

template <typename Sample>
inline Sample Blend(std::uint32_t m, Sample result, Sample old)
{
    return static_cast<Sample>((m * result + (65535u - m) * old + 32767u) / 65535u);
}

// Writes a kernel's result into the pixel under mask value m (65535 without a mask).
template <typename Sample, int Channels, bool Masked>
inline void StorePixel(Sample* p, std::uint32_t m, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    if constexpr (Channels == 1) {
        const Sample v = Limit<Sample>(blue);
        p[0] = (!Masked || m == 65535) ? v : Blend(m, v, p[0]);
    } else {
        const Sample b = Limit<Sample>(blue), g = Limit<Sample>(green), r = Limit<Sample>(red);
        if (!Masked || m == 65535) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        } else {
            p[0] = Blend(m, b, p[0]);
            p[1] = Blend(m, g, p[1]);
            p[2] = Blend(m, r, p[2]);
        }
    }
}

// The region's mask value for picture pixel (x, y), which lies inside the region's box.
inline const std::uint16_t* MaskAt(const CSelectedRegion& region, std::int32_t x, std::int32_t y)
{
    return reinterpret_cast<const std::uint16_t*>(region.mask.GetData() +
                                                  static_cast<std::ptrdiff_t>(y - region.y) * region.mask.stride) +
           (x - region.x);
}

template <bool Masked>
inline void ReportRow(const ROWS& rows, std::int32_t y)
{
    if (!rows.progress)
        return;
    if constexpr (Masked)
        rows.progress(static_cast<std::uint32_t>(y - rows.band.top), static_cast<std::uint32_t>(rows.band.Height()));
    else
        rows.progress(static_cast<std::uint32_t>(y + 1), static_cast<std::uint32_t>(rows.height));
}

template <typename Sample, int Channels, bool Masked, typename Kernel>
void RunRowsOf(const ROWS& rows, const Kernel& kernel)
{
    const IntRect& band = rows.band;
    const CSelectedRegion* region = rows.region;
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
        Sample* row = reinterpret_cast<Sample*>(RowStart(rows.pixels, rows.height, rows.stride, y));
        const std::uint16_t* mask = nullptr;
        if constexpr (Masked)
            mask = MaskAt(*region, band.left, y) - band.left;
        for (std::int32_t x = band.left; x < band.right; ++x) {
            Sample* p = row + static_cast<std::ptrdiff_t>(x) * Channels;
            std::uint32_t m = 65535;
            if constexpr (Masked) {
                m = mask[x];
                if (m == 0)
                    continue;
            }
            std::uint32_t red, green, blue;
            if constexpr (Channels == 1) {
                red = green = blue = p[0];
            } else {
                blue = p[0];
                green = p[1];
                red = p[2];
            }
            kernel(red, green, blue, x, y);
            StorePixel<Sample, Channels, Masked>(p, m, red, green, blue);
        }
        ReportRow<Masked>(rows, y);
    }
}

// Eight 16-bit blue, green, red pixels and three channel arrays, both ways; the byte
// shuffles move every sample between its place in the pixels and its place in its channel.
namespace bgr16 {

// Byte shuffle that takes, for output word k of channel `channel`, the sample of pixel
// k from source register `source` of three (or zero when it lies in another register); for
// packing (`pack`), the reverse.
constexpr std::array<std::int8_t, 16> Shuffle(int channel, int source, bool pack)
{
    std::array<std::int8_t, 16> bytes{};
    for (int k = 0; k < 8; ++k) {
        // Unpacking: word k of the channel comes from word 3k + channel of the pixels.
        // Packing: word k of the pixels comes from word k / 3 of channel k % 3.
        const int from = pack ? (source * 8 + k) / 3 : k;
        const int at = pack ? source * 8 + k : 3 * k + channel;
        const bool here = pack ? at % 3 == channel : at / 8 == source;
        const int word = pack ? from : at % 8;
        bytes[2 * k] = static_cast<std::int8_t>(here ? 2 * word : -128);
        bytes[2 * k + 1] = static_cast<std::int8_t>(here ? 2 * word + 1 : -128);
    }
    return bytes;
}

inline __m128i Mask(const std::array<std::int8_t, 16>& bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
}

inline void Unpack(const std::uint16_t* p, std::uint32_t* red, std::uint32_t* green, std::uint32_t* blue)
{
    static constexpr std::array<std::int8_t, 16> masks[3][3] = {
        {Shuffle(0, 0, false), Shuffle(0, 1, false), Shuffle(0, 2, false)},
        {Shuffle(1, 0, false), Shuffle(1, 1, false), Shuffle(1, 2, false)},
        {Shuffle(2, 0, false), Shuffle(2, 1, false), Shuffle(2, 2, false)},
    };
    const __m128i v[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
    std::uint32_t* out[3] = {blue, green, red};
    for (int c = 0; c < 3; ++c) {
        const __m128i words = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], Mask(masks[c][0])),
                                                        _mm_shuffle_epi8(v[1], Mask(masks[c][1]))),
                                           _mm_shuffle_epi8(v[2], Mask(masks[c][2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[c]), _mm_cvtepu16_epi32(words));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[c] + 4), _mm_cvtepu16_epi32(_mm_srli_si128(words, 8)));
    }
}

// Each value limited to 0..65535 as Limit does.
inline void Pack(std::uint16_t* p, const std::uint32_t* red, const std::uint32_t* green, const std::uint32_t* blue)
{
    static constexpr std::array<std::int8_t, 16> masks[3][3] = {
        {Shuffle(0, 0, true), Shuffle(1, 0, true), Shuffle(2, 0, true)},
        {Shuffle(0, 1, true), Shuffle(1, 1, true), Shuffle(2, 1, true)},
        {Shuffle(0, 2, true), Shuffle(1, 2, true), Shuffle(2, 2, true)},
    };
    const std::uint32_t* in[3] = {blue, green, red};
    __m128i words[3];
    for (int c = 0; c < 3; ++c)
        words[c] = _mm_packus_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in[c])),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[c] + 4)));
    for (int r = 0; r < 3; ++r) {
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(words[0], Mask(masks[r][0])),
                                                    _mm_shuffle_epi8(words[1], Mask(masks[r][1]))),
                                       _mm_shuffle_epi8(words[2], Mask(masks[r][2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * r), v);
    }
}

} // namespace bgr16

// A kernel with a Batch step changes a run of pixels at once, given as red, green and blue
// arrays (a whole number of kHSVBatch long, with as much scratch three times over) starting at
// image coordinates (x, y), to the values its per-pixel form gives; the row loop then reads
// and writes the pixels as RunRowsOf does.
template <typename Kernel>
concept BatchKernel = requires(const Kernel& k, std::uint32_t* c, std::size_t n, std::int32_t i) {
    k.Batch(c, c, c, c, n, i, i);
};

// Pixels per batch run: the run's arrays stay in the first-level cache.
constexpr std::int32_t kBatchRun = 256;

template <typename Sample, int Channels, bool Masked, typename Kernel>
void RunRowsBatchedOf(const ROWS& rows, const Kernel& kernel)
{
    static_assert(kBatchRun % kHSVBatch == 0);
    const IntRect& band = rows.band;
    const CSelectedRegion* region = rows.region;
    std::vector<std::uint32_t> channels(6 * kBatchRun);
    std::uint32_t* const red = channels.data();
    std::uint32_t* const green = red + kBatchRun;
    std::uint32_t* const blue = green + kBatchRun;
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
        Sample* row = reinterpret_cast<Sample*>(RowStart(rows.pixels, rows.height, rows.stride, y));
        const std::uint16_t* mask = nullptr;
        if constexpr (Masked)
            mask = MaskAt(*region, band.left, y) - band.left;
        for (std::int32_t left = band.left; left < band.right; left += kBatchRun) {
            const std::int32_t width = std::min(kBatchRun, band.right - left);
            const std::size_t length = static_cast<std::size_t>((width + kHSVBatch - 1) / kHSVBatch * kHSVBatch);
            Sample* run = row + static_cast<std::ptrdiff_t>(left) * Channels;
            std::int32_t unpacked = 0;
            if constexpr (sizeof(Sample) == 2 && Channels == 3)
                for (; unpacked + 8 <= width; unpacked += 8)
                    bgr16::Unpack(run + 3 * unpacked, red + unpacked, green + unpacked, blue + unpacked);
            for (std::int32_t i = unpacked; i < width; ++i) {
                const Sample* p = run + static_cast<std::ptrdiff_t>(i) * Channels;
                if constexpr (Channels == 1) {
                    red[i] = green[i] = blue[i] = p[0];
                } else {
                    blue[i] = p[0];
                    green[i] = p[1];
                    red[i] = p[2];
                }
            }
            // The tail of a partial batch holds black pixels; nothing stores them.
            for (std::size_t i = static_cast<std::size_t>(width); i < length; ++i)
                red[i] = green[i] = blue[i] = 0;
            kernel.Batch(red, green, blue, blue + kBatchRun, length, left, y);
            std::int32_t packed = 0;
            if constexpr (sizeof(Sample) == 2 && Channels == 3 && !Masked)
                for (; packed + 8 <= width; packed += 8)
                    bgr16::Pack(run + 3 * packed, red + packed, green + packed, blue + packed);
            for (std::int32_t i = packed; i < width; ++i) {
                Sample* p = run + static_cast<std::ptrdiff_t>(i) * Channels;
                std::uint32_t m = 65535;
                if constexpr (Masked) {
                    m = mask[left + i];
                    if (m == 0)
                        continue;
                }
                StorePixel<Sample, Channels, Masked>(p, m, red[i], green[i], blue[i]);
            }
        }
        ReportRow<Masked>(rows, y);
    }
}

// A kernel with a DirectRun step changes runs of rows of pixels where they lie, reading and
// writing them (and blending through the mask's values for them, where there is a mask) as
// the row loop does, for the sample counts DirectRows accepts.
template <typename Kernel>
concept DirectRunKernel = requires(const Kernel& k, const ROW_RUN& run, std::size_t n, std::int32_t c) {
    { k.DirectRows(c) } -> std::convertible_to<bool>;
    k.DirectRun(run, c, n);
};

// The band in one run of rows, or row by row when each row's progress is reported.
template <bool Masked, typename Kernel>
void RunDirectRowsOf(const ROWS& rows, const Kernel& kernel)
{
    const IntRect& band = rows.band;
    const CSelectedRegion* region = rows.region;
    const std::int32_t width = band.Width();
    const std::int32_t each = rows.progress ? 1 : std::max(band.Height(), 1);
    for (std::int32_t y = band.top; y < band.bottom; y += each) {
        const std::int32_t count = std::min(each, band.bottom - y);
        if (width > 0) {
            ROW_RUN run;
            run.pixels = reinterpret_cast<std::uint16_t*>(RowStart(rows.pixels, rows.height, rows.stride, y)) +
                         static_cast<std::ptrdiff_t>(band.left) * rows.channels;
            run.step = rows.stride;
            if constexpr (Masked) {
                run.mask = MaskAt(*region, band.left, y);
                run.maskStep = region->mask.stride;
            }
            run.rows = static_cast<std::size_t>(count);
            kernel.DirectRun(run, rows.channels, static_cast<std::size_t>(width));
        }
        for (std::int32_t k = 0; k < count; ++k)
            ReportRow<Masked>(rows, y + k);
    }
}

// A kernel with a TableRow step changes each sample of a row on its own, through a table of
// values already limited to the sample range: unmasked rows go through it in place.
template <typename Sample, int Channels, typename Kernel>
void RunTableRowsOf(const ROWS& rows, const Kernel& kernel)
{
    for (std::int32_t y = rows.band.top; y < rows.band.bottom; ++y) {
        Sample* row = reinterpret_cast<Sample*>(RowStart(rows.pixels, rows.height, rows.stride, y)) +
                      static_cast<std::ptrdiff_t>(rows.band.left) * Channels;
        kernel.template TableRow<Channels>(row, rows.band.Width());
        ReportRow<false>(rows, y);
    }
}

template <typename Sample, bool Masked, typename Kernel>
void RunRowsMasked(const ROWS& rows, const Kernel& kernel)
{
    if constexpr (!Masked && requires(const Kernel& k, Sample* p) { k.template TableRow<3>(p, 0); }) {
        if (kernel.TableReady()) {
            switch (rows.channels) {
            case 1: RunTableRowsOf<Sample, 1>(rows, kernel); return;
            case 3: RunTableRowsOf<Sample, 3>(rows, kernel); return;
            default: RunTableRowsOf<Sample, 4>(rows, kernel); return;
            }
        }
    }
    if constexpr (sizeof(Sample) == 2 && DirectRunKernel<Kernel>) {
        if (kernel.DirectRows(rows.channels)) {
            RunDirectRowsOf<Masked>(rows, kernel);
            return;
        }
    }
    if constexpr (BatchKernel<Kernel>) {
        switch (rows.channels) {
        case 1: RunRowsBatchedOf<Sample, 1, Masked>(rows, kernel); break;
        case 3: RunRowsBatchedOf<Sample, 3, Masked>(rows, kernel); break;
        default: RunRowsBatchedOf<Sample, 4, Masked>(rows, kernel); break;
        }
    } else {
        switch (rows.channels) {
        case 1: RunRowsOf<Sample, 1, Masked>(rows, kernel); break;
        case 3: RunRowsOf<Sample, 3, Masked>(rows, kernel); break;
        default: RunRowsOf<Sample, 4, Masked>(rows, kernel); break;
        }
    }
}

template <typename Sample, typename Kernel>
void RunBand(const ROWS& rows, const Kernel& kernel)
{
    if (rows.region)
        RunRowsMasked<Sample, true>(rows, kernel);
    else
        RunRowsMasked<Sample, false>(rows, kernel);
}

// The row loop over the band, or over the chunks of it this worker gets: false when anything
// raised an exception.
template <typename Sample, typename Kernel>
bool RunRows(const ROWS& rows, const Kernel& kernel)
{
    try {
        if (!rows.next) {
            RunBand<Sample>(rows, kernel);
            return true;
        }
        ROWS chunk = rows;
        const std::int32_t height = rows.band.Height();
        const std::int32_t split = 2 * std::max(1, rows.sharers);
        std::int32_t done = rows.next->load(std::memory_order_relaxed);
        for (;;) {
            if (done >= height)
                return true;
            const std::int32_t take = std::max(1, (height - done) / split);
            if (!rows.next->compare_exchange_weak(done, done + take, std::memory_order_relaxed))
                continue;
            chunk.band.top = rows.band.top + done;
            chunk.band.bottom = rows.band.top + done + take;
            RunBand<Sample>(chunk, kernel);
            done = rows.next->load(std::memory_order_relaxed);
        }
    } catch (...) {
        return false;
    }
}

// Users of a family's kernel visitor: run it over rows, or on one pixel. A kernel with a
// PrepareRows step (tables of its per-channel formulas, say) gets it once per band or per
// worker's share of chunks, on a copy; the single-pixel path evaluates the formulas directly.
template <typename Sample>
struct RowsUse {
    const ROWS& rows;
    template <typename Kernel>
    bool operator()(const Kernel& kernel) const
    {
        if constexpr (requires(Kernel& k) { k.PrepareRows(); }) {
            try {
                Kernel prepared = kernel;
                prepared.PrepareRows();
                return RunRows<Sample>(rows, prepared);
            } catch (...) {
                return false;
            }
        } else {
            return RunRows<Sample>(rows, kernel);
        }
    }
};

struct PixelUse {
    std::uint32_t& red;
    std::uint32_t& green;
    std::uint32_t& blue;
    std::int32_t x;
    std::int32_t y;
    template <typename Kernel>
    bool operator()(const Kernel& kernel) const
    {
        kernel(red, green, blue, x, y);
        return true;
    }
};

// A per-channel formula evaluated once for every sample value (one table for all channels,
// or one per channel: red, green, blue), each value limited to the sample range.
template <typename Sample>
struct CHANNEL_TABLE {
    std::vector<Sample> values;

    template <typename Formula>
    void Build(int tables, const Formula& formula)
    {
        constexpr std::uint32_t size = kFull<Sample> + 1;
        values.resize(static_cast<std::size_t>(tables) * size);
        for (int k = 0; k < tables; ++k)
            for (std::uint32_t c = 0; c < size; ++c)
                values[k * size + c] = Limit<Sample>(formula(c, k));
    }
    bool Ready() const { return !values.empty(); }
    std::uint32_t At(std::uint32_t c, int table) const { return values[table * (kFull<Sample> + 1) + c]; }
};

// Kernels whose channels change independently, each by One(sample, channel): table-driven
// over rows. SameForAll: the formula does not depend on the channel.
template <typename Sample, typename Derived, bool SameForAll>
struct PerChannelKernel {
    CHANNEL_TABLE<Sample> table;

    void PrepareRows()
    {
        table.Build(SameForAll ? 1 : 3,
                    [this](std::uint32_t c, int k) { return static_cast<const Derived*>(this)->One(c, k); });
    }
    void operator()(std::uint32_t& r, std::uint32_t& g, std::uint32_t& b, std::int32_t, std::int32_t) const
    {
        if (table.Ready()) {
            r = table.At(r, 0);
            g = table.At(g, SameForAll ? 0 : 1);
            b = table.At(b, SameForAll ? 0 : 2);
            return;
        }
        const Derived& d = *static_cast<const Derived*>(this);
        r = d.One(r, 0);
        g = d.One(g, 1);
        b = d.One(b, 2);
    }

    bool TableReady() const { return table.Ready(); }
    // A row of `count` pixels in place (blue, green, red in memory; one channel as blue).
    template <int Channels>
    void TableRow(Sample* p, std::int32_t count) const
    {
        constexpr std::size_t size = kFull<Sample> + 1;
        const Sample* red = table.values.data();
        const Sample* green = SameForAll ? red : red + size;
        const Sample* blue = SameForAll ? red : red + 2 * size;
        for (std::int32_t i = 0; i < count; ++i, p += Channels) {
            p[0] = blue[p[0]];
            if constexpr (Channels >= 3) {
                p[1] = green[p[1]];
                p[2] = red[p[2]];
            }
        }
    }
};

// A kernel that leaves the pixel as it is (types without a kernel of the family).
struct Unchanged {
    void operator()(std::uint32_t&, std::uint32_t&, std::uint32_t&, std::int32_t, std::int32_t) const {}
};

// Each family's entry points. A type the family does not know runs as Unchanged.
#define MORVANE_PIXEL_OP_FAMILY(Family)                                                                               \
    bool Family##Rows16(const PIXEL_OP& op, const ROWS& rows);                                                       \
    bool Family##Rows8(const PIXEL_OP& op, const ROWS& rows);                                                        \
    void Family##Pixel16(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x,               \
                         std::int32_t y, const PIXEL_OP& op);                                                         \
    void Family##Pixel8(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x,                \
                        std::int32_t y, const PIXEL_OP& op);
MORVANE_PIXEL_OP_FAMILY(Tone)
MORVANE_PIXEL_OP_FAMILY(Adjust)
MORVANE_PIXEL_OP_FAMILY(Skin)
MORVANE_PIXEL_OP_FAMILY(Feature)
#undef MORVANE_PIXEL_OP_FAMILY

// Defines a family's entry points from its visitor template
// `template <typename Sample, typename Use> bool Visit(const PIXEL_OP&, const Use&)`.
#define MORVANE_PIXEL_OP_FAMILY_ENTRIES(Family, Visit)                                                                \
    bool Family##Rows16(const PIXEL_OP& op, const ROWS& rows)                                                        \
    {                                                                                                                 \
        return Visit<std::uint16_t>(op, RowsUse<std::uint16_t>{rows});                                                \
    }                                                                                                                 \
    bool Family##Rows8(const PIXEL_OP& op, const ROWS& rows) { return Visit<std::uint8_t>(op, RowsUse<std::uint8_t>{rows}); } \
    void Family##Pixel16(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x,               \
                         std::int32_t y, const PIXEL_OP& op)                                                          \
    {                                                                                                                 \
        Visit<std::uint16_t>(op, PixelUse{red, green, blue, x, y});                                                   \
    }                                                                                                                 \
    void Family##Pixel8(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x,                \
                        std::int32_t y, const PIXEL_OP& op)                                                           \
    {                                                                                                                 \
        Visit<std::uint8_t>(op, PixelUse{red, green, blue, x, y});                                                    \
    }

// --- Conversions shared by the kernels ---------------------------------------------------

inline std::uint32_t Luma(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (9798u * red + 19235u * green + 3735u * blue + 16384u) >> 15;
}

// The curves of the precalculated data, by the kernel's sample size.
template <typename Sample>
inline const Sample* Curve(int k)
{
    if constexpr (sizeof(Sample) == 1)
        return GetPrecalcData()->Curve8(k);
    else
        return GetPrecalcData()->Curve16(k);
}
inline const std::uint16_t* Curve16(int k) { return GetPrecalcData()->Curve16(k); }

// To the nearest integer, ties to even (the processor's rounding, without a library call).
inline std::int32_t Nearest(float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
inline std::int32_t Nearest(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// 16-bit HSV and HSL of a pixel of either sample size (8-bit samples widened by 257), and
// back (8-bit results are the 16-bit ones shifted right by 8).
template <typename Sample>
constexpr std::uint32_t kWiden = sizeof(Sample) == 1 ? 257 : 1;
template <typename Sample>
constexpr int kNarrow = sizeof(Sample) == 1 ? 8 : 0;

template <typename Sample>
inline void ToHSV(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint16_t& h, std::uint16_t& s,
                  std::uint16_t& v)
{
    RGBToHSV16(r * kWiden<Sample>, g * kWiden<Sample>, b * kWiden<Sample>, h, s, v);
}

template <typename Sample>
inline void FromHSV(std::uint32_t h, std::uint32_t s, std::uint32_t v, std::uint32_t& r, std::uint32_t& g,
                    std::uint32_t& b)
{
    std::uint16_t r16, g16, b16;
    HSVToRGB16(h, s, v, r16, g16, b16);
    r = r16 >> kNarrow<Sample>;
    g = g16 >> kNarrow<Sample>;
    b = b16 >> kNarrow<Sample>;
}

// The same for runs of pixels held as channel arrays (a whole number of kHSVBatch long);
// ToHSVBatch widens 8-bit samples in place, FromHSVBatch may write over its inputs.
template <typename Sample>
inline void ToHSVBatch(std::uint32_t* r, std::uint32_t* g, std::uint32_t* b, std::uint32_t* h, std::uint32_t* s,
                       std::uint32_t* v, std::size_t count)
{
    if constexpr (kWiden<Sample> != 1) {
        for (std::size_t i = 0; i < count; ++i) {
            r[i] *= kWiden<Sample>;
            g[i] *= kWiden<Sample>;
            b[i] *= kWiden<Sample>;
        }
    }
    RGBToHSV16Batch(r, g, b, h, s, v, count);
}

template <typename Sample>
inline void FromHSVBatch(const std::uint32_t* h, const std::uint32_t* s, const std::uint32_t* v, std::uint32_t* r,
                         std::uint32_t* g, std::uint32_t* b, std::size_t count)
{
    HSVToRGB16Batch(h, s, v, r, g, b, count);
    for (std::size_t i = 0; i < count; ++i) {
        r[i] >>= kNarrow<Sample>;
        g[i] >>= kNarrow<Sample>;
        b[i] >>= kNarrow<Sample>;
    }
}

template <typename Sample>
inline void ToHSL(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint16_t& h, std::uint16_t& s,
                  std::uint16_t& l)
{
    RGBToHSL16(r * kWiden<Sample>, g * kWiden<Sample>, b * kWiden<Sample>, h, s, l);
}

template <typename Sample>
inline void FromHSL(std::uint32_t h, std::uint32_t s, std::uint32_t l, std::uint32_t& r, std::uint32_t& g,
                    std::uint32_t& b)
{
    std::uint16_t r16, g16, b16;
    HSLToRGB16(h, s, l, r16, g16, b16);
    r = r16 >> kNarrow<Sample>;
    g = g16 >> kNarrow<Sample>;
    b = b16 >> kNarrow<Sample>;
}

// Full-range YCbCr with both chroma rows doubled, Y encoded x 65535 and chroma
// x 32767 + 32767, at either sample scale.
struct YCBCR {
    std::int32_t y;
    std::int32_t cb;
    std::int32_t cr;
};

template <typename Sample>
inline float CrOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    constexpr float scale = 1.0f / static_cast<float>(kFull<Sample>);
    const float r = static_cast<float>(red) * scale, g = static_cast<float>(green) * scale,
                b = static_cast<float>(blue) * scale;
    return std::clamp(r - 0.83738214f * g - 0.16261789f * b, -1.0f, 1.0f);
}

template <typename Sample>
inline YCBCR EncodeYCbCr(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    constexpr float scale = 1.0f / static_cast<float>(kFull<Sample>);
    const float r = static_cast<float>(red) * scale, g = static_cast<float>(green) * scale,
                b = static_cast<float>(blue) * scale;
    const float y = std::clamp(0.299f * r + 0.587f * g + 0.114f * b, 0.0f, 1.0f);
    const float cb = std::clamp(-0.33747706f * r - 0.66252291f * g + b, -1.0f, 1.0f);
    const float cr = std::clamp(r - 0.83738214f * g - 0.16261789f * b, -1.0f, 1.0f);
    return {Nearest(y * 65535.0f), Nearest(cb * 32767.0f + 32767.0f), Nearest(cr * 32767.0f + 32767.0f)};
}

template <typename Sample>
inline void DecodeYCbCr(std::int32_t yEncoded, std::int32_t cbEncoded, std::int32_t crEncoded, std::uint32_t& red,
                        std::uint32_t& green, std::uint32_t& blue)
{
    const float y = static_cast<float>(yEncoded) * (1.0f / 65535.0f);
    const float cb = static_cast<float>(cbEncoded - 32767) * (1.0f / 32767.0f);
    const float cr = static_cast<float>(crEncoded - 32767) * (1.0f / 32767.0f);
    constexpr float full = static_cast<float>(kFull<Sample>);
    red = static_cast<std::uint32_t>(Nearest(std::clamp(y + 0.70099825f * cr, 0.0f, 1.0f) * full));
    green = static_cast<std::uint32_t>(Nearest(std::clamp(y - 0.17206568f * cb - 0.35706821f * cr, 0.0f, 1.0f) * full));
    blue = static_cast<std::uint32_t>(Nearest(std::clamp(y + 0.88600081f * cb, 0.0f, 1.0f) * full));
}

// Samples of an image other than the one processed (detail and map images, references):
// the pixel at image coordinates (x, y) for an image whose top-left pixel lies at (left, top).
struct IMAGE_READER {
    const unsigned char* pixels = nullptr;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;
    std::int32_t bytesPerChannel = 0;
    std::int32_t stride = 0;

    IMAGE_READER() = default;
    IMAGE_READER(const CImageDataInfo* image, std::int32_t x, std::int32_t y)
    {
        if (!image || !image->IsValid())
            return;
        pixels = image->GetData();
        left = x;
        top = y;
        width = image->width;
        height = image->height;
        channels = image->channels;
        bytesPerChannel = image->bytesPerChannel;
        stride = image->stride;
    }

    // The pixel's first sample, or null when the image is missing or has no pixel there.
    const unsigned char* At(std::int32_t x, std::int32_t y) const
    {
        const std::int32_t i = x - left, j = y - top;
        if (!pixels || i < 0 || j < 0 || i >= width || j >= height)
            return nullptr;
        return pixels + static_cast<std::ptrdiff_t>(j) * stride +
               static_cast<std::ptrdiff_t>(i) * channels * bytesPerChannel;
    }

    // Channel c (limited to the image's channels) of the pixel at `at`, on the 16-bit scale.
    std::uint32_t Sample16(const unsigned char* at, std::int32_t c) const
    {
        c = std::min(c, channels - 1);
        if (bytesPerChannel == 2) {
            std::uint16_t v;
            std::memcpy(&v, at + 2 * c, 2);
            return v;
        }
        return at[c] * 257u;
    }
    // The same on the 8-bit scale.
    std::uint32_t Sample8(const unsigned char* at, std::int32_t c) const
    {
        c = std::min(c, channels - 1);
        if (bytesPerChannel == 2) {
            std::uint16_t v;
            std::memcpy(&v, at + 2 * c, 2);
            return v >> 8;
        }
        return at[c];
    }
};

// The mask value of a region at image coordinates (x, y); 0 without a region or outside it.
struct MASK_READER {
    const unsigned char* pixels = nullptr;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;

    MASK_READER() = default;
    explicit MASK_READER(const CSelectedRegion* region)
    {
        if (!region || !region->IsValid())
            return;
        pixels = region->mask.GetData();
        left = region->x;
        top = region->y;
        width = region->mask.width;
        height = region->mask.height;
        stride = region->mask.stride;
    }
    bool Present() const { return pixels != nullptr; }
    // Row y of the mask (its first value is at x = left), or null outside the mask.
    const std::uint16_t* Row(std::int32_t y) const
    {
        if (!pixels || y < top || y >= top + height)
            return nullptr;
        return reinterpret_cast<const std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y - top) * stride);
    }
    std::uint32_t At(std::int32_t x, std::int32_t y) const
    {
        const std::int32_t i = x - left, j = y - top;
        if (!pixels || i < 0 || j < 0 || i >= width || j >= height)
            return 0;
        std::uint16_t v;
        std::memcpy(&v, pixels + static_cast<std::ptrdiff_t>(j) * stride + 2 * static_cast<std::ptrdiff_t>(i), 2);
        return v;
    }
};

} // namespace ImageProcess::pixel_ops
