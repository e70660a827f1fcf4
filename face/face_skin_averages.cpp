// The skin averages of a face: over the box of its skin region, the masked median of the skin's
// luma, the skin blurred coarsely and finely inside the region, and the three detail masks
// compared against them. Large faces work on a reduced copy read straight from the photo.
#include <smmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "face/face_rounding.h"
#include "face/face_statistics.h"
#include "face/skin_detail_masks.h"
#include "face/skin_lab.h"
#include "foundation/diagnostics.h"
#include "foundation/pixel_sampling.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/region_feather.h"
#include "imageprocess/resize.h"

namespace {

// The detail masks over F: the tile runner's image is mask A; B and C are written row by row
// alongside it. The sharp pixels are read from the photo at F's corner. When the blurs and
// the median were made on a reduced copy, each strip enlarges their rows to F's width as it
// goes: each into its F-sized output where the caller keeps one, else (the blurs) into a row
// of the strip's own, only between the first and last pixel inside the region.
struct DetailMasksJob {
    const unsigned char* sharp = nullptr; // the photo's pixel at F's corner
    std::int32_t sharpStride = 0;
    std::int32_t channels = 0;
    std::int32_t bytesPerChannel = 0;
    const CImageDataInfo* inside = nullptr; // the region's mask, F-sized
    CImageDataInfo* maskB = nullptr;
    CImageDataInfo* maskC = nullptr;
    CImageDataInfo* coarse = nullptr; // F-sized; null when the coarse blur is not kept
    CImageDataInfo* fine = nullptr;   // F-sized; null when reduced and the reduced one is kept
    CImageDataInfo* median = nullptr; // F-sized; only written when reduced, null when not kept
    // The reduced median and blurs enlarged to F (null when they are F-sized already).
    const ImageProcess::ResampleRowPlan* reducedMedian = nullptr;
    const ImageProcess::ResampleRowPlan* reducedCoarse = nullptr;
    const ImageProcess::ResampleRowPlan* reducedFine = nullptr;
    // The rows, taken in runs by the strips: how much of a row lies inside the region varies.
    CSharedRuns* rows = nullptr;
};

template <typename T>
const T* Row(const unsigned char* first, std::int32_t stride, std::int32_t y)
{
    return reinterpret_cast<const T*>(first + static_cast<std::ptrdiff_t>(y) * stride);
}

template <typename T>
const T* Row(const CImageDataInfo& image, std::int32_t y)
{
    return Row<T>(image.GetData(), image.stride, y);
}

template <typename T>
T* RowOf(CImageDataInfo& image, std::int32_t y)
{
    return reinterpret_cast<T*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
}

// The columns [first, last] between the row's first and last non-zero mask value; first > last
// when the row has none. The zeros at either end are passed over eight at a time.
void InsideSpan(const std::uint16_t* inside, std::int32_t from, std::int32_t to, std::int32_t& first,
                std::int32_t& last)
{
    const auto zero8 = [&](std::int32_t x) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + x));
        return _mm_testz_si128(v, v) != 0;
    };
    first = from;
    while (first + 8 <= to && zero8(first))
        first += 8;
    while (first < to && inside[first] == 0)
        ++first;
    last = to - 1;
    while (last - 7 >= first && zero8(last - 7))
        last -= 8;
    while (last >= first && inside[last] == 0)
        --last;
}

// The samples of a mask row (`stride` bytes) outside the columns [first, last]: the whole
// row when first > last.
void ClearOutside(std::uint16_t* row, std::int32_t stride, std::int32_t first, std::int32_t last)
{
    const std::int32_t samples = stride / 2;
    if (first > last) {
        std::memset(row, 0, static_cast<std::size_t>(stride));
        return;
    }
    std::fill(row, row + first, std::uint16_t{0});
    std::fill(row + last + 1, row + samples, std::uint16_t{0});
}

