#include "face/skin_retouch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "face/skin_lab.h"
#include "face/skin_outside.h"
#include "face/skin_retouch_rows.h"
#include "face/skin_tone_curves.h"
#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/gaussian_rows.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/precalc_data.h"

namespace ImageProcess {

namespace {

constexpr std::int32_t kStageCount = 8;

const std::uint16_t* Row16(const CImageDataInfo& image, std::int32_t y)
{
    return reinterpret_cast<const std::uint16_t*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
}

// ---- Edge masks -------------------------------------------------------------------------------

struct EDGE_JOB {
    const CImageDataInfo* blurs;  // B1 .. B4, from area row blurTop on
    CImageDataInfo* masks;        // E1 .. E3, from area row maskTop on
    std::int32_t channels;        // of the blurs; the first three count
    std::int32_t blurTop = 0, maskTop = 0;
};

// The edge masks of area rows [top, bottom), columns [left, right).
void EdgeRows(const EDGE_JOB& params, std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom)
{
    const std::ptrdiff_t first = static_cast<std::ptrdiff_t>(left) * params.channels;
    SKIN_EDGE_ROW row{{}, {}, {3277, 3277, 6554}, right - left, params.channels};
    for (std::int32_t y = top; y < bottom; ++y) {
        for (int k = 0; k < 4; ++k)
            row.blurs[k] = Row16(params.blurs[k], y - params.blurTop) + first;
        for (int k = 0; k < 3; ++k)
            row.masks[k] = const_cast<std::uint16_t*>(Row16(params.masks[k], y - params.maskTop)) + left;
        SkinEdgeRows(row);
    }
}

bool EdgeMaskWorker(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                    TileProgressCallback)
{
    EdgeRows(*static_cast<EDGE_JOB*>(userData), job->strip.left, job->strip.right, job->strip.top, job->strip.bottom);
    return true;
}

// ---- Composite --------------------------------------------------------------------------------

struct COMPOSITE_JOB {
    const SKIN_RETOUCH_PARAMS* params;
    bool stagesRan;
    IntRect area; // where the blurs and masks lie, in image coordinates
    const CImageDataInfo* blurs; // from area row blurTop on
    std::int32_t blurTop;
    const CImageDataInfo* masks; // from area row maskTop on
    std::int32_t maskTop;
    const CSelectedRegion* smoothingRegion;
    const CSelectedRegion* toneRegion;
    const std::uint16_t* weightCurve;
    const std::uint16_t* toneCurveA;
    const std::uint16_t* toneCurveB;
    std::int32_t blurChannels;
};

// The columns [left, right) of a row where the region may hold values above 0.
void RegionSpan(const CSelectedRegion* region, std::int32_t y, std::int32_t& left, std::int32_t& right)
{
    if (region == nullptr)
        return;
    const std::int64_t my = std::int64_t{y} - region->y;
    if (my < 0 || my >= region->mask.height) {
        right = left;
        return;
    }
    left = static_cast<std::int32_t>(std::max<std::int64_t>(left, region->x));
    right = static_cast<std::int32_t>(std::min<std::int64_t>(right, std::int64_t{region->x} + region->mask.width));
}

// The region's values of `n` pixels of row y from column x on (0 outside its mask, 65535 for
// a missing region): the mask's own row where it holds them all, else a copy in `out`.
const std::uint16_t* RegionRow(const CSelectedRegion* region, std::int32_t x, std::int32_t y, std::int32_t n,
                               std::uint16_t* out)
{
    if (region == nullptr) {
        std::fill(out, out + n, std::uint16_t{65535});
        return out;
    }
    const std::int64_t my = std::int64_t{y} - region->y;
    const std::int64_t from = std::max<std::int64_t>(x, region->x);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{x} + n, std::int64_t{region->x} + region->mask.width);
    if (my < 0 || my >= region->mask.height || from >= to) {
        std::fill(out, out + n, std::uint16_t{0});
        return out;
    }
    const auto* mask = reinterpret_cast<const std::uint16_t*>(region->mask.GetData() +
                                                              static_cast<std::ptrdiff_t>(my) * region->mask.stride);
    if (from == x && to == std::int64_t{x} + n)
        return mask + (from - region->x);
    std::fill(out, out + (from - x), std::uint16_t{0});
    std::copy(mask + (from - region->x), mask + (to - region->x), out + (from - x));
    std::fill(out + (to - x), out + n, std::uint16_t{0});
    return out;
}

// Per-pixel and per-sample work space of one strip.
struct ROW_SCRATCH {
    std::vector<std::uint16_t> amount, tone, base;
    ROW_SCRATCH(std::size_t pixels, std::size_t samples) : amount(pixels), tone(pixels), base(samples) {}
};

// The composite of the strip's pixels: destination rows in `pixels`, source rows in `pixelsB`.
void CompositeRows(const COMPOSITE_JOB& job, const IntRect& strip, std::int32_t channels, std::int32_t stride,
                   unsigned char* pixels, std::int32_t channelsB, std::int32_t strideB, const unsigned char* pixelsB)
{
    const SKIN_RETOUCH_PARAMS& k = *job.params;
    const bool toneChanges = k.contrast != 0 || k.shadow != 0 || k.highlight != 0;
    const SKIN_SMOOTH_CONSTANTS constants{static_cast<std::uint32_t>(k.smoothing),
                                          std::min(k.coarseGain, 100),
                                          std::max(k.coarseGain - 100, 0),
                                          std::min(k.mediumGain, 100),
                                          std::max(k.mediumGain - 100, 0),
                                          k.fineGain};
    const SKIN_TONE_CONSTANTS tone{k.contrast,
                                   k.contrastFactor,
                                   k.shadow,
                                   k.shadowFactor,
                                   k.highlight,
                                   k.highlightFactor,
                                   k.shadow > 0 ? job.toneCurveA : job.toneCurveB,
                                   k.highlight > 0 ? job.toneCurveA : job.toneCurveB,
                                   job.weightCurve,
                                   k.lower,
                                   k.upper};
    const auto width = static_cast<std::size_t>(strip.Width());
    ROW_SCRATCH scratch(width, width * static_cast<std::size_t>(channels));
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        auto* d = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* s = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(y) * strideB);
        // Outside both regions every pixel is a copy of the source.
        std::int32_t left = strip.left, right = strip.right;
        std::int32_t smoothLeft = left, smoothRight = right, toneLeft = left, toneRight = right;
        RegionSpan(job.smoothingRegion, y, smoothLeft, smoothRight);
        RegionSpan(job.toneRegion, y, toneLeft, toneRight);
        if (smoothLeft >= smoothRight)
            smoothLeft = smoothRight = right;
        if (toneLeft >= toneRight)
            toneLeft = toneRight = right;
        const std::int32_t workLeft = std::min(smoothLeft, toneLeft);
        const std::int32_t workRight = std::max(smoothLeft < smoothRight ? smoothRight : left,
                                                toneLeft < toneRight ? toneRight : left);
        const bool smooths = job.stagesRan && workLeft < workRight;
        // The smoothing writes every sample of the span, so the copy can leave it out.
        const std::int32_t copyLeft = smooths ? workLeft : right;
        std::copy(s + static_cast<std::ptrdiff_t>(left) * channelsB, s + static_cast<std::ptrdiff_t>(copyLeft) * channelsB,
                  d + static_cast<std::ptrdiff_t>(left) * channels);
        const std::int32_t copyRight = smooths ? workRight : right;
        std::copy(s + static_cast<std::ptrdiff_t>(copyRight) * channelsB, s + static_cast<std::ptrdiff_t>(right) * channelsB,
                  d + static_cast<std::ptrdiff_t>(copyRight) * channels);
        if (workLeft >= workRight)
            continue;
        std::uint16_t* out = d + static_cast<std::ptrdiff_t>(workLeft) * channels;
        const std::uint16_t* src = s + static_cast<std::ptrdiff_t>(workLeft) * channelsB;

