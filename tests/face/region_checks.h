// Checks on the masks the face's region builders make.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "imageprocess/gaussian_blur.h"
#include "imageprocess/region_drawing.h"
#include "tests/face/face_builder_fixture.h"

namespace facetest {

// Every pixel of `region` is at most the value of `bound` there (so 0 wherever `bound` is 0).
inline testing::AssertionResult WithinRegion(const CSelectedRegion& region, const CSelectedRegion& bound)
{
    for (std::int32_t j = 0; j < region.mask.height; ++j) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(0, j));
        for (std::int32_t i = 0; i < region.mask.width; ++i)
            if (row[i] > MaskAt(bound, region.x + i, region.y + j))
                return testing::AssertionFailure() << "at " << region.x + i << "," << region.y + j << ": " << row[i]
                                                   << " > " << MaskAt(bound, region.x + i, region.y + j);
    }
    return testing::AssertionSuccess();
}

// The mask-weighted centre of the region.
inline CVector RegionCentre(const CSelectedRegion& region)
{
    double sum = 0, sx = 0, sy = 0;
    for (std::int32_t j = 0; j < region.mask.height; ++j) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(region.mask.GetPixelPtr(0, j));
        for (std::int32_t i = 0; i < region.mask.width; ++i) {
            sum += row[i];
            sx += static_cast<double>(row[i]) * (region.x + i);
            sy += static_cast<double>(row[i]) * (region.y + j);
        }
    }
    return sum > 0 ? CVector{sx / sum, sy / sum} : CVector{};
}

// A filled ellipse inside the rectangle, feathered: a stand-in skin region.
inline CSelectedRegion SoftEllipse(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                                   double feather)
{
    CSelectedRegion skin;
    EXPECT_TRUE(ImageProcess::GenerateRegionFromEllipse(skin, {left, top, width, height}));
    EXPECT_TRUE(skin.FastGaussianBlur(feather, true));
    return skin;
}

} // namespace facetest