template <typename T>
void DetailMaskRows(const TILE_JOB& strip, const DetailMasksJob& job)
{
    using ImageProcess::ResampleRowCursor;
    const bool reduced = job.reducedFine != nullptr;
    std::optional<ResampleRowCursor> median, coarse, fine;
    std::vector<T> coarseRow, fineRow;
    std::vector<std::int32_t> darker(static_cast<std::size_t>(strip.strip.right));
    if (reduced) {
        if (job.median != nullptr)
            median.emplace(*job.reducedMedian);
        coarse.emplace(*job.reducedCoarse);
        fine.emplace(*job.reducedFine);
        if (job.coarse == nullptr)
            coarseRow.resize(static_cast<std::size_t>(strip.strip.right) * job.channels);
        if (job.fine == nullptr)
            fineRow.resize(static_cast<std::size_t>(strip.strip.right) * job.channels);
    }
    const std::int32_t left = strip.strip.left, right = strip.strip.right;
    for (std::int32_t top = 0, bottom = 0; job.rows->Take(top, bottom);) {
        for (std::int32_t y = top; y < bottom; ++y) {
            const std::uint16_t* inside = Row<std::uint16_t>(*job.inside, y);
            auto* rowA = reinterpret_cast<std::uint16_t*>(strip.pixels + static_cast<std::ptrdiff_t>(y) * strip.stride);
            std::uint16_t* rowB = RowOf<std::uint16_t>(*job.maskB, y);
            std::uint16_t* rowC = RowOf<std::uint16_t>(*job.maskC, y);
            std::int32_t first, last;
            InsideSpan(inside, left, right, first, last);
            // The masks come uncleared: each row, padding included, is cleared by the strip that
            // takes it where the pixels below leave it.
            ClearOutside(rowA, strip.stride, first, last);
            ClearOutside(rowB, job.maskB->stride, first, last);
            ClearOutside(rowC, job.maskC->stride, first, last);
            const T* coarsePixels = nullptr;
            const T* finePixels = nullptr;
            if (reduced) {
                // A blur's row into the image kept for the caller, else its part inside the
                // region into the strip's row.
                const auto blurRow = [&](ResampleRowCursor& cursor, CImageDataInfo* kept, std::vector<T>& own) {
                    if (kept != nullptr)
                        cursor.Row(y, left, right, RowOf<T>(*kept, y) + left * job.channels);
                    else if (first <= last)
                        cursor.Row(y, first, last + 1, own.data() + first * job.channels);
                    return kept != nullptr ? Row<T>(*kept, y) : own.data();
                };
                if (job.median != nullptr)
                    median->Row(y, left, right, RowOf<T>(*job.median, y) + left);
                finePixels = blurRow(*fine, job.fine, fineRow);
                coarsePixels = blurRow(*coarse, job.coarse, coarseRow);
            } else {
                coarsePixels = Row<T>(*job.coarse, y);
                finePixels = Row<T>(*job.fine, y);
            }
            if (first <= last)
                (job.channels == 3 ? skindetail::DetailMaskPixels<T, 3> : skindetail::DetailMaskPixels<T, 4>)(
                    Row<T>(job.sharp, job.sharpStride, y), coarsePixels, finePixels, inside, first, last + 1, rowA,
                    rowB, rowC, darker.data());
        }
    }
}

bool DetailMasksStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                      TileProgressCallback)
{
    const auto& job = *static_cast<const DetailMasksJob*>(userData);
    if (job.bytesPerChannel == 2)
        DetailMaskRows<std::uint16_t>(*strip, job);
    else
        DetailMaskRows<std::uint8_t>(*strip, job);
    return true;
}

// One-channel luma of a colour image (three or four channels) at its depth.
template <typename T>
void LumaRows(const TILE_JOB2& job)
{
    for (std::int32_t y = job.strip.top; y < job.strip.bottom; ++y) {
        const T* in = Row<T>(job.pixelsB, job.strideB, y);
        T* out = reinterpret_cast<T*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        for (std::int32_t x = job.strip.left; x < job.strip.right; ++x) {
            const T* p = in + x * job.channelsB;
            out[x] = static_cast<T>(ImageProcess::Luma16(p[2], p[1], p[0]));
        }
    }
}

