#include "face/skin_color_stats.h"

#include <algorithm>
#include <cmath>

#include "face/face_model.h"
#include "face/face_region_steps.h"
#include "face/skin_color_stats_rows.h"
#include "face/skin_lab.h"
#include "foundation/region_in_place.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/resize.h"

namespace {

constexpr int kMaxStrips = 16;
constexpr std::uint32_t kFullRegion = 58982; // 0.9 of full scale
constexpr double kHalfSqrt2 = 0.7071067811865476;

// One strip's sums of the measurement: per lightness centre the weighted colour and the
// weight, then the plain colour and the pixel count.
struct SkinSums {
    double weighted[3][3] = {};
    double weight[3] = {};
    double plain[3] = {};
    std::uint64_t count = 0;
};

struct MeasureParams {
    const std::uint16_t* linearize = nullptr;
    const LAB_CONVERSION_CONTEXT* lab = nullptr;
    float centres[3] = {};
    float sigma = 0;
    SkinSums* sums = nullptr; // kMaxStrips slots
};

bool MeasureStrip(std::int32_t stripNumber, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t channels,
                  std::int32_t bytesPerPixel, std::int32_t stride, unsigned char* pixels, void* userData,
                  const CSelectedRegion* region, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& params = *static_cast<const MeasureParams*>(userData);
    if (stripNumber < 1 || stripNumber > kMaxStrips || !region)
        return false;
    SkinSums& sums = params.sums[stripNumber - 1];
    const std::int32_t bytesPerChannel = bytesPerPixel / channels;
    const float scale = bytesPerChannel == 2 ? 1.0f / 65535.0f : 1.0f / 255.0f;
    const IntRect& strip = job->strip;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        const auto* mask = reinterpret_cast<const std::uint16_t*>(region->mask.GetData() +
                                                                  static_cast<std::ptrdiff_t>(y - region->y) * region->mask.stride);
        const unsigned char* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::int32_t x = strip.left; x < strip.right; ++x) {
            if (mask[x - region->x] < kFullRegion)
                continue;
            const unsigned char* p = row + static_cast<std::ptrdiff_t>(x) * bytesPerPixel;
            std::uint32_t red, green, blue;
            skinlab::ReadPixel16(p, channels, bytesPerChannel, red, green, blue);
            float lab[3];
            skinlab::EncodedToLab(red, green, blue, params.linearize, *params.lab, lab);
            float c[3];
            if (bytesPerChannel == 2) {
                c[0] = red * scale, c[1] = green * scale, c[2] = blue * scale;
            } else {
                c[0] = (red / 257) * scale, c[1] = (green / 257) * scale, c[2] = (blue / 257) * scale;
            }
            for (int k = 0; k < 3; ++k) {
                double w = 1.0;
                if (params.sigma > 0.0f) {
                    const float d = (lab[0] - params.centres[k]) / params.sigma;
                    w = std::exp(-static_cast<double>(d * d));
                }
                for (int i = 0; i < 3; ++i)
                    sums.weighted[k][i] += w * c[i];
                sums.weight[k] += w;
            }
            for (int i = 0; i < 3; ++i)
                sums.plain[i] += c[i];
            ++sums.count;
        }
    }
    return true;
}

// The scaled photo's pixels of one strip (the photo's resampling plan is the user data).
bool ScaleStrip(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
                std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                std::int32_t, TileProgressCallback)
{
    ImageProcess::ResampleRowCursor cursor(*static_cast<const ImageProcess::ResampleRowPlan*>(userData));
    const IntRect& strip = job->strip;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y)
        cursor.Row(y, strip.left, strip.right,
                   pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(strip.left) * bytesPerPixel);
    return true;
}

