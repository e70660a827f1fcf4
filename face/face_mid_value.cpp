// The masked median filter: each pixel of the region's box takes the median of the masked
// samples in the square window around it. The window slides along each row over a three-level
// histogram of the samples (high byte, high twelve bits, value), so a step costs the samples
// of the column that enters and the one that leaves rather than a sort of the whole window.
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "face/face_statistics.h"
#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"

namespace {

struct MidValueParams {
    std::int32_t channel = 0;
    std::int32_t radius = 1;
    const CSelectedRegion* region = nullptr;
    std::int32_t regionX = 0; // the region's origin in source coordinates
    std::int32_t regionY = 0;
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
    const IntRect box = region ? IntRect{p.regionX, p.regionY, p.regionX + region->mask.width,
                                         p.regionY + region->mask.height}
                               : IntRect{0, 0, job.widthB, job.heightB};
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

bool MidValueStrip(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t channelsB,
                   std::int32_t bytesPerPixelB, std::int32_t, unsigned char*, std::int32_t, std::int32_t,
                   void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& p = *static_cast<const MidValueParams*>(userData);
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
