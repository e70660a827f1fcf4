// Healing and blemish removal on a real portrait: a dark spot painted on the cheek is
// cleared, and nothing outside the healed area changes.
#include <cmath>

#include <gtest/gtest.h>

#include "face/blemish_removal.h"
#include "face/heal_image.h"
#include "tests/face/healing_images.h"
#include "tests/face/healing_shapes.h"
#include "tests/face/test_photos.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageProcess;

class HealingOnAPhoto : public healtest::WithImageLibrary {
protected:
    // Beside the nose on the portrait's left, where the spot's skin matches the skin around it.
    static constexpr int kX = 213, kY = 118;
    static constexpr int kSpotRadius = 4;

    void SetUp() override
    {
        ASSERT_TRUE(facetest::LoadPhoto(testsupport::PhotoFixture("astronaut.png"), photo));
        damaged = healtest::Copy(photo);
        for (int y = kY - kSpotRadius; y <= kY + kSpotRadius; ++y)
            for (int x = kX - kSpotRadius; x <= kX + kSpotRadius; ++x)
                if (Distance2(x, y) <= kSpotRadius * kSpotRadius)
                    for (int c = 0; c < 3; ++c)
                        healtest::Put(damaged, x, y, c, healtest::Sample(photo, x, y, c) * 6 / 10);
    }

    static int Distance2(int x, int y) { return (x - kX) * (x - kX) + (y - kY) * (y - kY); }

    // Mean luma of the spot in `image` against that of the skin around it (7 to 11 pixels out)
    // in the untouched photo.
    double Contrast(const CImageDataInfo& image) const
    {
        double spot = 0.0, skin = 0.0;
        int spotCount = 0, skinCount = 0;
        for (int y = kY - 11; y <= kY + 11; ++y)
            for (int x = kX - 11; x <= kX + 11; ++x) {
                const int d2 = Distance2(x, y);
                if (d2 <= kSpotRadius * kSpotRadius) {
                    spot += healtest::Luma16(image, x, y);
                    ++spotCount;
                } else if (d2 >= 49 && d2 <= 121) {
                    skin += healtest::Luma16(photo, x, y);
                    ++skinCount;
                }
            }
        return std::abs(spot / spotCount - skin / skinCount);
    }

    // Pixels that differ from the damaged photo farther than `radius` from the spot.
    int ChangesBeyond(const CImageDataInfo& image, int radius) const
    {
        int changes = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (Distance2(x, y) > radius * radius)
                    for (int c = 0; c < 3; ++c)
                        changes += healtest::Sample(image, x, y, c) != healtest::Sample(damaged, x, y, c);
        return changes;
    }

    CImageDataInfo photo;
    CImageDataInfo damaged;
};

TEST_F(HealingOnAPhoto, TheHealingMembraneClearsADarkSpot)
{
    constexpr int kMaskRadius = 6;
    const CSelectedRegion region = healtest::MakeRegion(kX - 8, kY - 8, 17, 17, healtest::Disc(kX, kY, kMaskRadius));
    auto data = PrepareHealingData(&region);
    ASSERT_NE(data, nullptr);
    CImageDataInfo healed = healtest::Copy(damaged);
    ASSERT_TRUE(HealImage(healed, damaged, nullptr, 0, 0, data.get()));
    const double before = Contrast(damaged);
    EXPECT_GT(before, 20000.0 * 0.3); // the spot is plainly visible
    EXPECT_LE(Contrast(healed), 0.2 * before);
    EXPECT_EQ(ChangesBeyond(healed, kMaskRadius), 0);
}

TEST_F(HealingOnAPhoto, BlemishRemovalClearsADarkSpot)
{
    BLEMISH spot{kX, kY, 0, 0, 6.0, 1.0};
    ASSERT_TRUE(FindBlemishSource(spot, damaged));
    CImageDataInfo healed = healtest::Copy(damaged);
    ASSERT_TRUE(RemoveBlemishes(healed, damaged, 0, 0, &spot, 1));
    const double before = Contrast(damaged);
    EXPECT_LE(Contrast(healed), 0.3 * before);
    EXPECT_EQ(ChangesBeyond(healed, 6), 0);
}

} // namespace
