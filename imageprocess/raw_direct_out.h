// The two conversions on either side of a RAW develop state: the direct output renders a
// linear developed image through the state's tables into the working encoding (the working
// primaries with the sRGB tone curve), and the fake RAW conversion maps an ordinary
// working-encoded photo to linear levels with a state of fixed exposure, so that the RAW
// exposure controls work on any photo. Both keep hues: the largest and the smallest channel go
// through the tables and the middle channel follows by a power law fitted to those two.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"
#include "imageprocess/raw_develop_state.h"

namespace ImageProcess {

// Destination pixel (x, y) from source pixel (x + offsetX, y + offsetY), 16-bit, three values
// per pixel written (a 4-channel source is read as its first three). The destination may be
// the source (offsets 0). False for invalid images, a source rectangle outside the source,
// a state without tables, or a failed strip.
bool RawImageDirectOut(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t offsetX,
                       std::int32_t offsetY, const RawDevelopState& state);

// One pixel of the direct output (blue, green, red samples in, the same order out).
void DirectOutPixel(const std::uint16_t in[3], std::uint16_t out[3], const float* linearTableF,
                    const std::uint16_t* displayTable);

// The fake RAW of a working-encoded 3-channel 16-bit photo; `wide` selects the level table for
// exposure log2(7.2416573) instead of 1. False (state as it was) for any other source or when
// a step fails.
bool ConvertWorkingImageToFakeRaw(CImageDataInfo& destination, RawDevelopState& state, const CImageDataInfo& source,
                                  bool wide);

} // namespace ImageProcess
