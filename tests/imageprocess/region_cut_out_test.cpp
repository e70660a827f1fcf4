// Clipping and cutting out in one pass gives, byte for byte, what the steps one by one give:
// over regions inside, across and outside the image, empty ones, and cut-outs that take all.
#include "imageprocess/region_cut_out.h"

#include <vector>

#include <gtest/gtest.h>

#include "foundation/region_in_place.h"
#include "test_images.h"

namespace {

std::vector<unsigned char> Blob(const CSelectedRegion& region)
{
    std::vector<unsigned char> bytes;
    if (region.IsValid()) {
        EXPECT_TRUE(region.SaveToBlob(bytes));
    }
    return bytes;
}

// A noise region at (x, y) whose outer `margin` pixels are zero (so that trimming shows).
CSelectedRegion Region(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t margin,
                       unsigned seed, bool zero = false)
{
    CSelectedRegion region;
    region.Create(x, y, width, height, 0);
    if (zero)
        return region;
    const CImageDataInfo noise = testimages::Noise(width - 2 * margin, height - 2 * margin, 1, 2, seed);
    noise.CopyRect(region.mask, margin, margin, 0, 0, noise.width, noise.height);
    return region;
}

TEST(RegionCutOut, GivesWhatTrimClipAndSubtractGive)
{
    constexpr std::int32_t kWidth = 60, kHeight = 40;
    const CSelectedRegion bigCut = Region(-10, -10, 90, 70, 0, 3);
    CSelectedRegion fullCut;
    fullCut.Create(-10, -10, 90, 70, 65535);
    const CSelectedRegion smallCut = Region(20, 10, 15, 12, 1, 4);
    const CSelectedRegion edgeCut = Region(-5, 30, 20, 20, 0, 5);
    const struct {
        const char* what;
        CSelectedRegion region;
        std::vector<const CSelectedRegion*> cuts;
    } cases[] = {
        {"inside", Region(5, 6, 30, 20, 3, 1), {&smallCut}},
        {"across the edges", Region(-8, -6, 80, 55, 4, 2), {&smallCut, &edgeCut}},
        {"no cut-outs", Region(-8, 20, 30, 40, 2, 6), {}},
        {"taken whole", Region(5, 6, 30, 20, 3, 7), {&fullCut}},
        {"taken by noise", Region(2, 3, 40, 30, 0, 8), {&bigCut, &smallCut}},
        {"outside", Region(70, 50, 12, 9, 2, 9), {&smallCut}},
        {"outside, zero", Region(-30, 5, 12, 9, 0, 0, true), {}},
        {"inside, zero", Region(3, 4, 12, 9, 0, 0, true), {&smallCut}},
        {"zero rows inside only", Region(-20, -20, 30, 30, 0, 0, true), {}},
        {"large", Region(-100, -50, 1500, 900, 30, 10), {&smallCut, &edgeCut}},
    };
    for (const auto& c : cases) {
        for (const bool trimFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << ", trim first " << trimFirst);
            CSelectedRegion expected, got;
            expected.CopyFrom(c.region);
            got.CopyFrom(c.region);
            if (trimFirst) {
                ASSERT_TRUE(expected.Trim());
            }
            expected.ClipTo(kWidth, kHeight);
            ASSERT_TRUE(SubtractRegionsInPlace(expected, c.cuts.data(), static_cast<std::int32_t>(c.cuts.size())));
            ASSERT_TRUE(ImageProcess::ClipAndCutOut(got, trimFirst, kWidth, kHeight, c.cuts.data(),
                                                    static_cast<std::int32_t>(c.cuts.size())));
            EXPECT_EQ(got.GetRect(), expected.GetRect());
            EXPECT_EQ(Blob(got), Blob(expected));
        }
    }
}

TEST(RegionCutOut, RefusesAnEmptyRegionAndItselfAsACutOut)
{
    CSelectedRegion empty;
    EXPECT_FALSE(ImageProcess::ClipAndCutOut(empty, true, 10, 10, nullptr, 0));
    CSelectedRegion region = Region(0, 0, 8, 8, 1, 2);
    const std::vector<unsigned char> before = Blob(region);
    const CSelectedRegion* self[1] = {&region};
    EXPECT_FALSE(ImageProcess::ClipAndCutOut(region, false, 10, 10, self, 1));
    EXPECT_EQ(Blob(region), before);
}

} // namespace