double DecodeSrgb(double x) { return x < 0.0404499 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

void ColourToLab(const double rgb[3], const LAB_CONVERSION_CONTEXT& lab, double* out)
{
    float result[3];
    skinlab::LinearToLab(static_cast<float>(DecodeSrgb(rgb[0])), static_cast<float>(DecodeSrgb(rgb[1])),
                         static_cast<float>(DecodeSrgb(rgb[2])), lab, result);
    for (int i = 0; i < 3; ++i)
        out[i] = result[i];
}

} // namespace

std::uint32_t SkinRangeMembership(std::int32_t x, std::int32_t riseStart, std::int32_t plateauStart,
                                  std::int32_t plateauEnd, std::int32_t fallEnd, std::int32_t riseWidth,
                                  std::int32_t fallWidth)
{
    if (riseStart <= x && x < plateauStart)
        return riseWidth > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(
                                   (std::int64_t{x} - riseStart) * 65535 / riseWidth, 65535))
                             : 0;
    if (plateauEnd < x && x <= fallEnd)
        return fallWidth > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(
                                   (std::int64_t{fallEnd} - x) * 65535 / fallWidth, 65535))
                             : 0;
    return plateauStart <= x && x <= plateauEnd ? 65535u : 0u;
}

bool SkinColorRangeTest(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t channelsB,
                        std::int32_t bytesPerPixelB, std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX,
                        std::int32_t offsetY, void* userData, const CSelectedRegion* limit, std::int32_t, std::int32_t,
                        TileProgressCallback progress)
{
    const auto* params = static_cast<const SKIN_COLOR_RANGE_PARAMS*>(userData);
    const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData();
    if (!params || !params->range || !params->lab.fTable || !tables || channelsB <= 0)
        return false;
    const std::uint16_t* linearize = tables->Curve16(ImageProcess::PCD_CURVE_LINEARIZE);
    const std::uint16_t* weight = tables->Curve16(ImageProcess::PCD_CURVE_RANGE_WEIGHT);
    if (!linearize || !weight)
        return false;
    const IntRect& strip = job->strip;
    SKIN_RANGE_ROW row;
    row.channels = channelsB;
    row.bytesPerChannel = bytesPerPixelB / channelsB;
    row.n = strip.right - strip.left;
    row.screen = params->screen;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        row.out = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) + strip.left;
        row.pixels = pixelsB + static_cast<std::ptrdiff_t>(y + offsetY) * strideB +
                     static_cast<std::ptrdiff_t>(strip.left + offsetX) * bytesPerPixelB;
        if (limit)
            row.limit = reinterpret_cast<const std::uint16_t*>(
                            limit->mask.GetData() + static_cast<std::ptrdiff_t>(y + offsetY - limit->y) * limit->mask.stride) +
                        (strip.left + offsetX - limit->x);
        SkinRangeRow(*params->range, params->lab, linearize, weight, row);
        if (progress)
            progress(static_cast<std::uint32_t>(y - strip.top + 1), static_cast<std::uint32_t>(strip.bottom - strip.top));
    }
    return true;
}

namespace ImageProcess {

void CalcSkinColorStats(double stats[12], const CImageDataInfo& image, const CSelectedRegion& region,
                        const double box[6], double faceSize, const LAB_CONVERSION_CONTEXT& lab)
{
    const double Lm = (box[0] + box[1]) / 2, um = (box[2] + box[3]) / 2, vm = (box[4] + box[5]) / 2;
    const double a = (um + vm) * kHalfSqrt2, b = (vm - um) * kHalfSqrt2;
    const double lightness[3] = {0.65 * box[0] + 0.35 * box[1], Lm, 0.35 * box[0] + 0.65 * box[1]};
    for (int k = 0; k < 3; ++k) {
        stats[3 * k] = lightness[k];
        stats[3 * k + 1] = a;
        stats[3 * k + 2] = b;
    }
    if (!image.IsValid() || !region.IsValid())
        return;
    const double k = 40.0 / faceSize;
    if (k < 1.0) {
        // The measurement reads the scaled photo only inside the scaled region's box, so only
        // that part is made; the copy keeps the whole photo's size, so the measurement's strips,
        // and with them the order of its sums, stay those of the whole copy.
        CSelectedRegion smallRegion;
        CKeptImages storage;
        CImageDataInfo& small = storage[0];
        ResampleRowPlan plan;
        const std::int32_t width = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(image.width * k)));
        const std::int32_t height = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(image.height * k)));
        if (!plan.Prepare(image, width, height, RESAMPLE_AUTO) ||
            !storage.New(0, width, height, image.channels, image.bytesPerChannel) || !region.Scale(smallRegion, k) ||
            !RunTiled(ScaleStrip, true, small, &plan, &smallRegion, nullptr))
            return;
        MeasureSkinColors(stats, small, smallRegion, box, lab);
        return;
    }
    MeasureSkinColors(stats, image, region, box, lab);
}

