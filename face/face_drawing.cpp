#include "face/face_drawing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/diagnostics.h"
#include "foundation/region_in_place.h"
#include "foundation/region_mask_rows.h"
#include "foundation/tile_runner.h"
#include "imageprocess/d2d_factory.h"
#include "imageprocess/region_drawing.h"

namespace facedraw {

namespace {

void Report(const char* source, HRESULT hr, const char* step)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), step);
}

constexpr int kMaxStrips = 16;

// The halves summed (limited to 65535) and limited by the skin over `box` (image coordinates,
// inside the skin's box), written into a mask of the box's size; each strip notes the box of
// its values above 0 (mask coordinates).
struct SumOnSkinJob {
    const CSelectedRegion* halves[2] = {};
    const CSelectedRegion* skin = nullptr;
    IntRect box;
    IntRect found[kMaxStrips];
};

// Adds the region's values on image row y to the row of `box` (limited to 65535).
void AddRegionRow(std::uint16_t* row, const CSelectedRegion* region, std::int32_t y, const IntRect& box)
{
    if (!region || y < region->y || y >= region->y + region->mask.height)
        return;
    const std::int32_t from = std::max(box.left, region->x);
    const std::int32_t to = std::min(box.right, region->x + region->mask.width);
    const std::uint16_t* values = region_rows::MaskRow(region->mask, y - region->y) + (from - region->x);
    std::uint16_t* out = row + (from - box.left);
    for (std::int32_t i = 0; i < to - from; ++i)
        out[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{out[i]} + values[i], 65535u));
}

void SumOnSkinRows(SumOnSkinJob& job, unsigned char* pixels, std::int32_t stride, std::int32_t top, std::int32_t bottom,
                   IntRect& found)
{
    const IntRect& box = job.box;
    const std::int32_t width = box.Width();
    found = {width, bottom, 0, top};
    for (std::int32_t j = top; j < bottom; ++j) {
        const std::int32_t y = box.top + j;
        auto* row = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(j) * stride);
        std::memset(row, 0, static_cast<std::size_t>(stride));
        AddRegionRow(row, job.halves[0], y, box);
        AddRegionRow(row, job.halves[1], y, box);
        const CSelectedRegion& skin = *job.skin;
        const std::uint16_t* limit = region_rows::MaskRow(skin.mask, y - skin.y) + (box.left - skin.x);
        for (std::int32_t i = 0; i < width; ++i)
            row[i] = std::min(row[i], limit[i]);
        std::int32_t first = 0, end = width;
        while (first < width && row[first] == 0)
            ++first;
        while (end > first && row[end - 1] == 0)
            --end;
        if (first == end)
            continue;
        found.left = std::min(found.left, first);
        found.right = std::max(found.right, end);
        found.top = std::min(found.top, j);
        found.bottom = j + 1;
    }
}

bool SumOnSkinStrip(std::int32_t stripNumber, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                    std::int32_t, TileProgressCallback)
{
    if (stripNumber < 1 || stripNumber > kMaxStrips)
        return false;
    auto& job = *static_cast<SumOnSkinJob*>(userData);
    SumOnSkinRows(job, pixels, stride, strip->strip.top, strip->strip.bottom, job.found[stripNumber - 1]);
    return true;
}

