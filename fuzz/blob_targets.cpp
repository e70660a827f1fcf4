// The "img" and "rgn" blobs: what loads saves and loads again to the same thing, and the
// region operations run over what loads.
#include <cstring>
#include <vector>

#include "foundation/selected_region.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"

namespace fuzz {

namespace {

bool SameImage(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels ||
        a.bytesPerChannel != b.bytesPerChannel || a.stride != b.stride)
        return false;
    return std::memcmp(a.GetData(), b.GetData(), static_cast<std::size_t>(a.stride) * a.height) == 0;
}

bool SameRegion(const CSelectedRegion& a, const CSelectedRegion& b)
{
    return a.x == b.x && a.y == b.y && SameImage(a.mask, b.mask);
}

void CheckRegion(const CSelectedRegion& region, const char* what)
{
    if (!region.IsValid())
        return;
    Check(region.mask.channels == 1 && region.mask.bytesPerChannel == 2, what);
    const IntRect box = region.GetRect();
    Check(static_cast<std::int64_t>(region.x) + region.mask.width == box.right &&
              static_cast<std::int64_t>(region.y) + region.mask.height == box.bottom,
          what);
}

} // namespace

void ImgBlob(const std::uint8_t* data, std::size_t size)
{
    CImageDataInfo image;
    if (!image.LoadFromBlob(data, size))
        return;
    Check(image.IsValid(true), "a loaded image is valid");
    Check(image.GetBlobSize(true) == size, "a loaded image saves to the size it came in");
    std::vector<unsigned char> saved(image.GetBlobSize(true));
    image.WriteBlob(saved.data());
    CImageDataInfo again;
    Check(again.LoadFromBlob(saved.data(), saved.size()), "a saved image loads");
    Check(SameImage(image, again), "a saved image loads as itself");
}

void RgnBlob(const std::uint8_t* data, std::size_t size)
{
    CSelectedRegion region;
    if (!region.LoadFromBlob(data, size))
        return;
    CheckRegion(region, "a loaded region keeps its shape");
    std::vector<unsigned char> saved;
    Check(region.SaveToBlob(saved), "a loaded region saves");
    CSelectedRegion again;
    Check(again.LoadFromBlob(saved.data(), saved.size()), "a saved region loads");
    Check(SameRegion(region, again), "a saved region loads as itself");

    // Every operation on it keeps a region that can be written down.
    const CSelectedRegion* pair[] = {&region, &again};
    for (std::int32_t mode = 0; mode < 4; ++mode) {
        CSelectedRegion combined;
        combined.CombineRegions(pair, 2, mode);
        CheckRegion(combined, "a combined region keeps its shape");
    }
    if (again.Trim())
        CheckRegion(again, "a trimmed region keeps its shape");
    const std::int32_t side = static_cast<std::int32_t>(data[size - 1]) + 1;
    if (region.ClipTo(side, side)) {
        CheckRegion(region, "a clipped region keeps its shape");
        const IntRect box = region.GetRect();
        Check(box.left >= 0 && box.top >= 0 && box.right <= side && box.bottom <= side, "a clip stays inside");
    }
}

} // namespace fuzz