        if (smooths) {
            const std::int32_t n = workRight - workLeft;
            const std::int32_t ay = y - job.area.top, by = ay - job.blurTop;
            const std::int32_t firstPixel = workLeft - job.area.left;
            const std::int32_t first = firstPixel * job.blurChannels;
            const std::uint16_t* b4 = Row16(job.blurs[3], by) + first;
            const std::uint16_t* amount = RegionRow(job.smoothingRegion, workLeft, y, n, scratch.amount.data());
            const SKIN_SMOOTH_ROW row{src,
                                      Row16(job.blurs[0], by) + first,
                                      Row16(job.blurs[1], by) + first,
                                      Row16(job.blurs[2], by) + first,
                                      b4,
                                      Row16(job.masks[0], ay - job.maskTop) + firstPixel,
                                      Row16(job.masks[1], ay - job.maskTop) + firstPixel,
                                      Row16(job.masks[2], ay - job.maskTop) + firstPixel,
                                      amount,
                                      out,
                                      scratch.base.data(),
                                      n,
                                      channels};
            SkinSmoothRow(constants, row);
        }
        if (!toneChanges || toneLeft >= toneRight)
            continue;
        // The tone weighs shadows and highlights by the base's green (the source's without blurs).
        const std::int32_t skip = (toneLeft - workLeft) * channels;
        const std::uint16_t* base = job.stagesRan ? scratch.base.data() + skip : src + skip;
        const std::int32_t n = toneRight - toneLeft;
        const std::uint16_t* toneValues = RegionRow(job.toneRegion, toneLeft, y, n, scratch.tone.data());
        SkinToneRow(tone, SKIN_TONE_ROW{out + skip, toneValues, base, n, channels});
    }
}

