// A region's mask value at an image pixel: 0 outside its mask; a missing region counts as
// fully inside (65535), as the retouch stages take it.
#pragma once

#include <cstdint>

#include "foundation/selected_region.h"

namespace ImageProcess {

inline std::uint32_t RegionValueAt(const CSelectedRegion* region, std::int32_t x, std::int32_t y)
{
    if (region == nullptr)
        return 65535;
    const std::int64_t mx = std::int64_t{x} - region->x, my = std::int64_t{y} - region->y;
    if (mx < 0 || my < 0 || mx >= region->mask.width || my >= region->mask.height)
        return 0;
    return reinterpret_cast<const std::uint16_t*>(region->mask.GetData() +
                                                  static_cast<std::ptrdiff_t>(my) * region->mask.stride)[mx];
}

} // namespace ImageProcess
