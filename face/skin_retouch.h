// Skin smoothing by detail bands, and the skin's contrast, shadows and highlights. Every pixel
// is rebuilt from a base layer of four Gaussian blurs of the photo (radii s, s/2, s/5, 3s/100
// of the face size s), chosen per pixel by edge masks so that edges stay sharp; chosen detail
// bands come back with the user's gains, the result is blended in by the smoothing amount under
// one region, and the tone changes follow under a second. 16-bit fixed point throughout.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"
#include "imageprocess/lab_conversion.h"

namespace ImageProcess {

// Stage progress: (stage, stage count).
using SkinProgressCallback = void (*)(std::int32_t stage, std::int32_t total);

// The luma (0..1) of the darkest and of the brightest skin colour of a skin-tone box: its
// lightness range L0, L1 and its two chroma ranges on the a*/b* axes turned by 45 degrees.
void CalcSkinToneLuma(const double skinToneBox[6], const LAB_CONVERSION_INFO& lab, double anchors[2]);

// The tone bounds (16-bit scale) around the skin-luma anchors: the shadow and highlight
// changes weigh tones below `lower` and above `upper`.
void SkinToneBounds(const double anchors[2], std::int32_t& lower, std::int32_t& upper);

// What the composite works with, derived from the sliders.
struct SKIN_RETOUCH_PARAMS {
    std::int32_t smoothing = 0;          // N, 0..65535
    std::int32_t fineGain = 100;         // percent, 0..200
    std::int32_t mediumGain = 100;
    std::int32_t coarseGain = 100;
    std::int32_t contrast = 0, contrastFactor = 100;
    std::int32_t shadow = 0, shadowFactor = 200;
    std::int32_t highlight = 0, highlightFactor = 200;
    float radii[4] = {};                 // r1 .. r4
    std::int32_t lower = 0, upper = 65535; // tone bounds on the 16-bit scale
};

// Destination and source: 16-bit, 3 channels (blue, green, red; a fourth is carried from the
// source), the destination no larger than the source, both from their top-left corner.
// smoothing 0..100; the detail arguments are 100 minus the band gains in percent; contrast,
// shadow and highlight -100..100; `faceSize` > 0; anchors from CalcSkinToneLuma. A missing
// region counts as fully inside. False, nothing written, for invalid or unsupported images, an
// invalid tone region, a face size not above 0, or a destination larger than the source; false,
// destination untouched, when a blur or the edge masks fail (a large work area, whose blurs
// come a band of rows at a time, may have rows written when storage runs out while the bands
// are made again for the composite). The destination may be the source itself: each band of
// blurs reads only source rows not yet written, and each pixel's result reads only that pixel
// of the source.
bool SkinRetouch(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t smoothing,
                 std::int32_t fineDetail, std::int32_t mediumDetail, std::int32_t coarseDetail, float faceSize,
                 std::int32_t contrast, std::int32_t shadow, std::int32_t highlight, const double anchors[2],
                 const CSelectedRegion* smoothingRegion, const CSelectedRegion* toneRegion,
                 SkinProgressCallback progress);

// The working step of SkinRetouch over `rect` of the destination (its full rectangle).
bool SkinRetouch_Composite(CImageDataInfo& destination, const CImageDataInfo& source, const SKIN_RETOUCH_PARAMS& params,
                           const IntRect& rect, const CSelectedRegion* smoothingRegion,
                           const CSelectedRegion* toneRegion, SkinProgressCallback progress);

// Makes every later composite blur in bands of `rows` rows (4 or more), or never (0), or as the
// work area's size decides (-1, the default); returns the setting it replaces.
std::int32_t SetSkinRetouchBandRowsForTesting(std::int32_t rows);

} // namespace ImageProcess