bool MeasureSkinColors(double stats[12], const CImageDataInfo& image, const CSelectedRegion& region,
                       const double box[6], const LAB_CONVERSION_CONTEXT& lab)
{
    const PrecalcData* tables = GetPrecalcData();
    if (!image.IsValid() || image.bytesPerChannel > 2 || !region.IsValid() || !tables || !lab.fTable)
        return false;
    SkinSums sums[kMaxStrips];
    MeasureParams params;
    params.linearize = tables->Curve16(PCD_CURVE_LINEARIZE);
    params.lab = &lab;
    const float low = static_cast<float>(box[0]), high = static_cast<float>(box[1]);
    params.centres[0] = low;
    params.centres[1] = (low + high) / 2;
    params.centres[2] = high;
    params.sigma = 0.25f * (high - low);
    params.sums = sums;
    if (!params.linearize || !RunTiled(MeasureStrip, true, image, &params, &region, nullptr))
        return false;
    SkinSums total;
    for (const SkinSums& s : sums) {
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 3; ++i)
                total.weighted[k][i] += s.weighted[k][i];
            total.weight[k] += s.weight[k];
            total.plain[k] += s.plain[k];
        }
        total.count += s.count;
    }
    if (total.count == 0)
        return false;
    for (int k = 0; k < 3; ++k) {
        // A colour whose weights all vanished keeps its seeded value.
        if (!(total.weight[k] > 0.0))
            continue;
        const double mean[3] = {total.weighted[k][0] / total.weight[k], total.weighted[k][1] / total.weight[k],
                                total.weighted[k][2] / total.weight[k]};
        ColourToLab(mean, lab, stats + 3 * k);
    }
    const double overall[3] = {total.plain[0] / total.count, total.plain[1] / total.count,
                               total.plain[2] / total.count};
    ColourToLab(overall, lab, stats + 9);
    return true;
}

} // namespace ImageProcess

void CalcFaceSkinToneStats(CFace& face, const CImageDataInfo& image, CSelectedRegion* restrict)
{
    CSelectedRegion limited;
    const CSelectedRegion* area = &face.partRegions[PART_FACE];
    if (restrict && facesteps::HoldsPlaceableMask(*area) && facesteps::HoldsPlaceableMask(*restrict)) {
        // The skin region is photo-sized and the area small: the minimum is taken in the area's
        // own mask (the same region as combining the two).
        if (MinimumInPlace(*restrict, *area))
            area = restrict;
    } else if (restrict) {
        const CSelectedRegion* both[2] = {&face.partRegions[PART_FACE], restrict};
        if (limited.CombineRegions(both, 2, CSelectedRegion::COMBINE_MINIMUM))
            area = &limited;
    }
    ImageProcess::CalcSkinColorStats(face.skinToneStats, image, *area, face.skinBox1, face.measures.faceSize,
                                     GetLabConversion());
}

void CFace::CalcSkinToneStats(const CImageDataInfo& image)
{
    CSelectedRegion restrict;
    CalcFaceSkinToneStats(*this, image, GenerateSkinRestrictRegion(restrict, image) ? &restrict : nullptr);
}
