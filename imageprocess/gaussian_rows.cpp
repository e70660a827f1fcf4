// The rows of OFGBImage a band at a time. OFGBImage filters every source row along its length
// (those rows come from OFGBRowPass here, the same code), rounds them to the samples' type and
// then runs the recursion down and up every column: positions 0 .. e - 1 along the column are
// the filtered rows from bandTop on, held to the last one, the forward run starts with three
// copies of position 0, the backward one with the forward values at e - 3 .. e - 1, and
// position o0 + r is output row r. The recursion below repeats those steps sample by sample in
// the same order of operations, without fused multiply-adds, so that with the same state at a
// band's edges it gives the same doubles and the same rounded samples.
#include "imageprocess/gaussian_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "foundation/target_isa.h"
#include "foundation/tile_runner.h"

namespace ImageProcess {

namespace {

// Columns a task takes: its run buffer stays within the second-level cache.
constexpr std::int32_t kPieceColumns = 96;

struct RUN_CONSTANTS {
    double B, b1, b2, b3;
};

// row = ((B x + b1 r1) + b2 r2) + b3 r3 over n samples, as the filter groups evaluate it;
// `wide` of them (a multiple of the vector width) in the widest vectors the processor has.
void StepSSE2(const RUN_CONSTANTS& k, const double* x, const double* r1, const double* r2, const double* r3,
              double* row, std::int32_t from, std::int32_t n)
{
    const __m128d B = _mm_set1_pd(k.B), b1 = _mm_set1_pd(k.b1), b2 = _mm_set1_pd(k.b2), b3 = _mm_set1_pd(k.b3);
    std::int32_t i = from;
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(B, _mm_loadu_pd(x + i)),
                                                           _mm_mul_pd(b1, _mm_loadu_pd(r1 + i))),
                                                _mm_mul_pd(b2, _mm_loadu_pd(r2 + i))),
                                     _mm_mul_pd(b3, _mm_loadu_pd(r3 + i)));
        _mm_storeu_pd(row + i, v);
    }
    for (; i < n; ++i) {
        const __m128d v = _mm_add_sd(_mm_add_sd(_mm_add_sd(_mm_mul_sd(B, _mm_load_sd(x + i)),
                                                           _mm_mul_sd(b1, _mm_load_sd(r1 + i))),
                                                _mm_mul_sd(b2, _mm_load_sd(r2 + i))),
                                     _mm_mul_sd(b3, _mm_load_sd(r3 + i)));
        _mm_store_sd(row + i, v);
    }
}

} // namespace

MORVANE_TARGET_EXACT_BEGIN("avx512f")
namespace {
// With `out`, also writes the row rounded as Narrow does (the packing saturates the same way).
std::int32_t StepAVX512(const RUN_CONSTANTS& k, const double* x, const double* r1, const double* r2,
                        const double* r3, double* row, std::int32_t n, std::uint16_t* out)
{
    const __m512d B = _mm512_set1_pd(k.B), b1 = _mm512_set1_pd(k.b1), b2 = _mm512_set1_pd(k.b2),
                  b3 = _mm512_set1_pd(k.b3);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d v = _mm512_add_pd(_mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(B, _mm512_loadu_pd(x + i)),
                                                                    _mm512_mul_pd(b1, _mm512_loadu_pd(r1 + i))),
                                                      _mm512_mul_pd(b2, _mm512_loadu_pd(r2 + i))),
                                        _mm512_mul_pd(b3, _mm512_loadu_pd(r3 + i)));
        _mm512_storeu_pd(row + i, v);
        if (out != nullptr) {
            const __m256i rounded = _mm512_maskz_cvtpd_epi32(0xFF, v);
            const __m128i packed =
                _mm_packus_epi32(_mm256_castsi256_si128(rounded), _mm256_extracti128_si256(rounded, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
        }
    }
    return i;
}
} // namespace
MORVANE_TARGET_END

