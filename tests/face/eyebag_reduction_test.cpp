// Eye-bag reduction on a flat synthetic face with a dark patch under the "eye", with regions
// the tests make themselves: a hard heal disc and a soft eye-bag disc around it.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "face/eyebag_reduction.h"
#include "tests/face/healing_images.h"

namespace {

using healtest::Sample;

constexpr int kSide = 96;
constexpr double kFaceSize = 30;

// Skin level everywhere, darker in a disc of radius 8 around (cx, cy).
CImageDataInfo DarkPatch(int channels, int bytesPerChannel, int cx, int cy)
{
    const double scale = bytesPerChannel == 2 ? 257.0 : 1.0;
    return healtest::MakeImage(kSide, kSide, channels, bytesPerChannel, [=](int x, int y, int c) {
        if (c == 3)
            return static_cast<std::uint32_t>(255 * scale);
        const bool dark = std::hypot(x - cx, y - cy) < 8;
        return static_cast<std::uint32_t>(((dark ? 120 : 170) + 10 * c) * scale);
    });
}

// A hard disc of radius 12, or a soft one of radius 24 (full inside 14, fading to 0 at 24),
// each with its mask box at the disc's box.
void Disc(CSelectedRegion& region, int cx, int cy, bool soft)
{
    const int radius = soft ? 24 : 12;
    ASSERT_TRUE(region.Create(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1, 0));
    for (int j = 0; j <= 2 * radius; ++j)
        for (int i = 0; i <= 2 * radius; ++i) {
            const double d = std::hypot(i - radius, j - radius);
            double v = d < radius ? 1.0 : 0.0;
            if (soft)
                v = std::clamp((radius - d) / 10.0, 0.0, 1.0);
            *reinterpret_cast<std::uint16_t*>(region.mask.GetPixelPtr(i, j)) =
                static_cast<std::uint16_t>(std::lround(v * 65535));
        }
}

class EyebagReduction : public healtest::WithImageLibrary, public testing::WithParamInterface<int> {};

TEST_P(EyebagReduction, LightensTheBagAndLeavesEverythingOutsideItsMask)
{
    const int bytes = GetParam();
    CImageDataInfo image = DarkPatch(bytes == 1 ? 3 : 4, bytes, 48, 50);
    const CImageDataInfo before = healtest::Copy(image);
    CSelectedRegion heal, bag;
    Disc(heal, 48, 50, false);
    Disc(bag, 48, 50, true);
    ASSERT_TRUE(ImageProcess::ReduceEyebag(image, 1.0, kFaceSize, heal, bag));
    EXPECT_EQ(heal.x, 36); // back in its place
    EXPECT_EQ(heal.y, 38);

    // The dark centre comes up most of the way towards the skin around it.
    const double unit = bytes == 2 ? 257.0 : 1.0;
    EXPECT_GT(Sample(image, 48, 50, 1) / unit, 155);
    EXPECT_LE(Sample(image, 48, 50, 1) / unit, 200);
    int changedOutside = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (std::hypot(x - 48, y - 50) >= 24)
                for (int c = 0; c < image.channels; ++c)
                    changedOutside += Sample(image, x, y, c) != Sample(before, x, y, c);
    EXPECT_EQ(changedOutside, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, EyebagReduction, testing::Values(1, 2),
                         [](const auto& info) { return info.param == 2 ? "Bits16" : "Bits8"; });

class EyebagReductionEdges : public healtest::WithImageLibrary {};

TEST_F(EyebagReductionEdges, AnEyeBagReachingOutsideIsSkippedOneEndingAtTheBorderIsNot)
{
    // The soft disc's box is 49 wide: centred at 72 it ends at 97 (outside), at 71 at 96.
    for (const auto& [cx, applied] : {std::pair{72, false}, std::pair{71, true}}) {
        CImageDataInfo image = DarkPatch(3, 2, cx, 50);
        const CImageDataInfo before = healtest::Copy(image);
        CSelectedRegion heal, bag;
        Disc(heal, cx, 50, false);
        Disc(bag, cx, 50, true);
        EXPECT_EQ(ImageProcess::ReduceEyebag(image, 0.8, kFaceSize, heal, bag), applied) << cx;
        EXPECT_EQ(Sample(image, cx, 50, 2) != Sample(before, cx, 50, 2), applied) << cx;
        EXPECT_EQ(heal.x, cx - 12);
    }
}

TEST_F(EyebagReductionEdges, WithoutHealingDataNothingChangesAndTheHealAreaStays)
{
    CImageDataInfo image = DarkPatch(3, 1, 48, 50);
    const CImageDataInfo before = healtest::Copy(image);
    CSelectedRegion empty, bag, invalid;
    ASSERT_TRUE(empty.Create(40, 41, 10, 10, 0)); // no pixel to heal
    Disc(bag, 48, 50, true);
    EXPECT_FALSE(ImageProcess::ReduceEyebag(image, 1.0, kFaceSize, empty, bag));
    EXPECT_EQ(empty.x, 40);
    EXPECT_EQ(empty.y, 41);
    EXPECT_FALSE(ImageProcess::ReduceEyebag(image, 1.0, kFaceSize, invalid, bag));
    int changed = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            changed += Sample(image, x, y, 0) != Sample(before, x, y, 0);
    EXPECT_EQ(changed, 0);
}

TEST_F(EyebagReductionEdges, NoAmountGivesThePhotoBack)
{
    CImageDataInfo image = DarkPatch(4, 2, 48, 50);
    const CImageDataInfo before = healtest::Copy(image);
    CSelectedRegion heal, bag;
    Disc(heal, 48, 50, false);
    Disc(bag, 48, 50, true);
    EXPECT_TRUE(ImageProcess::ReduceEyebag(image, 0.0, kFaceSize, heal, bag));
    int changed = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 4; ++c)
                changed += Sample(image, x, y, c) != Sample(before, x, y, c);
    EXPECT_EQ(changed, 0);
}

} // namespace

TEST_F(EyebagReductionEdges, HealingDataMadeBeforehandGivesTheSamePhoto)
{
    for (int bytes : {1, 2}) {
        SCOPED_TRACE(bytes);
        CImageDataInfo plain = DarkPatch(3, bytes, 48, 50);
        CImageDataInfo prepared = healtest::Copy(plain);
        const CImageDataInfo before = healtest::Copy(plain);
        CSelectedRegion heal, bag;
        Disc(heal, 48, 50, false);
        Disc(bag, 48, 50, true);
        const std::unique_ptr<ImageProcess::HEALING_DATA> data = ImageProcess::PrepareEyebagHealing(heal, bag);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(heal.x, 36); // back in its place
        EXPECT_FALSE(ImageProcess::ReduceEyebag(prepared, 0.7, kFaceSize, heal, bag, nullptr));
        ASSERT_TRUE(ImageProcess::ReduceEyebag(prepared, 0.7, kFaceSize, heal, bag, data.get()));
        ASSERT_TRUE(ImageProcess::ReduceEyebag(plain, 0.7, kFaceSize, heal, bag));
        int differ = 0, changed = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                for (int c = 0; c < 3; ++c) {
                    differ += Sample(prepared, x, y, c) != Sample(plain, x, y, c);
                    changed += Sample(plain, x, y, c) != Sample(before, x, y, c);
                }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(changed, 100);
    }
}
