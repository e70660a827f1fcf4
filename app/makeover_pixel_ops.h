// One face's list of per-pixel operations for the make-over: red-eye, skin, saturation,
// white balance, cheeks, lips and teeth, then the eye and eyebrow operations of each eye of a
// frontal face or of the one eye of a profile face, each limited to its part region.
#pragma once

#include <cstdint>

#include "app/adjust_param.h"
#include "face/face_model.h"
#include "face/makeover_stages.h"
#include "imageprocess/pixel_ops.h"

constexpr std::int32_t kMakeoverPixelOpCount = 27;

// The list and the records its entries point to; entries not filled stay type -1. The list
// points into the object itself, so it is neither copied nor moved.
struct MAKEOVER_PIXEL_OPS {
    MAKEOVER_PIXEL_OPS() = default;
    MAKEOVER_PIXEL_OPS(const MAKEOVER_PIXEL_OPS&) = delete;
    MAKEOVER_PIXEL_OPS& operator=(const MAKEOVER_PIXEL_OPS&) = delete;

    ImageProcess::PIXEL_OP list[kMakeoverPixelOpCount];
    ImageProcess::PIXEL_OP_REDEYE_PARAM redEye;
    ImageProcess::PIXEL_OP_SKIN_PARAM skin;
    ImageProcess::PIXEL_OP_AMOUNT_PARAM saturation;
    ImageProcess::PIXEL_OP_WB_PARAM whiteBalance;
    ImageProcess::PIXEL_OP_CHEEK_PARAM cheek;
    ImageProcess::PIXEL_OP_LIPS_PARAM lips;
    ImageProcess::PIXEL_OP_TEETH_PARAM teeth;
    // Per eye (left, right; a profile face uses the first).
    ImageProcess::PIXEL_OP_DETAIL_PARAM sharpen[2];
    ImageProcess::PIXEL_OP_IRIS_PARAM iris[2];
    ImageProcess::PIXEL_OP_WHITES_PARAM whites[2];
    ImageProcess::PIXEL_OP_AMOUNT_PARAM eyebrowDarken[2];
};

// The eye crops the eye entries read (left, right; a profile face's one eye first): an eye's
// crop is made when its sharpening or iris setting is above 0 or its eye-white setting is not
// 0; otherwise it stays empty.
void MakeMakeoverEyeCrops(MAKEOVER_EYE_CROP (&crops)[2], const CImageDataInfo& image, const CFace& face,
                          const MAKEOVER_VALUES& values);

// Fills the list for the face from its settings and eye crops (left, right; a profile face's
// crop first) and returns how many entries it filled: 15 for a frontal face, 11 for a profile
// face. Slider values of -100..100 become the operations' per-mille amounts.
std::int32_t FillMakeoverPixelOps(MAKEOVER_PIXEL_OPS& ops, CFace& face, const MAKEOVER_VALUES& values,
                                  const MAKEOVER_EYE_CROP (&crops)[2]);
