#include "foundation/region_in_place.h"

#include <algorithm>
#include <cstring>

#include "foundation/region_mask_rows.h"
#include "foundation/tile_runner.h"

namespace {

using region_rows::MaskRow;

// Below this many pixels where the regions meet, a join runs on the calling thread.
constexpr std::int64_t kSerialJoinPixels = std::int64_t{1} << 18;

struct JOIN_JOB {
    const CSelectedRegion* other;
    IntRect box; // where the regions meet, in picture coordinates
};

// The strip's rows of the meeting box (the run's area): the target's row from the run's
// pixels, the other's from its own mask.
template <typename Join>
bool JoinStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const JOIN_JOB*>(userData);
    const CSelectedRegion& other = *job.other;
    const IntRect& rows = strip->strip;
    for (std::int32_t y = rows.top; y < rows.bottom; ++y) {
        auto* to = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) + rows.left;
        const std::uint16_t* from = MaskRow(other.mask, job.box.top + y - other.y) + (job.box.left + rows.left - other.x);
        for (std::int32_t i = 0; i < rows.Width(); ++i)
            to[i] = Join{}(to[i], from[i]);
    }
    return true;
}

// Runs `join(targetValue, otherValue)` over the pixels where the two regions meet, in strips
// of rows when there are many; false when the strips could not run.
template <typename Join>
bool JoinWhereTheyMeet(CSelectedRegion& target, const CSelectedRegion& other, Join)
{
    JOIN_JOB job{&other, {}};
    if (!IntersectIntRect(job.box, target.GetRect(), other.GetRect()))
        return true;
    const CSerialTiles serial(static_cast<std::int64_t>(job.box.Width()) * job.box.Height() < kSerialJoinPixels);
    return RunTiledImage16(JoinStrip<Join>, true, job.box.Width(), job.box.Height(), 1, target.mask.stride,
                    reinterpret_cast<unsigned char*>(MaskRow(target.mask, job.box.top - target.y) +
                                                     (job.box.left - target.x)),
                    &job, nullptr, nullptr);
}

bool ClearStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t stride, unsigned char* pixels, void*, const CSelectedRegion*, std::int32_t, std::int32_t,
                TileProgressCallback)
{
    const IntRect& rows = strip->strip;
    std::memset(pixels + static_cast<std::ptrdiff_t>(rows.top) * stride, 0,
                static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows.Height()));
    return true;
}

} // namespace

bool CreateZeroRegion(CSelectedRegion& region, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height)
{
    region.Clear();
    if (!region_rows::FitsCoordinateRange(x, y, width, height) || !region.mask.New(width, height, 1, 2))
        return false;
    if (!RunTiled(ClearStrip, true, region.mask, nullptr, nullptr, nullptr)) {
        region.Clear();
        return false;
    }
    region.x = x;
    region.y = y;
    return true;
}

bool SubtractRegionsInPlace(CSelectedRegion& target, const CSelectedRegion* const* others, std::int32_t count)
{
    if (!target.IsValid() || std::find(others, others + std::max(count, 0), &target) != others + std::max(count, 0))
        return false;
    for (std::int32_t k = 0; k < count; ++k) {
        // Taking each away in turn, stopping at 0, gives the same as taking away their sum.
        if (others[k] && others[k]->IsValid() &&
            !JoinWhereTheyMeet(target, *others[k], [](std::uint16_t a, std::uint16_t b) {
                return static_cast<std::uint16_t>(a > b ? a - b : 0);
            }))
            return false;
    }
    return target.Trim();
}

bool MinimumInPlace(CSelectedRegion& target, const CSelectedRegion& other)
{
    if (!target.IsValid())
        return false;
    if (&other == &target || !other.IsValid())
        return target.Trim();
    IntRect meet;
    if (!IntersectIntRect(meet, target.GetRect(), other.GetRect())) {
        target.Clear();
        return true;
    }
    if (!JoinWhereTheyMeet(target, other, [](std::uint16_t a, std::uint16_t b) { return std::min(a, b); }))
        return false;
    return region_rows::TrimRegionWithin(
        target, IntRect{meet.left - target.x, meet.top - target.y, meet.right - target.x, meet.bottom - target.y});
}

bool AddInsideInPlace(CSelectedRegion& target, const CSelectedRegion& other)
{
    if (!target.IsValid() || !other.IsValid() || &other == &target)
        return false;
    const IntRect outer = target.GetRect(), inner = other.GetRect();
    if (inner.left < outer.left || inner.top < outer.top || inner.right > outer.right || inner.bottom > outer.bottom)
        return false;
    return JoinWhereTheyMeet(target, other, [](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>(std::min(std::uint32_t{a} + b, 65535u));
    });
}

bool AddRegionInPlace(CSelectedRegion& target, const CSelectedRegion& other)
{
    return AddInsideInPlace(target, other) && target.Trim();
}
