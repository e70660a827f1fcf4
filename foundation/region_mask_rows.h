// The mask work that the region operations share (selected_region.cpp, region_in_place.cpp):
// rows of a 16-bit mask, the coordinate range a region must fit, the box of a mask's non-zero
// values and the copy of a box of a mask, both worked by the strip threads on large masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "foundation/selected_region.h"

namespace region_rows {

// Masks of at least this many bytes are worked by the strip threads; smaller ones on the
// calling thread, where starting the strips would cost more than they save.
constexpr std::size_t kLargeMaskBytes = std::size_t{4} << 20;

inline bool IsLargeMask(const CImageDataInfo& mask)
{
    return static_cast<std::size_t>(mask.stride) * static_cast<std::size_t>(mask.height) >= kLargeMaskBytes;
}

// Whether a width × height mask at (x, y) lies wholly inside the int32 range (right and
// bottom exclusive), so every coordinate of the region can be written down.
inline bool FitsCoordinateRange(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height)
{
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return x >= kMin && y >= kMin && x + width <= kMax && y + height <= kMax;
}

inline const std::uint16_t* MaskRow(const CImageDataInfo& mask, std::int32_t row)
{
    return reinterpret_cast<const std::uint16_t*>(mask.GetData() + static_cast<std::size_t>(row) * mask.stride);
}

inline std::uint16_t* MaskRow(CImageDataInfo& mask, std::int32_t row)
{
    return reinterpret_cast<std::uint16_t*>(mask.GetData() + static_cast<std::size_t>(row) * mask.stride);
}

// The box (mask coordinates) of the mask's non-zero values inside `within`, a box of the mask;
// top -1 when there are none.
IntRect NonZeroBox(const CImageDataInfo& mask, const IntRect& within);

// Copies the `box` (in mask coordinates) of `from` into a fresh mask of the box's size, its
// row padding 0.
bool CopyMaskBox(const CImageDataInfo& from, const IntRect& box, CSelectedRegionMask& to);

// Shrinks the region to the box of its non-zero values inside `within` (mask coordinates),
// or to one zero pixel at within's corner when there are none: what Trim gives for the region
// cut to `within`.
bool TrimRegionWithin(CSelectedRegion& region, const IntRect& within);

} // namespace region_rows
