#include "imageprocess/region_cut_out.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/tile_runner.h"
#include "imageprocess/kept_images.h"

namespace {

// A row's first and one-past-last columns (mask coordinates) of values above 0; first >=
// end when there are none.
struct Extent {
    std::int32_t first = 0, end = 0;
};

// Per mask row: where the region's own values lie, and where the values less the cut-outs lie
// over the whole row and over the image's columns.
struct RowExtents {
    Extent own, cut, inImage;
};

struct ScanJob {
    const CSelectedRegion* region = nullptr;
    const std::vector<const CSelectedRegion*>* cuts = nullptr;
    std::int32_t imageLeft = 0, imageRight = 0; // the image's columns in mask coordinates
    std::int32_t imageTop = 0, imageBottom = 0; // and its rows
    RowExtents* rows = nullptr;
};

const std::uint16_t* Row(const CSelectedRegion& region, std::int32_t y)
{
    return reinterpret_cast<const std::uint16_t*>(region.mask.GetData() +
                                                  static_cast<std::ptrdiff_t>(y) * region.mask.stride);
}

Extent Find(const std::uint16_t* values, std::int32_t from, std::int32_t to)
{
    Extent e{from, to};
    while (e.first < to && values[e.first] == 0)
        ++e.first;
    while (e.end > e.first && values[e.end - 1] == 0)
        --e.end;
    return e;
}

// Mask row y less every cut-out that meets it (each taken away in turn, stopping at 0, is the
// same as their sum taken away once), into `out`; false when no cut-out meets the row.
bool CutRow(const CSelectedRegion& region, const std::vector<const CSelectedRegion*>& cuts, std::int32_t y,
            std::int32_t from, std::int32_t to, std::uint16_t* out)
{
    const std::int32_t imageY = region.y + y;
    bool met = false;
    for (const CSelectedRegion* cut : cuts) {
        if (imageY < cut->y || imageY >= cut->y + cut->mask.height)
            continue;
        const std::int32_t left = std::max(from, cut->x - region.x);
        const std::int32_t right = std::min(to, cut->x + cut->mask.width - region.x);
        if (left >= right)
            continue;
        if (!met)
            std::memcpy(out + from, Row(region, y) + from, static_cast<std::size_t>(to - from) * 2);
        met = true;
        const std::uint16_t* c = Row(*cut, imageY - cut->y) + (region.x - cut->x);
        for (std::int32_t x = left; x < right; ++x)
            out[x] = static_cast<std::uint16_t>(out[x] > c[x] ? out[x] - c[x] : 0);
    }
    return met;
}

bool ScanStrip(std::int32_t, TILE_JOB* strip, std::int32_t width, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const ScanJob*>(userData);
    std::vector<std::uint16_t> buffer(static_cast<std::size_t>(width));
    for (std::int32_t y = strip->strip.top; y < strip->strip.bottom; ++y) {
        RowExtents& r = job.rows[y];
        const std::uint16_t* own = Row(*job.region, y);
        r.own = Find(own, 0, width);
        const std::uint16_t* cut = own;
        if (r.own.first < r.own.end && CutRow(*job.region, *job.cuts, y, r.own.first, r.own.end, buffer.data()))
            cut = buffer.data();
        r.cut = r.own.first < r.own.end ? Find(cut, r.own.first, r.own.end) : Extent{};
        r.inImage = {};
        if (y >= job.imageTop && y < job.imageBottom)
            r.inImage = Find(cut, std::max(r.cut.first, job.imageLeft), std::min(r.cut.end, job.imageRight));
    }
    return true;
}

struct CopyJob {
    const CSelectedRegion* region = nullptr;
    const std::vector<const CSelectedRegion*>* cuts = nullptr;
    IntRect box; // in mask coordinates
};

bool CopyStrip(std::int32_t, TILE_JOB* strip, std::int32_t width, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
               std::int32_t, TileProgressCallback)
{
    const auto& job = *static_cast<const CopyJob*>(userData);
    std::vector<std::uint16_t> buffer(static_cast<std::size_t>(job.region->mask.width));
    for (std::int32_t y = strip->strip.top; y < strip->strip.bottom; ++y) {
        const std::int32_t from = y + job.box.top;
        const std::uint16_t* source = Row(*job.region, from);
        if (CutRow(*job.region, *job.cuts, from, job.box.left, job.box.right, buffer.data()))
            source = buffer.data();
        unsigned char* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        std::memcpy(row, source + job.box.left, static_cast<std::size_t>(width) * 2);
        std::memset(row + static_cast<std::size_t>(width) * 2, 0, static_cast<std::size_t>(stride) - width * 2u);
    }
    return true;
}

// The union of the rows' extents chosen by `pick` over rows [top, bottom), in mask coordinates.
template <typename Pick>
IntRect Union(const std::vector<RowExtents>& rows, std::int32_t top, std::int32_t bottom, Pick pick)
{
    IntRect box{0, 0, 0, 0};
    bool any = false;
    for (std::int32_t y = top; y < bottom; ++y) {
        const Extent& e = pick(rows[static_cast<std::size_t>(y)]);
        if (e.first >= e.end)
            continue;
        box = any ? IntRect{std::min(box.left, e.first), box.top, std::max(box.right, e.end), y + 1}
                  : IntRect{e.first, y, e.end, y + 1};
        any = true;
    }
    return box;
}

IntRect Meet(const IntRect& a, const IntRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

namespace ImageProcess {

bool ClipAndCutOut(CSelectedRegion& region, bool trimFirst, std::int32_t width, std::int32_t height,
                   const CSelectedRegion* const* cuts, std::int32_t count)
{
    if (!region.IsValid() || width <= 0 || height <= 0)
        return false;
    std::vector<const CSelectedRegion*> valid;
    for (std::int32_t k = 0; k < count; ++k) {
        if (cuts[k] == &region)
            return false;
        if (cuts[k] && cuts[k]->IsValid())
            valid.push_back(cuts[k]);
    }
    const CSelectedRegionMask& mask = region.mask;
    const IntRect whole{0, 0, mask.width, mask.height};
    const IntRect image = Meet(whole, {-region.x, -region.y, width - region.x, height - region.y});
    std::vector<RowExtents> rows(static_cast<std::size_t>(mask.height));
    ScanJob scan{&region, &valid, image.left, std::max(image.left, image.right), image.top,
                 std::max(image.top, image.bottom), rows.data()};
    if (!RunTiled(ScanStrip, true, mask, &scan, nullptr, nullptr))
        return false;

    // The steps one by one, in mask coordinates: the trim (a region of no value above 0 becomes
    // one zero pixel at its corner), the clip (which fails, leaving the box, when the box
    // misses the image), and the trim of what the cut-outs leave inside the box.
    const IntRect own = Union(rows, 0, mask.height, [](const RowExtents& r) { return r.own; });
    IntRect box = whole;
    if (trimFirst)
        box = own.IsEmpty() ? IntRect{0, 0, 1, 1} : own;
    const IntRect clipped = Meet(box, image);
    IntRect kept;
    if (!clipped.IsEmpty()) {
        box = clipped;
        kept = Union(rows, box.top, box.bottom, [](const RowExtents& r) { return r.inImage; });
    } else {
        kept = Meet(Union(rows, box.top, box.bottom, [](const RowExtents& r) { return r.cut; }), box);
    }
    if (kept.IsEmpty()) {
        const std::int32_t x = region.x + box.left, y = region.y + box.top;
        GiveToKeptImages(region.mask);
        return region.Create(x, y, 1, 1, 0);
    }

    CSelectedRegion result;
    {
        CKeptImages storage;
        if (storage.New(0, kept.Width(), kept.Height(), 1, 2))
            result.mask.Swap(storage[0]);
    }
    if (!result.mask.New(kept.Width(), kept.Height(), 1, 2))
        return false;
    CopyJob copy{&region, &valid, kept};
    if (!RunTiled(CopyStrip, true, result.mask, &copy, nullptr, nullptr))
        return false;
    result.x = region.x + kept.left;
    result.y = region.y + kept.top;
    GiveToKeptImages(region.mask);
    region = std::move(result);
    return true;
}

} // namespace ImageProcess
