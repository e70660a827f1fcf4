// The body-skin test of a photo with one face: every pixel of the photo rated against the
// body's skin range, less the face area, into scratch storage, with the box of the pixels
// left above 0 found in the same pass.
#pragma once

#include "face/skin_color_stats.h"
#include "foundation/image_data_info.h"
#include "foundation/selected_region.h"
#include "imageprocess/kept_images.h"

// The test's result, photo-sized (pixel (x, y) of the mask is pixel (x, y) of the photo):
// `box` holds the pixels above 0 (empty when there are none).
struct SKIN_BODY_TEST {
    ImageProcess::CKeptImages storage; // the mask goes back to the kept images with the test
    CImageDataInfo& mask = storage[0];
    IntRect box;
};

// Rates the image (8- or 16-bit samples, 1, 3 or 4 channels) with the params' range, 0 where
// a pixel does not match, then takes the face area's values away (not below 0): the values
// SkinColorRangeTest gives in a zero region over the image, less `area` as
// SubtractRegionsInPlace takes it. The mask's storage comes from the kept images and goes
// back there when the test goes out of scope. False when the test cannot run.
bool RunSkinBodyTest(SKIN_BODY_TEST& result, const CImageDataInfo& image, const SKIN_COLOR_RANGE_PARAMS& params,
                     const CSelectedRegion& area);
