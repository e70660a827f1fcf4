// Unsharp masking on lightness: each pixel's colour channels move together by how far its
// lightness lies from the blurred lightness, scaled by a percentage, softened below a
// threshold and limited by the room left before any channel clips. Optionally faded in by
// a region's mask; alpha never changes.
#pragma once

#include <cstdint>
#include <type_traits>

#include "foundation/image_data_info.h"
#include "foundation/tile_runner.h"

namespace ImageProcess {

// The worker parameters of one call.
struct USM_PARAMS {
    std::int32_t amount = 0;    // percent, at least 0
    std::int32_t threshold = 0; // percent, at least 0
    const CImageDataInfo* blurred = nullptr; // the blurred work rectangle
    std::int32_t left = 0;      // the work rectangle's corner in the destination
    std::int32_t top = 0;
};

// Sharpens `destination` in place; `source` (the same size and format, possibly the
// destination itself) supplies the blur, which completes before any pixel changes. Radius not
// above 0: false. Amount 0 or less, or a region whose box misses the image: true, unchanged.
// False, destination untouched, for an invalid destination, a source of another size or
// format, float samples, a region that is given but not valid, or a failed blur.
bool USMSharpen(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t amount, double radius,
                std::int32_t threshold, const CSelectedRegion* region, TileProgressCallback progress);

// The row workers (TileWorker), the parameters as user data.
std::remove_pointer_t<TileWorker> UsmRows8, UsmRows16;

} // namespace ImageProcess