// The fused form; false when it cannot tell the result (nothing above 0 is left, the boxes do
// not meet, or memory runs out), and the caller takes the steps one by one.
bool SumOnSkin(CSelectedRegion& target, const CSelectedRegion& left, const CSelectedRegion& right,
               const CSelectedRegion& skin)
{
    SumOnSkinJob job;
    IntRect halves{};
    bool any = false;
    for (const CSelectedRegion* half : {&left, &right}) {
        if (!half->IsValid())
            continue;
        const IntRect r = half->GetRect();
        halves = any ? IntRect{std::min(halves.left, r.left), std::min(halves.top, r.top),
                               std::max(halves.right, r.right), std::max(halves.bottom, r.bottom)}
                     : r;
        job.halves[any ? 1 : 0] = half;
        any = true;
    }
    if (!any || !skin.IsValid() || !IntersectIntRect(job.box, halves, skin.GetRect()))
        return false;
    job.skin = &skin;
    for (IntRect& r : job.found)
        r = {};
    CSelectedRegion joined;
    if (!joined.mask.New(job.box.Width(), job.box.Height(), 1, 2))
        return false;
    if (!region_rows::IsLargeMask(joined.mask))
        SumOnSkinRows(job, joined.mask.GetData(), joined.mask.stride, 0, joined.mask.height, job.found[0]);
    else if (!RunTiled(SumOnSkinStrip, true, joined.mask, &job, nullptr, nullptr))
        return false;
    IntRect used{job.box.Width(), job.box.Height(), 0, 0};
    for (const IntRect& r : job.found)
        if (!r.IsEmpty())
            used = {std::min(used.left, r.left), std::min(used.top, r.top), std::max(used.right, r.right),
                    std::max(used.bottom, r.bottom)};
    if (used.IsEmpty())
        return false;
    joined.x = job.box.left + used.left;
    joined.y = job.box.top + used.top;
    if (used != IntRect{0, 0, job.box.Width(), job.box.Height()}) {
        CSelectedRegionMask trimmed;
        if (!region_rows::CopyMaskBox(joined.mask, used, trimmed))
            return false;
        joined.mask.Swap(trimmed);
    }
    target = std::move(joined);
    return true;
}

} // namespace

void SumHalvesOnSkin(CSelectedRegion& target, CSelectedRegion& left, CSelectedRegion& right,
                     const CSelectedRegion& skin)
{
    if (SumOnSkin(target, left, right, skin)) {
        left.Clear();
        right.Clear();
        return;
    }
    SumHalves(target, left, right);
    MinimumInPlace(target, skin);
}

bool FillPathIntoRegion(const char* source, CSelectedRegion& region, const PathBuilder& build,
                        const char* createStep, const char* openStep)
{
    platform::gfx::Factory* factory = ImageProcess::D2D::CreateD2DFactory();
    std::shared_ptr<platform::gfx::PathGeometry> geometry;
    HRESULT hr = factory ? factory->CreatePathGeometry(geometry) : E_FAIL;
    if (Failed(hr)) {
        Report(source, hr, createStep);
        return false;
    }
    std::shared_ptr<platform::gfx::GeometrySink> sink;
    hr = geometry->Open(sink);
    if (Failed(hr)) {
        Report(source, hr, openStep);
        return false;
    }
    build(*sink);
    if (Failed(sink->Close()))
        return false;
    CSelectedRegion drawn;
    if (!ImageProcess::CreateRegionFromPath(drawn, *geometry))
        return false;
    region = std::move(drawn);
    return true;
}

void SumHalves(CSelectedRegion& target, CSelectedRegion& left, CSelectedRegion& right)
{
    if (left.IsValid() && right.IsValid()) {
        const CSelectedRegion* both[2] = {&left, &right};
        target.CombineRegions(both, 2, CSelectedRegion::COMBINE_SUM);
    } else if (left.IsValid()) {
        target = std::move(left);
    } else if (right.IsValid()) {
        target = std::move(right);
    } else {
        target.Clear();
    }
    left.Clear();
    right.Clear();
}

std::vector<platform::gfx::PointF> PixelCentres(const LandmarkPoint* points, int count)
{
    std::vector<platform::gfx::PointF> centres(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        centres[i] = {static_cast<float>(points[i].x) + 0.5f, static_cast<float>(points[i].y) + 0.5f};
    return centres;
}

std::vector<POINT> ToPoints(const LandmarkPoint* points, int count)
{
    std::vector<POINT> out(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        out[i] = {points[i].x, points[i].y};
    return out;
}

} // namespace facedraw