bool LumaStrip(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               unsigned char*, std::int32_t, std::int32_t, std::int32_t channelsB, std::int32_t bytesPerPixelB,
               std::int32_t, unsigned char*, std::int32_t, std::int32_t, void*, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    if (bytesPerPixelB / channelsB == 2)
        LumaRows<std::uint16_t>(*job);
    else
        LumaRows<std::uint8_t>(*job);
    return true;
}

bool LumaImage(const CImageDataInfo& source, CImageDataInfo& luma)
{
    return luma.New(source.width, source.height, 1, source.bytesPerChannel) &&
           RunTiled2(LumaStrip, true, luma, source, 0, 0, nullptr, nullptr, 0, 0, nullptr);
}

// The crop with its blur laid over it through the region's mask (in the crop's coordinates),
// row by row: as CopyMasked of the blur into a copy of the crop, padding included.
struct OverlayJob {
    const CImageDataInfo* crop = nullptr;
    const CImageDataInfo* blurred = nullptr;
    const CSelectedRegion* region = nullptr;
};

template <typename T>
void OverlayRows(const TILE_JOB& strip, const OverlayJob& job)
{
    const CImageDataInfo& crop = *job.crop;
    const CSelectedRegion& region = *job.region;
    const std::int32_t channels = crop.channels;
    const std::int32_t from = std::max(0, region.x), to = std::min(crop.width, region.x + region.mask.width);
    for (std::int32_t y = strip.strip.top; y < strip.strip.bottom; ++y) {
        unsigned char* out = strip.pixels + static_cast<std::ptrdiff_t>(y) * strip.stride;
        std::memcpy(out, crop.GetData() + static_cast<std::ptrdiff_t>(y) * crop.stride, static_cast<std::size_t>(crop.stride));
        const std::int32_t maskRow = y - region.y;
        if (maskRow < 0 || maskRow >= region.mask.height)
            continue;
        const std::uint16_t* mask = Row<std::uint16_t>(region.mask, maskRow);
        const T* blurred = Row<T>(*job.blurred, y);
        T* pixels = reinterpret_cast<T*>(out);
        for (std::int32_t x = from; x < to; ++x) {
            const std::uint32_t m = mask[x - region.x];
            if (m == 0)
                continue;
            T* pixel = pixels + static_cast<std::ptrdiff_t>(x) * channels;
            const T* colour = blurred + static_cast<std::ptrdiff_t>(x) * channels;
            if (m >= 65535)
                std::copy(colour, colour + channels, pixel);
            else if constexpr (sizeof(T) == 2)
                ImageProcess::BlendPixel16(pixel, colour, channels, m);
            else
                ImageProcess::BlendPixel8(pixel, colour, channels, m);
        }
    }
}

bool OverlayStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                  TileProgressCallback)
{
    const auto& job = *static_cast<const OverlayJob*>(userData);
    if (job.crop->bytesPerChannel == 2)
        OverlayRows<std::uint16_t>(*strip, job);
    else
        OverlayRows<std::uint8_t>(*strip, job);
    return true;
}

// `crop` (three or four channels) blurred at the radius where the region is set, the crop
// itself elsewhere; the blur is made in `blurred`. Both images are made in their storage when
// it has the crop's size.
bool MaskedBlur(const CImageDataInfo& crop, const CSelectedRegion& region, double radius, CImageDataInfo& blurred,
                CImageDataInfo& out)
{
    if (!blurred.New(crop.width, crop.height, crop.channels, crop.bytesPerChannel) ||
        !out.New(crop.width, crop.height, crop.channels, crop.bytesPerChannel) ||
        !ImageProcess::FastGaussianBlurImage(crop, blurred, 0, 0, radius, nullptr))
        return false;
    OverlayJob job{&crop, &blurred, &region};
    return RunTiled(OverlayStrip, true, out, &job, nullptr, nullptr);
}

// The rectangle `box` of the photo resized to width × height, read in place (no crop copy).
bool ResizedPart(const CImageDataInfo& image, const IntRect& box, CImageDataInfo& out, std::int32_t width,
                 std::int32_t height)
{
    if (!out.New(width, height, image.channels, image.bytesPerChannel))
        return false;
    const auto kernel = image.bytesPerChannel == 2 ? ImageProcess::ResampleBuffer16 : ImageProcess::ResampleBuffer8;
    return kernel(box.Width(), box.Height(), image.channels, image.stride, image.GetPixelPtr(box.left, box.top), width,
                  height, out.GetData(), static_cast<std::size_t>(out.stride) * static_cast<std::size_t>(height),
                  ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr);
}

