// Blemish removal: each blemish is a round spot the user marked; it is healed by copying a
// nearby spot of the same size onto it, with a per-channel colour correction interpolated
// from the two spots' borders and a soft round edge. There is no automatic detection.
#pragma once

#include <cstdint>

#include "foundation/image_data_info.h"

namespace ImageProcess {

// One user spot, as the blemish tool keeps it in its list and saved state (32 bytes).
struct BLEMISH {
    std::int32_t x = 0;       // spot centre, image column
    std::int32_t y = 0;       // spot centre, image row
    std::int32_t sourceX = 0; // centre of the spot copied onto it
    std::int32_t sourceY = 0;
    double radius = 0.0;      // pixels
    double opacity = 0.0;     // 0..1, multiplies the patch's alpha
};
static_assert(sizeof(BLEMISH) == 32, "the saved state holds these bytes");

// Picks the source of a new spot: of twelve candidate spots two radii away, the one whose
// border differs least from the spot's own (per channel the largest difference over eight
// border points, summed; earlier candidates win ties; border points off the image read
// 32767). False, with nothing set, for an invalid image or a radius that is not finite or
// exceeds the image. Takes no lock (the window thread calls it).
bool FindBlemishSource(BLEMISH& blemish, const CImageDataInfo& image);

// Heals the spots in list order onto the destination, which shows the source's pixels from
// (destinationX, destinationY) on (spot coordinates are source coordinates); later spots
// see what earlier ones left. Spots without a radius, on their own source, with a radius or
// opacity that is not finite or a radius larger than the source, and spots whose border lies
// wholly off the images are skipped; opacity is taken within 0..1. Both images have 8 or 16
// bits per channel, the same format, and the source is at least the destination's size;
// otherwise false with nothing written. No spots: true. Holds one process-wide lock for the
// whole call, so a preview and an applied pass never overlap.
bool RemoveBlemishes(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t destinationX,
                     std::int32_t destinationY, const BLEMISH* blemishes, std::int32_t count);

} // namespace ImageProcess
