// The make-over's stages that need only a face and the image it lies on: the eye crops that
// the chain's eye operations read their detail from, the sharpening of an eyebrow, and the
// face's share of the skin operation's record. Which of them run is the driver's choice, from
// the user's settings.
#pragma once

#include <cstdint>

#include "face/face_model.h"
#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"
#include "imageprocess/pixel_ops.h"

// An eye's detail crop and where its top-left pixel lies in the image.
struct MAKEOVER_EYE_CROP {
    CImageDataInfo image; // empty when no crop was made
    std::int32_t left = 0;
    std::int32_t top = 0;
};

// The crop of the eye region's box, cut to the image, with its detail measured at a blur of
// 0.05 × faceSize. An invalid region or a box outside the image leaves the crop empty.
void MakeEyeCrop(MAKEOVER_EYE_CROP& crop, const CImageDataInfo& image, const CSelectedRegion& eye, double faceSize);

// Sharpens the image inside the region (amount in percent, radius 0.05 × faceSize, threshold
// 6), every pixel from the image as it was. An invalid region or an amount of 0 or less
// changes nothing.
void SharpenEyebrow(CImageDataInfo& image, std::int32_t amount, double faceSize, const CSelectedRegion& region,
                    TileProgressCallback progress);

// Fills what the skin operation reads of the face: the profile flag, the dark, middle and
// bright skin colours, the eye-bag colours (the second 0 for a profile face), the Lab set and
// the eye-white curves, the skin averages at their origin with their three masks, the
// crow's-feet and eye-bag regions and the contour pairs (an unbuilt one as none). The amounts
// are left as they are.
void FillSkinFaceData(ImageProcess::PIXEL_OP_SKIN_PARAM& param, const CFace& face);
