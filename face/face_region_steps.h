// The small steps the face-part builders repeat: copying landmark points into drawing points,
// feathering, joining and limiting part regions, and cutting them to the photo. An empty
// region stays empty through every step, so a drawing that failed leaves its slot empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "face/face_landmarks.h"
#include "foundation/image_data_info.h"
#include "foundation/region_in_place.h"
#include "foundation/region_mask_rows.h"
#include "foundation/selected_region.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/region_feather.h"
#include "platform/system/point.h"

namespace facesteps {

inline POINT ToPOINT(const LandmarkPoint& p) { return {p.x, p.y}; }

// The points of `from` at the listed indices.
template <std::size_t N>
void PickPoints(POINT (&out)[N], const LandmarkPoint* from, const int (&indices)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        out[i] = ToPOINT(from[indices[i]]);
}
template <std::size_t N>
void PickPoints(LandmarkPoint (&out)[N], const LandmarkPoint* from, const int (&indices)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        out[i] = from[indices[i]];
}

// Feathers with growing; an empty region is left empty rather than blurred into a zero box.
inline void Feather(CSelectedRegion& region, double radius)
{
    if (region.IsValid())
        ImageProcess::FeatherRegion(region, radius, true);
}

// The source feathered with growing into the output: FastGaussianBlurRegion's result, with one
// grown mask blurred where it lies for a source that holds a mask.
inline bool FeatherInto(const CSelectedRegion& source, CSelectedRegion& output, double radius)
{
    if (!source.IsValid())
        return ImageProcess::FastGaussianBlurRegion(source, output, radius, true);
    return ImageProcess::FeatherMaskBox(output, source.mask, source.x, source.y,
                                        {0, 0, source.mask.width, source.mask.height}, radius, false);
}

inline void ClipToImage(CSelectedRegion& region, const CImageDataInfo& image)
{
    if (region.IsValid())
        region.ClipTo(image.width, image.height);
}

// target = first (op) second; either may be the target itself. An empty first region empties
// the target; an empty second one counts as zero everywhere.
inline void Combine(CSelectedRegion& target, const CSelectedRegion& first, const CSelectedRegion& second,
                    std::int32_t mode)
{
    const CSelectedRegion* both[2] = {&first, &second};
    target.CombineRegions(both, 2, mode);
}

// The region holds a mask and every coordinate of it can be written down (as CombineRegions
// asks of the regions it joins).
inline bool HoldsPlaceableMask(const CSelectedRegion& region)
{
    return region.IsValid() && region_rows::FitsCoordinateRange(region.x, region.y, region.mask.width, region.mask.height);
}

// target = the minimum of the two: empty when either is empty, since a region limited to
// nothing holds nothing.
inline void Limit(CSelectedRegion& target, const CSelectedRegion& region, const CSelectedRegion& limit)
{
    if (!region.IsValid() || !limit.IsValid()) {
        target.Clear();
        return;
    }
    // A region limited in its own place is limited inside its own mask.
    if (&target == &region && &region != &limit && HoldsPlaceableMask(region) && HoldsPlaceableMask(limit)) {
        MinimumInPlace(target, limit);
        return;
    }
    Combine(target, region, limit, CSelectedRegion::COMBINE_MINIMUM);
}

} // namespace facesteps