// `image` at the size and format, in the storage of `former` (an output of the last call, which
// is given up) when it has them: outputs this large cost more to fault in afresh than to fill.
bool NewInFormer(CImageDataInfo& image, CImageDataInfo& former, std::int32_t width, std::int32_t height,
                 std::int32_t channels, std::int32_t bytesPerChannel)
{
    if (former.width == width && former.height == height && former.channels == channels &&
        former.bytesPerChannel == bytesPerChannel)
        image.Swap(former);
    return image.New(width, height, channels, bytesPerChannel);
}

// `mask` at F's corner as a region, feathered at the radius without growing.
bool Feathered(CImageDataInfo& mask, const IntRect& F, double radius, CSelectedRegion& out)
{
    CSelectedRegion region;
    if (!region.SetMask(F.left, F.top, mask) || !ImageProcess::FeatherRegion(region, radius, false))
        return false;
    out = std::move(region);
    return true;
}

} // namespace

bool GenerateSkinAvgs(const CImageDataInfo& image, const CSelectedRegion& faceRegion, CImageDataInfo& median,
                      CImageDataInfo* scratch, CImageDataInfo& fineBlur, CSelectedRegion& maskA,
                      CSelectedRegion& maskB, CSelectedRegion& maskC, double r0, double r1, double r2,
                      std::int32_t* enlargedWidth, std::int32_t* enlargedHeight)
{
    CFunctionTimeCost timer("GenerateSkinAvgs");
    if (!image.IsValid() || image.bytesPerChannel > 2 || image.channels < 3 || !faceRegion.IsValid() ||
        !(r0 > 0) || !(r1 > 0) || !(r2 > 0) || &faceRegion == &maskA || &faceRegion == &maskB || &faceRegion == &maskC ||
        &image == &median || &image == &fineBlur || &image == scratch)
        return false;
    // F: the region's box cut to the image. A region inside the image is read where it lies;
    // only one reaching outside is copied, cut to the image.
    const CSelectedRegion* region = &faceRegion;
    CSelectedRegion clipped;
    IntRect F = faceRegion.GetRect();
    if (F.left < 0 || F.top < 0 || F.right > image.width || F.bottom > image.height) {
        clipped.CopyFrom(faceRegion);
        if (!clipped.IsValid() || !clipped.ClipTo(image.width, image.height))
            return false;
        region = &clipped;
        F = clipped.GetRect();
    }
    const std::int32_t w = F.Width(), h = F.Height();

    DetailMasksJob job;
    job.sharp = image.GetPixelPtr(F.left, F.top);
    job.sharpStride = image.stride;
    job.channels = image.channels;
    job.bytesPerChannel = image.bytesPerChannel;
    job.inside = &region->mask;
    CImageDataInfo mid, coarse, fine;
    // Made on a reduced copy: the median and the blurs at the reduced size, enlarged by the
    // detail masks' strips. The reduced images are this call's scratch, in storage kept from
    // the last call, but for the median and the fine blur when the caller keeps them reduced:
    // enlarged, they would cost the box's size where their readers need a row at a time.
    const bool keepReduced = enlargedWidth != nullptr && enlargedHeight != nullptr;
    ImageProcess::CKeptImages kept(6);
    CImageDataInfo &smallCrop = kept[0], &smallLuma = kept[1], &smallMid = kept[2], &smallCoarse = kept[3],
                   &smallFine = kept[4], &smallBlurred = kept[5];
    ImageProcess::ResampleRowPlan midPlan, coarsePlan, finePlan;
    if (r0 <= 4) {
        // The masked blurs take the region in the crop's coordinates.
        CSelectedRegion local;
        local.mask = region->mask;
        CImageDataInfo crop(w, h, image), luma, blurred;
        if (!local.IsValid() || !crop.IsValid() || !image.CopyRect(crop, 0, 0, F.left, F.top, w, h) ||
            !LumaImage(crop, luma) ||
            !ImageProcess::MVMorvane::CalcImageMidValue(mid, luma, 0, std::max(1, RoundToInt32(r0)), &local, 0, 0) ||
            !MaskedBlur(crop, local, r1, blurred, coarse) || !MaskedBlur(crop, local, r2, blurred, fine))
            return false;
    } else {
        // The median costs the square of its radius: work scaled down to a radius of 4.
        const double k = std::min(0.5, 4.0 / r0);
        CSelectedRegion small;
        constexpr std::int32_t kMethod = ImageProcess::RESAMPLE_AUTO_LANCZOS;
        if (!region->Scale(small, k, -F.left, -F.top) ||
            !kept.New(0, small.mask.width, small.mask.height, image.channels, image.bytesPerChannel) ||
            !ResizedPart(image, F, smallCrop, small.mask.width, small.mask.height) ||
            !kept.New(1, small.mask.width, small.mask.height, 1, image.bytesPerChannel) ||
            !LumaImage(smallCrop, smallLuma) ||
            !kept.New(2, small.mask.width, small.mask.height, 1, image.bytesPerChannel) ||
            !ImageProcess::MVMorvane::CalcImageMidValue(smallMid, smallLuma, 0, std::max(1, RoundToInt32(k * r0)),
                                                        &small, 0, 0) ||
            !kept.New(3, small.mask.width, small.mask.height, image.channels, image.bytesPerChannel) ||
            !kept.New(4, small.mask.width, small.mask.height, image.channels, image.bytesPerChannel) ||
            !kept.New(5, small.mask.width, small.mask.height, image.channels, image.bytesPerChannel) ||
            !MaskedBlur(smallCrop, small, k * r1, smallBlurred, smallCoarse) ||
            !MaskedBlur(smallCrop, small, k * r2, smallBlurred, smallFine) ||
            !midPlan.Prepare(smallMid, w, h, kMethod) || !coarsePlan.PrepareLike(smallCoarse, midPlan) ||
            !finePlan.PrepareLike(smallFine, midPlan) ||
            (!keepReduced && !NewInFormer(mid, median, w, h, 1, image.bytesPerChannel)) ||
            (!keepReduced && !NewInFormer(fine, fineBlur, w, h, image.channels, image.bytesPerChannel)) ||
            (scratch != nullptr && !NewInFormer(coarse, *scratch, w, h, image.channels, image.bytesPerChannel)))
            return false;
        job.reducedMedian = &midPlan;
        job.reducedCoarse = &coarsePlan;
        job.reducedFine = &finePlan;
    }

    CImageDataInfo a, b, c;
    if (!NewInFormer(a, maskA.mask, w, h, 1, 2) || !NewInFormer(b, maskB.mask, w, h, 1, 2) ||
        !NewInFormer(c, maskC.mask, w, h, 1, 2))
        return false;
    job.maskB = &b;
    job.maskC = &c;
    job.coarse = coarse.IsValid(false) ? &coarse : nullptr;
    const bool reducedKept = keepReduced && job.reducedFine != nullptr;
    job.fine = reducedKept ? nullptr : &fine;
    job.median = reducedKept ? nullptr : &mid;
    // Runs of rows long enough that the enlarging cursors refilter few source rows at their starts.
    CSharedRuns rows(0, h, 64);
    job.rows = &rows;
    CSelectedRegion outA, outB, outC;
    if (!RunTiled(DetailMasksStrip, true, a, &job, nullptr, nullptr) || !Feathered(a, F, r2, outA) ||
        !Feathered(b, F, r0, outB) || !Feathered(c, F, r0, outC))
        return false;
    median = std::move(reducedKept ? smallMid : mid);
    if (scratch != nullptr)
        *scratch = std::move(coarse);
    fineBlur = std::move(reducedKept ? smallFine : fine);
    if (keepReduced) {
        *enlargedWidth = reducedKept ? w : 0;
        *enlargedHeight = reducedKept ? h : 0;
    }
    maskA = std::move(outA);
    maskB = std::move(outB);
    maskC = std::move(outC);
    return true;
}