MORVANE_TARGET_EXACT_BEGIN("avx")
namespace {
std::int32_t StepAVX(const RUN_CONSTANTS& k, const double* x, const double* r1, const double* r2, const double* r3,
                     double* row, std::int32_t n)
{
    const __m256d B = _mm256_set1_pd(k.B), b1 = _mm256_set1_pd(k.b1), b2 = _mm256_set1_pd(k.b2),
                  b3 = _mm256_set1_pd(k.b3);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(B, _mm256_loadu_pd(x + i)),
                                                                    _mm256_mul_pd(b1, _mm256_loadu_pd(r1 + i))),
                                                      _mm256_mul_pd(b2, _mm256_loadu_pd(r2 + i))),
                                        _mm256_mul_pd(b3, _mm256_loadu_pd(r3 + i)));
        _mm256_storeu_pd(row + i, v);
    }
    return i;
}
} // namespace
MORVANE_TARGET_END

namespace {

enum class StepIsa { kSse2, kAvx, kAvx512 };

StepIsa PickStep()
{
    if (IsCPUFeatureSupported(0x400))
        return StepIsa::kAvx512;
    if (IsCPUFeatureSupported(0x80))
        return StepIsa::kAvx;
    return StepIsa::kSse2;
}


// Rounded to the nearest integer, ties to even, and held to 0 .. 65535, as the groups narrow.
void Narrow(const double* y, std::uint16_t* out, std::int32_t n)
{
    std::int32_t i = 0;
    const auto four = [&](std::int32_t at) {
        return _mm_unpacklo_epi64(_mm_cvtpd_epi32(_mm_loadu_pd(y + at)), _mm_cvtpd_epi32(_mm_loadu_pd(y + at + 2)));
    };
    for (; i + 8 <= n; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi32(four(i), four(i + 4)));
    for (; i < n; ++i)
        out[i] = static_cast<std::uint16_t>(std::clamp(_mm_cvtsd_si32(_mm_load_sd(y + i)), 0, 65535));
}

// A step of the recursion over n samples; with `out`, the row also rounded into it.
void Step(StepIsa isa, const RUN_CONSTANTS& k, const double* x, const double* r1, const double* r2, const double* r3,
          double* row, std::int32_t n, std::uint16_t* out = nullptr)
{
    std::int32_t done = 0, rounded = 0;
    if (isa == StepIsa::kAvx512)
        done = rounded = StepAVX512(k, x, r1, r2, r3, row, n, out);
    else if (isa == StepIsa::kAvx)
        done = StepAVX(k, x, r1, r2, r3, row, n);
    StepSSE2(k, x, r1, r2, r3, row, done, n);
    if (out != nullptr)
        Narrow(row + rounded, out + rounded, n - rounded);
}

// The samples of `columns` pixels, each `stride` samples after the one before, as doubles side by side.
template <int Channels>
void GatherPixels(const std::uint16_t* p, std::ptrdiff_t stride, std::int32_t columns, double* x)
{
    for (std::int32_t column = 0; column < columns; ++column, p += stride, x += Channels)
        for (int s = 0; s < Channels; ++s)
            x[s] = p[s];
}

void Gather(std::int32_t channels, const std::uint16_t* p, std::ptrdiff_t stride, std::int32_t columns, double* x)
{
    switch (channels) {
    case 1: GatherPixels<1>(p, stride, columns, x); break;
    case 3: GatherPixels<3>(p, stride, columns, x); break;
    default: GatherPixels<4>(p, stride, columns, x); break;
    }
}

// Positions a gather takes at once: a transposed column's next pixels lie side by side, so a
// block of them costs one cache line where a single one would too.
constexpr std::int32_t kGatherBlock = 8;

// `count` positions of `columns` pixels, position j's pixels to x + j * n.
template <int Channels>
void GatherBlockPixels(const std::uint16_t* p, std::ptrdiff_t stride, std::int32_t columns, std::int32_t count,
                       double* x, std::int32_t n)
{
    for (std::int32_t column = 0; column < columns; ++column, p += stride)
        for (std::int32_t j = 0; j < count; ++j)
            for (int s = 0; s < Channels; ++s)
                x[static_cast<std::ptrdiff_t>(j) * n + column * Channels + s] = p[j * Channels + s];
}

void GatherBlock(std::int32_t channels, const std::uint16_t* p, std::ptrdiff_t stride, std::int32_t columns,
                 std::int32_t count, double* x, std::int32_t n)
{
    switch (channels) {
    case 1: GatherBlockPixels<1>(p, stride, columns, count, x, n); break;
    case 3: GatherBlockPixels<3>(p, stride, columns, count, x, n); break;
    default: GatherBlockPixels<4>(p, stride, columns, count, x, n); break;
    }
}

} // namespace

