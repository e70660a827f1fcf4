// The local warps of the reshape step: scaling the content of a disc about its centre,
// shifting a disc, and shifting a capsule (a band of fixed half-width around a segment, with
// round ends). Each comes as a 16-bit and an 8-bit twin over 1 to 4 interleaved channels,
// takes (width, height, channels, stride in bytes, pixels, items, item count, changed-area
// region or none), applies the items in array order (a later item sees the result of the
// earlier ones) and returns true. Items that cannot move anything (no radius, no amount, no
// shift, a scale of exactly 1, a direction without length, numbers that are not finite) are
// skipped. The region is reset to a zeroed mask of the image's size at (0, 0) and then
// marks every pixel an item rewrote, more strongly the larger the item's amount.
#pragma once

#include <cstdint>

#include "face/face_geometry.h"

class CSelectedRegion;

// Scales the content around (x, y): above 1 enlarges, below 1 shrinks.
struct CIRCLE_SIZE_ITEM {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double radius = 0;
    double scale = 1;
    std::int32_t amount = 0; // 0..100
};

// Shifts the disc around (x, y) along `direction` (any length) by up to `maxShift` pixels.
struct CIRCLE_MOVE_ITEM {
    std::int32_t x = 0;
    std::int32_t y = 0;
    CVector direction;
    double radius = 0;
    double maxShift = 0;
    std::int32_t amount = 0; // 0..100
};

// Shifts the capsule of half-width `radius` around the segment (x0, y0)-(x1, y1).
struct RECT_CIRCLE_MOVE_ITEM {
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    double radius = 0;
    CVector direction;
    double maxShift = 0;
    std::int32_t amount = 0; // 0..100
};

namespace ImageProcess {

// The moving warps weigh the shift by the falloff curve of the precalculated tables: without
// the tables (library not started) they change nothing and return false.
#define MORVANE_WARP(name, Item)                                                                                   \
    bool name(std::int32_t width, std::int32_t height, std::int32_t channels, std::int32_t stride,                 \
              unsigned char* pixels, const Item* items, std::int32_t count, CSelectedRegion* changed)
MORVANE_WARP(CircleSize16, CIRCLE_SIZE_ITEM);
MORVANE_WARP(CircleSize8, CIRCLE_SIZE_ITEM);
MORVANE_WARP(CircleMove16, CIRCLE_MOVE_ITEM);
MORVANE_WARP(CircleMove8, CIRCLE_MOVE_ITEM);
MORVANE_WARP(RectCircleMove16, RECT_CIRCLE_MOVE_ITEM);
MORVANE_WARP(RectCircleMove8, RECT_CIRCLE_MOVE_ITEM);
#undef MORVANE_WARP

} // namespace ImageProcess