bool CompositeWorker(std::int32_t, TILE_JOB2* tile, std::int32_t, std::int32_t, std::int32_t channels,
                     std::int32_t, std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t,
                     std::int32_t channelsB, std::int32_t, std::int32_t strideB, unsigned char* pixelsB,
                     std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                     TileProgressCallback)
{
    CompositeRows(*static_cast<const COMPOSITE_JOB*>(userData), tile->strip, channels, stride, pixels, channelsB,
                  strideB, pixelsB);
    return true;
}

bool StagesRun(std::int32_t smoothing, std::int32_t shadow, std::int32_t highlight)
{
    return smoothing > 0 || shadow != 0 || highlight != 0;
}

} // namespace

void CalcSkinToneLuma(const double box[6], const LAB_CONVERSION_INFO& lab, double anchors[2])
{
    const PrecalcData* tables = GetPrecalcData();
    const double A = (box[2] + box[3]) / 2.0, B = (box[4] + box[5]) / 2.0;
    const double a = (A + B) * 0.7071067811865476, b = (B - A) * 0.7071067811865476;
    for (int i = 0; i < 2; ++i) {
        std::uint16_t rgb[3] = {};
        if (tables != nullptr)
            LabToEncodedRGB(static_cast<float>(box[i]), static_cast<float>(a), static_cast<float>(b), lab,
                            tables->Curve16(PCD_CURVE_ENCODE), rgb);
        anchors[i] = (Luma16(rgb[0], rgb[1], rgb[2]) & 0xFFFF) / 65535.0;
    }
}

void SkinToneBounds(const double anchors[2], std::int32_t& lower, std::int32_t& upper)
{
    const double lo = anchors[0], hi = anchors[1];
    const double m = (lo + hi) / 2.0;
    const double x = (lo + m) / 2.0;
    const double low = x < -0.5 ? -0.5 : std::min(m - 0.15, x);
    const double y = (hi + m) / 2.0;
    const double high = m + 0.15 > y ? m + 0.15 : std::min(1.5, y);
    lower = static_cast<std::int32_t>(std::nearbyint(low * 65535.0));
    upper = static_cast<std::int32_t>(std::nearbyint(high * 65535.0));
}