bool CGaussianRows::Start(const CImageDataInfo& image, const IntRect& rect, float blurRadius, std::int32_t rowsABand,
                          CImageDataInfo* rowScratch)
{
    source = &image;
    rowSource = nullptr;
    if (!image.IsValid(true) || image.bytesPerChannel != 2)
        return false;
    return Begin(image.width, image.height, image.channels, rect, blurRadius, rowsABand, rowScratch);
}

bool CGaussianRows::Start(RowSource rows, std::int32_t width, std::int32_t height, std::int32_t sourceChannels,
                          const IntRect& rect, float blurRadius, std::int32_t rowsABand, CImageDataInfo* rowScratch,
                          CImageDataInfo* sourceScratch)
{
    source = nullptr;
    rowSource = std::move(rows);
    sourceRows = sourceScratch != nullptr ? sourceScratch : &ownSourceRows;
    if (!rowSource || width <= 0 || height <= 0)
        return false;
    return Begin(width, height, sourceChannels, rect, blurRadius, rowsABand, rowScratch);
}

bool CGaussianRows::FilterSourceRows(CImageDataInfo& transposed, std::int32_t first, std::int32_t count)
{
    if (source != nullptr)
        return OFGBRowPass(transposed, *source, area.left, first, count, radius);
    // The rows of a source written on request, each filtered as the same row of the source.
    CImageDataInfo& rows = *sourceRows;
    if (!(rows.IsValid(true) && rows.width == sourceWidth && rows.height >= count && rows.channels == channels &&
          rows.bytesPerChannel == 2) &&
        !rows.New(sourceWidth, std::max(count, bandRows + 3), channels, 2))
        return false;
    return rowSource(first, count, rows) && OFGBRowPass(transposed, rows, area.left, 0, count, radius);
}

bool CGaussianRows::Begin(std::int32_t width, std::int32_t height, std::int32_t sourceChannels, const IntRect& rect,
                          float blurRadius, std::int32_t rowsABand, CImageDataInfo* rowScratch)
{
    try {
        return Prepare(width, height, sourceChannels, rect, blurRadius, rowsABand, rowScratch);
    } catch (const std::bad_alloc&) {
        forward.clear();
        return false;
    }
}

bool CGaussianRows::Prepare(std::int32_t width, std::int32_t height, std::int32_t sourceChannels, const IntRect& rect,
                            float blurRadius, std::int32_t rowsABand, CImageDataInfo* rowScratch)
{
    forward.clear();
    backward.clear();
    if (sourceChannels != 1 && sourceChannels != 3 && sourceChannels != 4)
        return false;
    if (rect.IsEmpty() || rect.left < 0 || rect.top < 0 || rect.right > width || rect.bottom > height)
        return false;
    if (!(blurRadius >= 0.0f) || blurRadius > 1.0e6f || rowsABand < 4)
        return false;
    sourceWidth = width;
    area = rect;
    radius = blurRadius;
    c = ComputeGaussianCoefficients(radius);
    channels = sourceChannels;
    samples = area.Width() * channels;
    bandTop = std::max(0, area.top - c.t);
    lines = std::min(height, area.bottom + c.t) - bandTop;
    o0 = area.top - bandTop;
    e = o0 + area.Height() + c.t + 3;
    bandRows = rowsABand;
    bands = (area.Height() + bandRows - 1) / bandRows;
    segments = (e - o0 + bandRows - 1) / bandRows;
    // A last segment too short to hold the backward run's three starting values joins the one
    // before it (it holds no output rows: e lies at least three positions past the last one).
    if (segments > 1 && e - SegmentFirst(segments - 1) < 4)
        --segments;
    filtered = rowScratch != nullptr ? rowScratch : &ownFiltered;
    if (!NewFiltered() || !lastFiltered.New(1, area.Width(), channels, 2) ||
        !FilterSourceRows(lastFiltered, bandTop + lines - 1, 1))
        return false;
    filteredFirst = filteredEnd = 0;

    // The forward run over every position, its state kept at each segment's first.
    const auto state = static_cast<std::size_t>(samples) * 3;
    std::vector<double> leading(state), next(state);
    bool seeded = false;
    std::int32_t first = 0;
    forward.resize(static_cast<std::size_t>(segments));
    for (std::int32_t segment = 0; segment < segments; ++segment) {
        while (first < SegmentFirst(segment) || !seeded) {
            const std::int32_t end = std::min(first + bandRows, SegmentFirst(segment));
            SPAN span{first, end, seeded ? leading.data() : nullptr, nullptr};
            span.leadingOut = next.data();
            if (!Run(span))
                return false;
            leading.swap(next);
            seeded = true;
            first = end;
        }
        forward[static_cast<std::size_t>(segment)] = leading;
    }
    backward.resize(static_cast<std::size_t>(bands) + 1);
    lowestDone = segments;
    return true;
}

