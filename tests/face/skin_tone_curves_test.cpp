// The kept skin tone curves: the tables' samples with the last one repeated, made again only
// when the samples change, even where the new tables sit at the old addresses.
#include "face/skin_tone_curves.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ImageProcess::GetSkinToneCurves;

TEST(SkinToneCurves, KeptWhileTheSamplesHoldAndMadeAgainWhenTheyChange)
{
    std::vector<std::uint16_t> raising(65536), lowering(65536);
    for (std::size_t i = 0; i < raising.size(); ++i) {
        raising[i] = static_cast<std::uint16_t>(i / 2 + 1000);
        lowering[i] = static_cast<std::uint16_t>(65535 - i);
    }
    ImageProcess::PrecalcData tables;
    tables.curves[ImageProcess::PCD_CURVE_SKIN_TONE_A][1] = raising.data();
    tables.curves[ImageProcess::PCD_CURVE_SKIN_TONE_B][1] = lowering.data();

    const auto first = GetSkinToneCurves(tables);
    ASSERT_EQ(first->raising.size(), 65537u);
    ASSERT_EQ(first->lowering.size(), 65537u);
    EXPECT_TRUE(std::equal(raising.begin(), raising.end(), first->raising.begin()));
    EXPECT_TRUE(std::equal(lowering.begin(), lowering.end(), first->lowering.begin()));
    EXPECT_EQ(first->raising[65536], raising[65535]);
    EXPECT_EQ(first->lowering[65536], lowering[65535]);
    EXPECT_EQ(GetSkinToneCurves(tables), first);

    for (std::vector<std::uint16_t>* changed : {&raising, &lowering}) {
        (*changed)[40000] ^= 0x5555;
        const auto again = GetSkinToneCurves(tables);
        EXPECT_NE(again, first);
        EXPECT_EQ(again->raising[40000], raising[40000]);
        EXPECT_EQ(again->lowering[40000], lowering[40000]);
    }
}

} // namespace
