#include "foundation/region_mask_rows.h"

#include <algorithm>
#include <cstring>

#include "foundation/tile_runner.h"

namespace region_rows {

namespace {

constexpr std::int32_t kMaxStrips = 16;

// The box of the non-zero values in rows [top, bottom) of `width` 16-bit values a row from
// `pixels` on; top -1 when there are none.
IntRect NonZeroRows(const unsigned char* pixels, std::int32_t stride, std::int32_t width, std::int32_t top,
                    std::int32_t bottom)
{
    IntRect box{width, -1, 0, 0};
    for (std::int32_t j = top; j < bottom; ++j) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(j) * stride);
        std::int32_t first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width)
            continue;
        std::int32_t last = width - 1;
        while (row[last] == 0)
            --last;
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last + 1);
        if (box.top < 0)
            box.top = j;
        box.bottom = j + 1;
    }
    return box;
}

// Each strip's box, in the slot of its strip number.
struct NonZeroScan {
    IntRect found[kMaxStrips];
};

bool NonZeroStrip(std::int32_t stripNumber, TILE_JOB* strip, std::int32_t width, std::int32_t, std::int32_t,
                  std::int32_t, std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*,
                  std::int32_t, std::int32_t, TileProgressCallback)
{
    auto& scan = *static_cast<NonZeroScan*>(userData);
    if (stripNumber < 1 || stripNumber > kMaxStrips)
        return false;
    scan.found[stripNumber - 1] = NonZeroRows(pixels, stride, width, strip->strip.top, strip->strip.bottom);
    return true;
}

// The rows of a mask box copy: the box's part of each source row, then zeros to the stride.
struct BoxCopy {
    const CImageDataInfo* from = nullptr;
    IntRect box;
};

void CopyBoxRows(const BoxCopy& job, unsigned char* pixels, std::int32_t stride, std::int32_t top, std::int32_t bottom)
{
    const std::size_t rowBytes = static_cast<std::size_t>(job.box.Width()) * sizeof(std::uint16_t);
    for (std::int32_t j = top; j < bottom; ++j) {
        unsigned char* row = pixels + static_cast<std::ptrdiff_t>(j) * stride;
        std::memcpy(row, MaskRow(*job.from, job.box.top + j) + job.box.left, rowBytes);
        std::memset(row + rowBytes, 0, static_cast<std::size_t>(stride) - rowBytes);
    }
}

bool CopyBoxStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                  std::int32_t, TileProgressCallback)
{
    CopyBoxRows(*static_cast<const BoxCopy*>(userData), pixels, stride, strip->strip.top, strip->strip.bottom);
    return true;
}

} // namespace

IntRect NonZeroBox(const CImageDataInfo& mask, const IntRect& within)
{
    const std::int32_t width = within.Width(), height = within.Height();
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(MaskRow(mask, within.top) + within.left);
    IntRect box{width, -1, 0, 0};
    NonZeroScan scan;
    for (IntRect& r : scan.found)
        r = box;
    // The rows the scan reads, counted as the whole mask is.
    const bool large = static_cast<std::size_t>(mask.stride) * static_cast<std::size_t>(height) >= kLargeMaskBytes;
    if (!large || !RunTiledImage16(NonZeroStrip, true, width, height, 1, mask.stride,
                                   const_cast<unsigned char*>(pixels), &scan, nullptr, nullptr)) {
        box = NonZeroRows(pixels, mask.stride, width, 0, height);
    } else {
        for (const IntRect& r : scan.found) {
            if (r.top < 0)
                continue;
            box.left = std::min(box.left, r.left);
            box.right = std::max(box.right, r.right);
            if (box.top < 0 || r.top < box.top)
                box.top = r.top;
            box.bottom = std::max(box.bottom, r.bottom);
        }
    }
    if (box.top < 0)
        return box;
    return IntRect{box.left + within.left, box.top + within.top, box.right + within.left, box.bottom + within.top};
}

bool CopyMaskBox(const CImageDataInfo& from, const IntRect& box, CSelectedRegionMask& to)
{
    if (!to.New(box.Width(), box.Height(), 1, 2))
        return false;
    BoxCopy job{&from, box};
    if (!IsLargeMask(to)) {
        CopyBoxRows(job, to.GetData(), to.stride, 0, to.height);
        return true;
    }
    // The strips also share the fresh storage's first touch.
    return RunTiled(CopyBoxStrip, true, to, &job, nullptr, nullptr);
}

bool TrimRegionWithin(CSelectedRegion& region, const IntRect& within)
{
    const IntRect used = NonZeroBox(region.mask, within);
    if (used.top < 0)
        return region.Create(region.x + within.left, region.y + within.top, 1, 1, 0);
    if (used == IntRect{0, 0, region.mask.width, region.mask.height})
        return true;
    CSelectedRegionMask trimmed;
    if (!CopyMaskBox(region.mask, used, trimmed))
        return false;
    region.x += used.left;
    region.y += used.top;
    region.mask.Swap(trimmed);
    return true;
}

} // namespace region_rows
