// Rectangle copies between two images of the same sample type and channel count, clipped to
// both images and optionally weighted by a region's mask (65535 copies, 0 keeps the
// destination, values between blend). A negative stride means rows lie bottom-up from the
// pixel pointer. Nothing is converted; a float copy ignores the region.
#pragma once

#include <cstdint>

class CSelectedRegion;

namespace ImageProcess {

// Copies the w × h rectangle at (sx, sy) of the source to (dx, dy) of the destination, cut to
// both images. The region lies in source coordinates, or in destination coordinates with
// `regionInDestination`. False only for bad arguments (sizes not positive, channels outside
// 1..4, null pixels, a zero stride, or a region that is not a valid 16-bit mask); a rectangle
// that misses either image copies nothing and succeeds.
#define MORVANE_COPY_KERNEL(name)                                                                                     \
    bool name(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels, std::int32_t sourceStride, \
              const unsigned char* sourcePixels, std::int32_t destinationWidth, std::int32_t destinationHeight,      \
              std::int32_t destinationStride, unsigned char* destinationPixels, std::int32_t dx, std::int32_t dy,    \
              std::int32_t sx, std::int32_t sy, std::int32_t width, std::int32_t height,                             \
              const CSelectedRegion* region, bool regionInDestination)
MORVANE_COPY_KERNEL(CopyConvertRect8);
MORVANE_COPY_KERNEL(CopyConvertRect16);
MORVANE_COPY_KERNEL(CopyConvertRectFloat);
#undef MORVANE_COPY_KERNEL

} // namespace ImageProcess
