// What the tests of the face-part masks share: a profile face placed from key points, a
// stand-in skin region, region comparison and a mask's weighted centre.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "face/face_detection.h"
#include "tests/face/face_builder_fixture.h"

namespace facetest {

// A profile face facing right, placed from the profile templates (no face library).
inline void FitProfile(CFace& face, const CImageDataInfo& image, int mouthIsOpen)
{
    ForgetNivraLibraryForTesting();
    FACE_DETECT_SCALE scale;
    // Eye, nose bridge, nose tip, mouth corner, lip front, chin.
    const LandmarkPoint keys[6] = {{420, 400}, {450, 390}, {485, 440}, {440, 485}, {465, 485}, {450, 540}};
    face.InitFromKeyPoints(1, mouthIsOpen, keys, 6, image, scale);
    ASSERT_EQ(face.profile, 1);
    ASSERT_EQ(face.mouthOpen, mouthIsOpen);
}

// A region no builder would draw, to tell an untouched slot from a rebuilt one.
inline void Mark(CSelectedRegion& region) { region.Create(3, 4, 2, 2, 777); }
inline bool IsMark(const CSelectedRegion& region)
{
    return region.IsValid() && region.x == 3 && region.y == 4 && region.mask.width == 2 && MaskAt(region, 3, 4) == 777;
}

// Same position, size and values.
inline bool SameRegion(const CSelectedRegion& a, const CSelectedRegion& b)
{
    if (a.IsValid() != b.IsValid())
        return false;
    if (!a.IsValid())
        return true;
    if (a.GetRect() != b.GetRect())
        return false;
    for (std::int32_t y = a.y; y < a.y + a.mask.height; ++y)
        for (std::int32_t x = a.x; x < a.x + a.mask.width; ++x)
            if (MaskAt(a, x, y) != MaskAt(b, x, y))
                return false;
    return true;
}

// Slot `both` is the sum of slots `left` and `right`.
inline bool IsUnionOf(const CFace& face, int both, int left, int right)
{
    CSelectedRegion sum;
    const CSelectedRegion* parts[2] = {&face.partRegions[left], &face.partRegions[right]};
    sum.CombineRegions(parts, 2, CSelectedRegion::COMBINE_SUM);
    return SameRegion(face.partRegions[both], sum);
}

struct MaskMoments {
    double sum = 0; // in mask units
    double x = 0;   // the weighted centre
    double y = 0;
};

inline MaskMoments Moments(const CSelectedRegion& region)
{
    MaskMoments m;
    if (!region.IsValid())
        return m;
    for (std::int32_t y = region.y; y < region.y + region.mask.height; ++y)
        for (std::int32_t x = region.x; x < region.x + region.mask.width; ++x) {
            const double v = MaskAt(region, x, y);
            m.sum += v;
            m.x += v * x;
            m.y += v * y;
        }
    if (m.sum > 0) {
        m.x /= m.sum;
        m.y /= m.sum;
    }
    return m;
}

} // namespace facetest
