#include "foundation/selected_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/blob_fields.h"
#include "foundation/diagnostics.h"
#include "foundation/region_mask_rows.h"
#include "foundation/tile_runner.h"

namespace {

using region_rows::CopyMaskBox;
using region_rows::FitsCoordinateRange;
using region_rows::IsLargeMask;
using region_rows::MaskRow;

constexpr std::size_t kRgnHeaderSize = 15;

std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The part of image row `row` between columns [from, to) that lies on the region's mask:
// the first column it covers, how many, and the mask values there.
struct Span {
    std::int32_t first = 0;
    std::int32_t count = 0;
    const std::uint16_t* values = nullptr;
};

Span RegionSpan(const CSelectedRegion& region, std::int32_t row, std::int32_t from, std::int32_t to)
{
    Span span;
    const std::int64_t maskRow = static_cast<std::int64_t>(row) - region.y;
    if (maskRow < 0 || maskRow >= region.mask.height)
        return span;
    const std::int64_t left = std::max<std::int64_t>(from, region.x);
    const std::int64_t right = std::min<std::int64_t>(to, static_cast<std::int64_t>(region.x) + region.mask.width);
    if (left >= right)
        return span;
    span.first = static_cast<std::int32_t>(left);
    span.count = static_cast<std::int32_t>(right - left);
    span.values = MaskRow(region.mask, static_cast<std::int32_t>(maskRow)) + (left - region.x);
    return span;
}

// The rows of a combination of regions over `box`: the mode's value at each pixel, held to
// 0..65535, then zeros to the stride.
struct CombineJob {
    const std::vector<const CSelectedRegion*>* valid = nullptr;
    IntRect box;
    std::int32_t mode = 0;
};

void CombineRows(const CombineJob& job, unsigned char* pixels, std::int32_t stride, std::int32_t top,
                 std::int32_t bottom)
{
    const std::vector<const CSelectedRegion*>& valid = *job.valid;
    const IntRect& box = job.box;
    const std::int32_t mode = job.mode;
    const std::int32_t width = box.Width();
    const double n = static_cast<double>(valid.size());
    std::vector<std::int64_t> row(static_cast<std::size_t>(width));
    for (std::int32_t j = top; j < bottom; ++j) {
        const std::int32_t imageRow = box.top + j;
        std::fill(row.begin(), row.end(), 0);
        const Span first = RegionSpan(*valid[0], imageRow, box.left, box.right);
        for (std::int32_t i = 0; i < first.count; ++i)
            row[first.first - box.left + i] = first.values[i];
        for (std::size_t k = 1; k < valid.size(); ++k) {
            const Span span = RegionSpan(*valid[k], imageRow, box.left, box.right);
            std::int64_t* at = row.data() + (span.count > 0 ? span.first - box.left : 0);
            if (mode == CSelectedRegion::COMBINE_SUM || mode == CSelectedRegion::COMBINE_MEAN) {
                for (std::int32_t i = 0; i < span.count; ++i)
                    at[i] += span.values[i];
            } else if (mode == CSelectedRegion::COMBINE_SUBTRACT) {
                // Subtracting stops at 0; taking max(..., 0) at the end gives the same value.
                for (std::int32_t i = 0; i < span.count; ++i)
                    at[i] -= span.values[i];
            } else {
                // Outside this region's mask its value is 0, and so is the minimum.
                const std::int32_t spanEnd = span.count > 0 ? span.first - box.left + span.count : 0;
                const std::int32_t spanStart = span.count > 0 ? span.first - box.left : 0;
                for (std::int32_t i = 0; i < width; ++i) {
                    if (i < spanStart || i >= spanEnd)
                        row[i] = 0;
                    else
                        row[i] = std::min<std::int64_t>(row[i], span.values[i - spanStart]);
                }
            }
        }
        auto* out = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(j) * stride);
        for (std::int32_t i = 0; i < width; ++i) {
            std::int64_t value = row[i];
            if (mode == CSelectedRegion::COMBINE_MEAN)
                value = static_cast<std::int64_t>(std::nearbyint(static_cast<float>(value) / static_cast<float>(n)));
            out[i] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 65535));
        }
        std::memset(out + width, 0, static_cast<std::size_t>(stride) - static_cast<std::size_t>(width) * 2);
    }
}

bool CombineStrip(std::int32_t, TILE_JOB* strip, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion*, std::int32_t,
                  std::int32_t, TileProgressCallback)
{
    CombineRows(*static_cast<const CombineJob*>(userData), pixels, stride, strip->strip.top, strip->strip.bottom);
    return true;
}

} // namespace

CSelectedRegion::CSelectedRegion(CSelectedRegion&& other) noexcept : x(other.x), y(other.y)
{
    mask.Swap(other.mask);
    other.Clear();
}

CSelectedRegion& CSelectedRegion::operator=(CSelectedRegion&& other) noexcept
{
    if (this != &other) {
        Clear();
        x = other.x;
        y = other.y;
        mask.Swap(other.mask);
        other.Clear();
    }
    return *this;
}

bool CSelectedRegion::IsValid() const { return mask.IsValid(true); }

void CSelectedRegion::Clear()
{
    x = 0;
    y = 0;
    mask.Empty();
}

void CSelectedRegion::CopyFrom(const CSelectedRegion& source)
{
    if (!source.IsValid()) {
        Clear();
        return;
    }
    x = source.x;
    y = source.y;
    mask = source.mask;
}

IntRect CSelectedRegion::GetRect() const
{
    return IntRect{x, y, Saturate(static_cast<std::int64_t>(x) + mask.width),
                   Saturate(static_cast<std::int64_t>(y) + mask.height)};
}