bool CGaussianRows::Band(std::int32_t band, CImageDataInfo& rows)
{
    try {
        return MakeBand(band, rows);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CGaussianRows::MakeBand(std::int32_t band, CImageDataInfo& rows)
{
    if (band < 0 || band >= bands || forward.empty() || rows.channels != channels || rows.bytesPerChannel != 2 ||
        !rows.IsValid(true) || rows.width < area.Width() ||
        rows.height < std::min(bandRows, area.Height() - band * bandRows))
        return false;
    const auto state = static_cast<std::size_t>(samples) * 3;
    // The first time down, the segments below the band hand their backward state up.
    while (lowestDone > band) {
        const std::int32_t segment = lowestDone - 1;
        const std::vector<double>* trailing =
            segment + 1 < segments ? &backward[static_cast<std::size_t>(std::min(segment + 1, bands))] : nullptr;
        std::vector<double> out(state);
        SPAN span{SegmentFirst(segment), SegmentEnd(segment), forward[static_cast<std::size_t>(segment)].data(),
                  trailing != nullptr ? trailing->data() : nullptr};
        span.trailingOut = out.data();
        span.rows = segment == band ? &rows : nullptr;
        if (!Run(span))
            return false;
        if (segment >= bands) // a segment below the area: wanted only until the next one up is done
            std::vector<double>().swap(forward[static_cast<std::size_t>(segment)]);
        if (segment >= 1)
            backward[static_cast<std::size_t>(std::min(segment, bands))].swap(out);
        lowestDone = segment;
        if (segment == band)
            return true;
    }
    SPAN span{SegmentFirst(band), SegmentEnd(band), forward[static_cast<std::size_t>(band)].data(),
              band + 1 < segments ? backward[static_cast<std::size_t>(band + 1)].data() : nullptr};
    span.rows = &rows;
    return Run(span);
}

bool CGaussianRows::NewFiltered()
{
    // A shared image may have another blur's size; a larger one serves as it is.
    const CImageDataInfo& f = *filtered;
    if (f.IsValid(true) && f.channels == channels && f.bytesPerChannel == 2 && f.width >= bandRows + 3 &&
        f.height == area.Width())
        return true;
    return filtered->New(bandRows + 3, area.Width(), channels, 2);
}

bool CGaussianRows::FilterRows(std::int32_t first, std::int32_t end)
{
    filteredFirst = first;
    filteredEnd = std::min(end, lines);
    if (filteredEnd <= first)
        return true;
    return NewFiltered() && FilterSourceRows(*filtered, bandTop + first, filteredEnd - first);
}

const std::uint16_t* CGaussianRows::Filtered(std::int32_t position, std::int32_t column) const
{
    const CImageDataInfo& from = position < lines ? *filtered : lastFiltered;
    const std::int32_t at = position < lines ? position - filteredFirst : 0;
    return reinterpret_cast<const std::uint16_t*>(from.GetData() + static_cast<std::ptrdiff_t>(column) * from.stride) +
           static_cast<std::ptrdiff_t>(at) * channels;
}

bool CGaussianRows::Run(const SPAN& span)
{
    // Without a leading state the run starts from three copies of its first position.
    if (!FilterRows(span.first, std::max(span.end, span.first + 1)))
        return false;
    const std::int32_t len = span.end - span.first;
    const std::int32_t width = area.Width();
    // At most kPieceColumns a piece, and pieces enough to share evenly among the strip threads.
    const std::int32_t threads = std::max(1, GetProcessorCount());
    const std::int32_t rounds = (width + kPieceColumns * threads - 1) / (kPieceColumns * threads);
    const std::int32_t pieces = std::min(width, rounds * threads);
    const std::int32_t pieceColumns = (width + pieces - 1) / pieces;
    const RUN_CONSTANTS k{c.B, c.b1, c.b2, c.b3};
    std::atomic<bool> ok{true};
    const StepIsa isa = PickStep();
    RunSideBySide(pieces, [&](std::int32_t piece) {
        const std::int32_t k0 = piece * pieceColumns, k1 = std::min(width, k0 + pieceColumns);
        if (k0 >= k1)
            return;
        const std::int32_t n = (k1 - k0) * channels;
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(k0) * channels;
        // Row r of the run buffer is position first - 3 + r; a block more gathers the inputs.
        const OFGBRunBuffer buffer(static_cast<std::size_t>(len + 6 + kGatherBlock) * static_cast<std::size_t>(n) *
                                   sizeof(double));
        if (buffer.Data() == nullptr) {
            ok.store(false);
            return;
        }
        const auto row = [&](std::int32_t r) { return buffer.Data() + static_cast<std::ptrdiff_t>(r) * n; };
        double* x = row(len + 6);
        const auto gather = [&](std::int32_t position) {
            const std::ptrdiff_t stride = (position < lines ? *filtered : lastFiltered).stride / 2;
            Gather(channels, Filtered(position, k0), stride, k1 - k0, x);
        };
        if (span.leading != nullptr) {
            for (int r = 0; r < 3; ++r)
                std::memcpy(row(r), span.leading + static_cast<std::ptrdiff_t>(r) * samples + at, sizeof(double) * n);
        } else {
            gather(span.first);
            for (int r = 0; r < 3; ++r)
                std::memcpy(row(r), x, sizeof(double) * n);
        }
        for (std::int32_t r = 3; r < len + 3; r += kGatherBlock) {
            const std::int32_t position = span.first + r - 3, count = std::min(kGatherBlock, len + 3 - r);
            if (position + count <= lines) {
                GatherBlock(channels, Filtered(position, k0), filtered->stride / 2, k1 - k0, count, x, n);
            } else {
                for (std::int32_t j = 0; j < count; ++j) {
                    const std::ptrdiff_t stride = (position + j < lines ? *filtered : lastFiltered).stride / 2;
                    Gather(channels, Filtered(position + j, k0), stride, k1 - k0,
                           x + static_cast<std::ptrdiff_t>(j) * n);
                }
            }
            for (std::int32_t j = 0; j < count; ++j)
                Step(isa, k, x + static_cast<std::ptrdiff_t>(j) * n, row(r + j - 1), row(r + j - 2), row(r + j - 3),
                     row(r + j), n);
        }
        if (span.leadingOut != nullptr)
            for (int r = 0; r < 3; ++r)
                std::memcpy(span.leadingOut + static_cast<std::ptrdiff_t>(r) * samples + at, row(len + r),
                            sizeof(double) * n);
        if (span.trailingOut == nullptr && span.rows == nullptr)
            return;
        // Backwards in place: row r becomes y(first - 3 + r).
        std::int32_t from = len + 2; // the last row the backward run writes
        if (span.trailing != nullptr) {
            for (int r = 0; r < 3; ++r)
                std::memcpy(row(len + 3 + r), span.trailing + static_cast<std::ptrdiff_t>(r) * samples + at,
                            sizeof(double) * n);
        } else {
            from = len - 1; // positions e - 3 .. e - 1 keep their forward values
        }
        for (std::int32_t r = from; r >= 3; --r) {
            std::uint16_t* out = nullptr;
            if (span.rows != nullptr && span.first + r - 3 - o0 < area.Height())
                out = reinterpret_cast<std::uint16_t*>(span.rows->GetData() +
                                                       static_cast<std::ptrdiff_t>(r - 3) * span.rows->stride) +
                      at;
            Step(isa, k, row(r), row(r + 1), row(r + 2), row(r + 3), row(r), n, out);
        }
        if (span.trailingOut != nullptr)
            for (int r = 0; r < 3; ++r)
                std::memcpy(span.trailingOut + static_cast<std::ptrdiff_t>(r) * samples + at, row(3 + r),
                            sizeof(double) * n);
    });
    return ok.load();
}

} // namespace ImageProcess
