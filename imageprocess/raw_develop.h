// RAW development: the linear camera image that the RAW decoder extracted becomes a linear
// 16-bit image in the working primaries, with white balance from the camera multipliers,
// clipped highlights rebuilt from the colour ratios nearby and desaturated, the camera matrix
// applied, and an exposure that matches the brightness of the camera's own preview. The
// develop state it fills makes the result displayable (raw_direct_out.h).
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/raw_develop_state.h"

namespace ImageProcess {

// The development numbers a decoded RAW file carries: four camera white-balance multipliers,
// then the XYZ-to-camera matrix, one row of three per camera channel.
constexpr int kRawDevelopNumberCount = 16;

// The highlight ratio grid for a photo of this size: 16 cells on the shorter side.
void HighlightGridSize(std::int32_t width, std::int32_t height, std::int32_t& gridWidth, std::int32_t& gridHeight);

// Source: 16-bit, 3 or 4 channels in the camera's order (red first in memory), without white
// balance. Destination: the source's size, 3 channels, 16-bit, blue, green, red. The preview
// (any valid image, optional) and its profile (sRGB when not valid) set the exposure. The state
// is written only on success. False for an invalid source or numbers, or any failed step.
bool DevelopRawImage(CImageDataInfo& destination, RawDevelopState& state, const CImageDataInfo& source,
                     const double developNumbers[kRawDevelopNumberCount], const CImageDataInfo* preview,
                     const ColorProfile::Profile* previewProfile);

} // namespace ImageProcess
