// Masks for the healing tests: regions drawn from a pixel predicate, and the shapes whose
// meshes must come out whole (disc, ring, two blobs, a one-pixel hole, a shape cut by the
// mask's border, a thin wedge).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/selected_region.h"

namespace healtest {

// A width × height region at (x, y): `value` where inside(image x, image y), else 0.
inline CSelectedRegion MakeRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                  const std::function<bool(int, int)>& inside, std::uint16_t value = 65535)
{
    CSelectedRegion region;
    region.Create(x, y, width, height, 0);
    for (int j = 0; j < height; ++j) {
        auto* row = reinterpret_cast<std::uint16_t*>(region.mask.GetData() + static_cast<std::size_t>(j) * region.mask.stride);
        for (int i = 0; i < width; ++i)
            row[i] = inside(x + i, y + j) ? value : 0;
    }
    return region;
}

inline std::function<bool(int, int)> Disc(double cx, double cy, double r)
{
    return [=](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

struct Shape {
    std::string name;
    std::int32_t x, y, width, height;
    std::function<bool(int, int)> inside;
    std::size_t areas; // separate areas (outlines)
};

inline std::vector<Shape> HealingShapes()
{
    const auto disc = Disc(35, 45, 20);
    const auto ring = [](int x, int y) {
        const double d2 = (x - 30.0) * (x - 30.0) + (y - 30.0) * (y - 30.0);
        return d2 <= 22.0 * 22.0 && d2 > 10.0 * 10.0;
    };
    const auto blobs = [a = Disc(12, 12, 8), b = Disc(40, 20, 9)](int x, int y) { return a(x, y) || b(x, y); };
    const auto pinhole = [d = Disc(20, 20, 12)](int x, int y) { return d(x, y) && !(x == 20 && y == 20); };
    // Centred on the mask's left edge: the outline runs just outside the mask.
    const auto cut = Disc(0, 20, 15);
    const auto wedge = [](int x, int y) {
        const double dx = x - 2.0, dy = y - 50.0;
        return dx > 0 && dx < 200 && std::abs(std::atan2(dy, dx)) <= 2.5 * std::numbers::pi / 180.0;
    };
    return {
        {"disc", 10, 20, 60, 70, disc, 1},         {"ring", 0, 0, 60, 60, ring, 1},
        {"two blobs", 0, 0, 60, 40, blobs, 2},    {"one-pixel hole", 0, 0, 40, 40, pinhole, 1},
        {"cut by the border", 0, 0, 40, 40, cut, 1}, {"5 degree wedge", 0, 0, 205, 100, wedge, 0},
    };
}

} // namespace healtest