namespace {

// Whole blurs and masks take 32 bytes a pixel of the work area side by side, at full
// resolution the largest part of a save's peak; made a band at a time they take a few, for
// about three times the processor time. So work at full resolution (which keeps no scratch
// images between its stages) blurs in bands from a million pixels on, the previews only
// work areas too large to hold whole.
constexpr std::int64_t kBandedPixelsAtFullResolution = std::int64_t{1} << 20;
constexpr std::int64_t kBandedPixels = std::int64_t{16} << 20;
constexpr std::int32_t kBandRows = 512;
std::atomic<std::int32_t> g_bandRows{-1};

std::int32_t BandRowsFor(const IntRect& area)
{
    const std::int32_t forced = g_bandRows.load();
    if (forced >= 0)
        return forced;
    const std::int64_t pixels = std::int64_t{area.Width()} * area.Height();
    const bool fullResolution = KeptImagesBound() == 0;
    return pixels >= (fullResolution ? kBandedPixelsAtFullResolution : kBandedPixels) ? kBandRows : 0;
}

// Rows of a band given out to the strip threads at a time.
constexpr std::int32_t kRowsATask = 8;

// Runs rows(top, bottom) over [top, bottom) in pieces side by side.
void RowsSideBySide(std::int32_t top, std::int32_t bottom, const std::function<void(std::int32_t, std::int32_t)>& rows)
{
    const std::int32_t tasks = (bottom - top + kRowsATask - 1) / kRowsATask;
    RunSideBySide(tasks, [&](std::int32_t task) {
        const std::int32_t first = top + task * kRowsATask;
        rows(first, std::min(bottom, first + kRowsATask));
    });
}

// Whether a region may hold values above 0 in rows [top, bottom); a missing one does.
bool RegionMeetsRows(const CSelectedRegion* region, std::int32_t top, std::int32_t bottom)
{
    return region == nullptr ||
           (std::int64_t{region->y} < bottom && std::int64_t{region->y} + region->mask.height > top);
}

// The masks and the composite with the blurs made a band at a time (CGaussianRows), exactly
// as from whole blurs: first every band of B1 .. B4 from the last up gives the edge masks its
// rows, then every band of B1 .. B4 and of the blurred masks again gives the composite its
// rows. A band made again reads only its own rows of the source, and before the composite
// writes them, so the destination may be the source.
bool BandedComposite(CImageDataInfo& destination, const CImageDataInfo& source, COMPOSITE_JOB& job,
                     const IntRect& composite, std::int32_t bandRows, const std::function<bool()>& copyOutside,
                     SkinProgressCallback progress)
{
    const SKIN_RETOUCH_PARAMS& params = *job.params;
    const IntRect& area = job.area;
    // B1 .. B4 over a band, and the rows filtered along their length that their bands share.
    CKeptImages scratch(5);
    CImageDataInfo* bands = scratch.data();
    CGaussianRows blurs[4];
    for (int i = 0; i < 4; ++i)
        if (!blurs[i].Start(source, area, params.radii[i], bandRows, &scratch[4]))
            return false;
    for (int i = 0; i < 4; ++i)
        if (!scratch.New(i, area.Width(), bandRows, destination.channels, 2))
            return false;
    // E1 .. E3, each 0 or 65535, as bits 0 .. 2 of a byte a pixel over the area; a band of
    // them, and later of their blurs, at 16 bits; the blurs' filtered and source rows.
    CKeptImages maskScratch(6);
    CImageDataInfo& edges = maskScratch[0];
    CImageDataInfo* maskBands = maskScratch.data() + 1;
    if (!maskScratch.New(0, area.Width(), area.Height(), 1, 1))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!maskScratch.New(1 + i, area.Width(), bandRows, 1, 2))
            return false;
    const std::int32_t count = blurs[0].Bands();
    const auto makeBand = [&](std::int32_t band) {
        for (int i = 0; i < 4; ++i)
            if (!blurs[i].Band(band, bands[i]))
                return false;
        return true;
    };
    EDGE_JOB edgeJob{bands, maskBands, destination.channels};
    for (std::int32_t band = count - 1; band >= 0; --band) {
        if (!makeBand(band))
            return false;
        edgeJob.blurTop = edgeJob.maskTop = band * bandRows;
        RowsSideBySide(edgeJob.blurTop, std::min(area.Height(), edgeJob.blurTop + bandRows),
                       [&](std::int32_t top, std::int32_t bottom) {
                           EdgeRows(edgeJob, 0, area.Width(), top, bottom);
                           for (std::int32_t y = top; y < bottom; ++y) {
                               const std::uint16_t* m[3];
                               for (int k = 0; k < 3; ++k)
                                   m[k] = Row16(maskBands[k], y - edgeJob.maskTop);
                               std::uint8_t* bits = edges.GetData() + static_cast<std::ptrdiff_t>(y) * edges.stride;
                               for (std::int32_t x = 0; x < area.Width(); ++x)
                                   bits[x] = static_cast<std::uint8_t>((m[0][x] & 1) | (m[1][x] & 1) << 1 |
                                                                       (m[2][x] & 1) << 2);
                           }
                       });
    }
    if (progress != nullptr)
        progress(4, kStageCount);
    CGaussianRows maskBlurs[3];
    const IntRect whole{0, 0, area.Width(), area.Height()};
    for (int i = 0; i < 3; ++i) {
        const auto edgeRows = [&edges, i](std::int32_t first, std::int32_t rows, CImageDataInfo& out) {
            for (std::int32_t y = 0; y < rows; ++y) {
                const std::uint8_t* bits = edges.GetData() + static_cast<std::ptrdiff_t>(first + y) * edges.stride;
                auto* mask =
                    reinterpret_cast<std::uint16_t*>(out.GetData() + static_cast<std::ptrdiff_t>(y) * out.stride);
                for (std::int32_t x = 0; x < edges.width; ++x)
                    mask[x] = static_cast<std::uint16_t>(-((bits[x] >> i) & 1));
            }
            return true;
        };
        if (!maskBlurs[i].Start(edgeRows, area.Width(), area.Height(), 1, whole, params.radii[i], bandRows,
                                &maskScratch[4], &maskScratch[5]))
            return false;
        if (progress != nullptr)
            progress(5 + i, kStageCount);
    }

