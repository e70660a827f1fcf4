// The skin-range test, which marks the pixels whose colour lies in a face's fuzzy skin-colour
// range, and the skin colour statistics: a dark, a middle, a bright and an overall Lab colour
// of a face's skin.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"
#include "foundation/tile_runner.h"
#include "imageprocess/lab_conversion.h"

// Per axis a trapezoid on scaled integers: L* × 655.35 and u, v × 163.835. Membership is full
// on the plateau and falls linearly to 0 over the rise and fall widths.
struct SKIN_COLOR_RANGE {
    std::int32_t lLow = 0, lHigh = 0;   // plateau
    std::int32_t uLow = 0, uHigh = 0;
    std::int32_t vLow = 0, vHigh = 0;
    std::int32_t lRise = 0, lFall = 0;  // ramp widths
    std::int32_t uRise = 0, uFall = 0;
    std::int32_t vRise = 0, vFall = 0;
    std::int32_t lOuterLow = 0, lOuterHigh = 0; // where the ramps start and end
    std::int32_t uOuterLow = 0, uOuterHigh = 0;
    std::int32_t vOuterLow = 0, vOuterHigh = 0;
    std::uint16_t maskValue = 65535; // written for a full match
};

struct SKIN_RANGE_SCREEN;

// The user data of the test: the range, a copy of the Lab conversion set and, optionally, the
// range's screen (MakeSkinRangeScreen), which spares the lightness of pixels far from it.
struct SKIN_COLOR_RANGE_PARAMS {
    const SKIN_COLOR_RANGE* range = nullptr;
    LAB_CONVERSION_CONTEXT lab;
    const SKIN_RANGE_SCREEN* screen = nullptr;
};

// Membership of x in one axis of the range, 0..65535.
std::uint32_t SkinRangeMembership(std::int32_t x, std::int32_t riseStart, std::int32_t plateauStart,
                                  std::int32_t plateauEnd, std::int32_t fallEnd, std::int32_t riseWidth,
                                  std::int32_t fallWidth);

// The tile worker (RunTiledInRegion): image A is the output region's mask, image B the 8- or
// 16-bit image (1, 3 or 4 channels); the clip region, when given, limits the test to where its
// mask is non-zero. Matching pixels get weight(min membership) × mask value; others are left.
bool SkinColorRangeTest(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t width, std::int32_t height,
                        std::int32_t channels, std::int32_t bytesPerPixel, std::int32_t stride, unsigned char* pixels,
                        std::int32_t widthB, std::int32_t heightB, std::int32_t channelsB, std::int32_t bytesPerPixelB,
                        std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY,
                        void* userData, const CSelectedRegion* region, std::int32_t regionShiftX,
                        std::int32_t regionShiftY, TileProgressCallback progress);

class CFace;

// The face's skinToneStats from its face region (slot 0), limited to `restrict` when given
// (CFace::CalcSkinToneStats draws the skin-restrict area for it); the limit is worked out in
// `restrict` itself, which is left holding it.
void CalcFaceSkinToneStats(CFace& face, const CImageDataInfo& image, CSelectedRegion* restrict);

namespace ImageProcess {

// Statistics: dark, middle, bright and overall (L*, a*, b*). Seeds the first three from the
// skin box (L min, L max, u min, u max, v min, v max), then measures them on the image under
// the region, on a copy scaled so that the face is about 40 pixels large.
void CalcSkinColorStats(double stats[12], const CImageDataInfo& image, const CSelectedRegion& region,
                        const double box[6], double faceSize, const LAB_CONVERSION_CONTEXT& lab);

// Replaces the statistics by the colours of the pixels where the region is at least 90 %:
// weighted around the box's low, middle and high lightness, and plain. False, statistics
// unchanged, when no pixel counts or the tables are missing.
bool MeasureSkinColors(double stats[12], const CImageDataInfo& image, const CSelectedRegion& region,
                       const double box[6], const LAB_CONVERSION_CONTEXT& lab);

} // namespace ImageProcess
