// Selected regions: a soft-edged area of the photo as an origin in image coordinates plus a
// one-channel 16-bit mask (0 outside, 65535 fully inside, between: partly inside). Mask
// pixel (i, j) stands for image pixel (x + i, y + j); outside the mask the region is 0.
// Every operation that changes a region builds a whole new mask and exchanges it in, so a
// region is never left half-changed. Regions carry no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/image_data_info.h"

// The mask of a region: an image of one 16-bit channel (allocated with NewMask).
class CSelectedRegionMask : public CImageDataInfo {
public:
    using CImageDataInfo::CImageDataInfo;
    using CImageDataInfo::operator=;
};

class CSelectedRegion {
public:
    // How CombineRegions joins the values of the listed regions at a pixel.
    enum CombineMode : std::int32_t {
        COMBINE_SUM = 0,      // sum, limited to 65535
        COMBINE_SUBTRACT = 1, // the first minus the others, not below 0
        COMBINE_MINIMUM = 2,  // the smallest (over the boxes' intersection)
        COMBINE_MEAN = 3,     // the mean, rounded to nearest (ties to even)
    };

    CSelectedRegion() = default;
    virtual ~CSelectedRegion() = default;
    CSelectedRegion(const CSelectedRegion&) = delete;
    CSelectedRegion& operator=(const CSelectedRegion&) = delete;
    CSelectedRegion(CSelectedRegion&& other) noexcept;
    CSelectedRegion& operator=(CSelectedRegion&& other) noexcept;

    // The mask is valid with storage.
    bool IsValid() const;
    // Position 0, 0 and an empty mask.
    void Clear();
    // Becomes a copy of `source` (its own mask storage); an invalid source clears it.
    void CopyFrom(const CSelectedRegion& source);
    // (x, y, x + mask width, y + mask height).
    IntRect GetRect() const;

    // Takes `image` as the mask at (x, y); the caller's image receives the former mask.
    bool SetMask(std::int32_t x, std::int32_t y, CImageDataInfo& image);
    // A width × height mask at (x, y) with every value (row padding included) set to `value`.
    bool Create(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint16_t value);
    // Shrinks the mask to the box of its non-zero values; an all-zero mask becomes one zero
    // pixel at the old position.
    bool Trim();
    // Cuts the region to the image rectangle (0, 0, width, height); false, unchanged, when
    // they do not meet.
    bool ClipTo(std::int32_t width, std::int32_t height);
    // Replaces this region by the combination of the listed regions (which may include this
    // one). A null list, an invalid first entry or no valid entry clears this region and
    // gives false; the minimum of regions that do not meet clears it and gives true.
    bool CombineRegions(const CSelectedRegion* const* regions, std::int32_t count, std::int32_t mode);

    // Feathers this region in place with the recursive Gaussian (growing it by ceil(radius)
    // on every side first when `grow`), and scales it by a factor into `destination`; both
    // are defined in imageprocess/ (gaussian_blur.cpp, resize.cpp).
    // Scale takes the origin as moved by (shiftX, shiftY) first, so a caller can scale a
    // region into other coordinates without moving (and so writing) the source.
    bool FastGaussianBlur(double radius, bool grow);
    bool Scale(CSelectedRegion& destination, double factor, std::int32_t shiftX = 0, std::int32_t shiftY = 0) const;

    // The "rgn" blob: "rgn", total length, x, y, then the mask's "img" blob.
    bool SaveToBlob(std::vector<unsigned char>& out) const;
    // Reads an "rgn" blob; a damaged blob, or one whose mask is not one 16-bit channel,
    // clears this region and gives false.
    bool LoadFromBlob(const unsigned char* bytes, std::size_t length);

    std::int32_t x = 0;
    std::int32_t y = 0;
    CSelectedRegionMask mask;
};