    job.blurs = bands;
    job.masks = maskBands;
    CFunctionTimeCost timing("ImageProcess::SkinRetouch_Composite");
    if (!copyOutside())
        return false;
    for (std::int32_t band = count - 1; band >= 0; --band) {
        const std::int32_t top = std::max(composite.top, area.top + band * bandRows);
        const std::int32_t bottom = std::min(composite.bottom, area.top + (band + 1) * bandRows);
        if (top >= bottom)
            continue;
        // Rows that no region reaches are copies and read no blur.
        job.stagesRan =
            RegionMeetsRows(job.smoothingRegion, top, bottom) || RegionMeetsRows(job.toneRegion, top, bottom);
        if (job.stagesRan) {
            if (!makeBand(band))
                return false;
            for (int i = 0; i < 3; ++i)
                if (!maskBlurs[i].Band(band, maskBands[i]))
                    return false;
        }
        job.blurTop = job.maskTop = band * bandRows;
        RowsSideBySide(top, bottom, [&](std::int32_t first, std::int32_t end) {
            CompositeRows(job, IntRect{composite.left, first, composite.right, end}, destination.channels,
                          destination.stride, destination.GetData(), source.channels, source.stride, source.GetData());
        });
    }
    return true;
}

} // namespace

std::int32_t SetSkinRetouchBandRowsForTesting(std::int32_t rows)
{
    return g_bandRows.exchange(rows);
}

bool SkinRetouch_Composite(CImageDataInfo& destination, const CImageDataInfo& source, const SKIN_RETOUCH_PARAMS& params,
                           const IntRect& rect, const CSelectedRegion* smoothingRegion,
                           const CSelectedRegion* toneRegion, SkinProgressCallback progress)
{
    const PrecalcData* tables = GetPrecalcData();
    if (tables == nullptr)
        return false;
    COMPOSITE_JOB job{};
    job.params = &params;
    job.stagesRan = StagesRun(params.smoothing, params.shadow, params.highlight);
    job.smoothingRegion = smoothingRegion;
    job.toneRegion = toneRegion;
    job.weightCurve = tables->Curve16(PCD_CURVE_WHITENESS);
    job.blurChannels = destination.channels;
    // The tone curves with a last sample repeated, as the tone rows read them.
    std::shared_ptr<const SKIN_TONE_CURVES> toneCurves;
    if (params.shadow != 0 || params.highlight != 0) {
        toneCurves = GetSkinToneCurves(*tables);
        job.toneCurveA = toneCurves->raising.data();
        job.toneCurveB = toneCurves->lowering.data();
    }
    // One region for both stages: outside its box every pixel is a copy, made first by the
    // strip threads, so that the composite's strips share the box's rows evenly.
    const bool oneRegion = smoothingRegion != nullptr && toneRegion == smoothingRegion;
    IntRect composite{0, 0, destination.width, destination.height};
    if (oneRegion)
        IntersectIntRect(composite, smoothingRegion->GetRect(), composite);
    const auto copyOutside = [&] { return !oneRegion || CopyOutsideBox(destination, source, composite); };

    if (job.stagesRan) {
        const auto margin = static_cast<std::int32_t>(std::ceil(params.radii[0]));
        IntRect area{rect.left - margin, rect.top - margin, rect.right + margin, rect.bottom + margin};
        if (!IntersectIntRect(area, area, IntRect{0, 0, source.width, source.height}))
            return false;
        job.area = area;
        const std::int32_t bandRows = BandRowsFor(area);
        if (bandRows > 0)
            return BandedComposite(destination, source, job, composite, bandRows, copyOutside, progress);
    }

    // B1 .. B4, E1 .. E3 and the spare of the mask blurs, kept for the next call. Each blur
    // writes every sample of its destination, the edge pass every sample of the masks.
    CKeptImages scratch(8);
    CImageDataInfo* blurs = scratch.data();
    CImageDataInfo* masks = blurs + 4;
    CImageDataInfo& spare = scratch[7];
    if (job.stagesRan) {
        const IntRect& area = job.area;
        for (int i = 0; i < 4; ++i) {
            if (!scratch.New(i, area.Width(), area.Height(), destination.channels, 2) ||
                !FastGaussianBlurImage(source, blurs[i], area.left, area.top, params.radii[i], nullptr))
                return false;
            if (progress != nullptr)
                progress(i + 1, kStageCount);
        }
        // Each mask blurs into the spare, which then trades places with it.
        for (int i = 4; i < 8; ++i)
            if (!scratch.New(i, area.Width(), area.Height(), 1, 2))
                return false;
        EDGE_JOB edgeJob{blurs, masks, destination.channels};
        {
            const CSharedTileRows pieces(CSharedTileRows::kPieceRows);
            if (!RunTiled(EdgeMaskWorker, true, masks[0], &edgeJob, nullptr, nullptr))
                return false;
        }
        for (int i = 0; i < 3; ++i) {
            if (!FastGaussianBlurImage(masks[i], spare, 0, 0, params.radii[i], nullptr))
                return false;
            masks[i].Swap(spare);
            if (progress != nullptr)
                progress(5 + i, kStageCount);
        }
    }
    job.blurs = blurs;
    job.masks = masks;
    CFunctionTimeCost timing("ImageProcess::SkinRetouch_Composite");
    if (!copyOutside())
        return false;
    if (composite.IsEmpty())
        return true;
    // The composite's rows differ in cost with the regions over them.
    const CSharedTileRows pieces(CSharedTileRows::kPieceRows);
    return RunTiled2(CompositeWorker, true, destination, source, 0, 0, &job, oneRegion ? smoothingRegion : nullptr, 0,
                     0, nullptr);
}