bool CSelectedRegion::SetMask(std::int32_t x_, std::int32_t y_, CImageDataInfo& image)
{
    if (!image.IsValid(true) || !FitsCoordinateRange(x_, y_, image.width, image.height))
        return false;
    x = x_;
    y = y_;
    mask.Swap(image);
    return true;
}

bool CSelectedRegion::Create(std::int32_t x_, std::int32_t y_, std::int32_t width, std::int32_t height,
                             std::uint16_t value)
{
    Clear();
    if (!FitsCoordinateRange(x_, y_, width, height) || !mask.NewMask(width, height))
        return false;
    x = x_;
    y = y_;
    if (value != 0) {
        auto* words = reinterpret_cast<std::uint16_t*>(mask.GetData());
        std::fill(words, words + static_cast<std::size_t>(mask.stride) / 2 * static_cast<std::size_t>(mask.height),
                  value);
    }
    return true;
}

bool CSelectedRegion::Trim()
{
    if (!IsValid() || !FitsCoordinateRange(x, y, mask.width, mask.height))
        return false;
    return region_rows::TrimRegionWithin(*this, IntRect{0, 0, mask.width, mask.height});
}

bool CSelectedRegion::ClipTo(std::int32_t width, std::int32_t height)
{
    if (!IsValid() || width <= 0 || height <= 0 || !FitsCoordinateRange(x, y, mask.width, mask.height))
        return false;
    const IntRect box = GetRect();
    IntRect inside;
    if (!IntersectIntRect(inside, box, IntRect{0, 0, width, height}))
        return false;
    if (inside == box)
        return true;
    CSelectedRegionMask clipped;
    const IntRect inMask{inside.left - x, inside.top - y, inside.right - x, inside.bottom - y};
    if (!CopyMaskBox(mask, inMask, clipped))
        return false;
    x = inside.left;
    y = inside.top;
    mask.Swap(clipped);
    return true;
}

bool CSelectedRegion::CombineRegions(const CSelectedRegion* const* regions, std::int32_t count, std::int32_t mode)
{
    CFunctionTimeCost timing("CSelectedRegion::CombineRegions");
    if (regions == nullptr) {
        Clear();
        return false;
    }
    std::vector<const CSelectedRegion*> valid;
    for (std::int32_t i = 0; i < count; ++i) {
        const CSelectedRegion* region = regions[i];
        if (region == nullptr || !region->IsValid() ||
            !FitsCoordinateRange(region->x, region->y, region->mask.width, region->mask.height)) {
            if (i == 0) {
                Clear();
                return false;
            }
            continue;
        }
        valid.push_back(region);
    }
    if (valid.empty()) {
        Clear();
        return false;
    }

    IntRect box = valid[0]->GetRect();
    if (mode == COMBINE_SUM || mode == COMBINE_MEAN) {
        for (std::size_t k = 1; k < valid.size(); ++k) {
            const IntRect other = valid[k]->GetRect();
            box = IntRect{std::min(box.left, other.left), std::min(box.top, other.top),
                          std::max(box.right, other.right), std::max(box.bottom, other.bottom)};
        }
    } else if (mode == COMBINE_MINIMUM) {
        for (std::size_t k = 1; k < valid.size(); ++k) {
            if (!IntersectIntRect(box, box, valid[k]->GetRect())) {
                Clear();
                return true;
            }
        }
    }
    if (static_cast<std::int64_t>(box.right) - box.left > std::numeric_limits<std::int32_t>::max() ||
        static_cast<std::int64_t>(box.bottom) - box.top > std::numeric_limits<std::int32_t>::max())
        return false;

    CSelectedRegionMask combined;
    if (!combined.New(box.Width(), box.Height(), 1, 2))
        return false;
    CombineJob job{&valid, box, mode};
    if (!IsLargeMask(combined))
        CombineRows(job, combined.GetData(), combined.stride, 0, combined.height);
    else if (!RunTiled(CombineStrip, true, combined, &job, nullptr, nullptr))
        return false;

    x = box.left;
    y = box.top;
    mask.Swap(combined);
    return Trim();
}

bool CSelectedRegion::SaveToBlob(std::vector<unsigned char>& out) const
{
    const std::uint64_t total = static_cast<std::uint64_t>(mask.GetBlobSize(true)) + kRgnHeaderSize;
    if (total >= kMaxImageStorage)
        return false;
    out.resize(static_cast<std::size_t>(total));
    out[0] = 'r';
    out[1] = 'g';
    out[2] = 'n';
    WriteBlobU32(out.data() + 3, static_cast<std::uint32_t>(total));
    WriteBlobI32(out.data() + 7, x);
    WriteBlobI32(out.data() + 11, y);
    mask.WriteBlob(out.data() + kRgnHeaderSize);
    return true;
}

bool CSelectedRegion::LoadFromBlob(const unsigned char* bytes, std::size_t length)
{
    CSelectedRegionMask loaded;
    const bool ok = bytes != nullptr && length > kRgnHeaderSize && bytes[0] == 'r' && bytes[1] == 'g' &&
                    bytes[2] == 'n' && ReadBlobU32(bytes + 3) == length &&
                    loaded.LoadFromBlob(bytes + kRgnHeaderSize, length - kRgnHeaderSize) && loaded.channels == 1 &&
                    loaded.bytesPerChannel == 2 &&
                    FitsCoordinateRange(ReadBlobI32(bytes + 7), ReadBlobI32(bytes + 11), loaded.width, loaded.height);
    if (!ok) {
        Clear();
        return false;
    }
    x = ReadBlobI32(bytes + 7);
    y = ReadBlobI32(bytes + 11);
    mask.Empty();
    mask.Swap(loaded);
    return true;
}