bool SkinRetouch(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t smoothing,
                 std::int32_t fineDetail, std::int32_t mediumDetail, std::int32_t coarseDetail, float faceSize,
                 std::int32_t contrast, std::int32_t shadow, std::int32_t highlight, const double anchors[2],
                 const CSelectedRegion* smoothingRegion, const CSelectedRegion* toneRegion,
                 SkinProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::SkinRetouch");
    if (!destination.IsValid() || !source.IsValid() || destination.bytesPerChannel != 2 ||
        source.bytesPerChannel != 2 || destination.channels < 3 || source.channels < 3 ||
        destination.channels != source.channels)
        return false;
    if (toneRegion != nullptr && !toneRegion->IsValid())
        return false;
    if (!(faceSize > 0.0f) || destination.width > source.width || destination.height > source.height)
        return false;
    smoothing = std::min(smoothing, 100);
    contrast = std::clamp(contrast, -100, 100);
    shadow = std::clamp(shadow, -100, 100);
    highlight = std::clamp(highlight, -100, 100);
    if (smoothing <= 0 && contrast == 0 && shadow == 0 && highlight == 0)
        return &destination == &source || source.CopyRect(destination, 0, 0, 0, 0, source.width, source.height);

    SKIN_RETOUCH_PARAMS params;
    params.smoothing = smoothing > 0 ? (smoothing * 65535 + 50) / 100 : 0;
    params.fineGain = std::clamp(100 - fineDetail, 0, 200);
    params.mediumGain = std::clamp(100 - mediumDetail, 0, 200);
    params.coarseGain = std::clamp(100 - coarseDetail, 0, 200);
    params.contrast = contrast;
    params.contrastFactor = contrast < 0 ? 200 - std::abs(contrast) : 100 - contrast;
    params.shadow = shadow;
    params.shadowFactor = shadow < 0 ? 100 - std::abs(shadow) : 200 - shadow;
    params.highlight = highlight;
    params.highlightFactor = highlight <= 0 ? 200 - std::abs(highlight) : 100 - highlight;
    params.radii[0] = faceSize;
    params.radii[1] = 0.5f * faceSize;
    params.radii[2] = 0.2f * faceSize;
    params.radii[3] = 0.03f * faceSize;

    SkinToneBounds(anchors, params.lower, params.upper);

    const IntRect rect{0, 0, destination.width, destination.height};
    return SkinRetouch_Composite(destination, source, params, rect, smoothingRegion, toneRegion, progress);
}

} // namespace ImageProcess
