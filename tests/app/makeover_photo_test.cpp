// The make-over on the astronaut's face, fitted and given its regions as the program does:
// the default record changes nothing, and a record that smooths the skin, colours the lips,
// whitens the teeth and sharpens the eyes writes only where the face region lies, and eye
// saturation writes only what the iris masks weigh.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app/makeover.h"
#include "app/makeover_pixel_ops.h"
#include "imageprocess/resize.h"
#include "tests/app/astronaut_fixture.h"
#include "tests/face/face_build_order.h"
#include "tests/face/face_builder_fixture.h"

namespace {

// The face's regions are built on a 16-bit copy, the depth the skin stages work at.
class MakeoverOnThePhoto : public apptest::OnTheAstronaut<MakeoverOnThePhoto> {
protected:
    static void SetUpTestSuite()
    {
        OnTheAstronaut::SetUpTestSuite();
        if (!FixturesFound())
            return;
        ImageProcess::ColorProfile::Initialize();
        CImageDataInfo& wide = Wide();
        ASSERT_TRUE(wide.New(Photo().width, Photo().height, 3, 2));
        ASSERT_TRUE(wide.ConvertColors(Photo(), 0, 0, nullptr, nullptr));
        facetest::BuildFaceRegions(Face(), wide);
    }
    static CImageDataInfo& Wide()
    {
        static CImageDataInfo wide;
        return wide;
    }
};

TEST_F(MakeoverOnThePhoto, TheDefaultRecordLeavesThePhotoByteIdenticalAndMakesNoCrop)
{
    ASSERT_TRUE(Face().partRegions[PART_FACE].IsValid());
    const ADJUST_PARAM_MAKEOVER record;
    MAKEOVER_EYE_CROP crops[2];
    MakeMakeoverEyeCrops(crops, Wide(), Face(), record.values);
    EXPECT_FALSE(crops[0].image.IsValid());
    EXPECT_FALSE(crops[1].image.IsValid());

    CImageDataInfo target = healtest::Copy(Wide());
    MVQProcessMakeover(target, Wide(), 0, 0, {&Face()}, {&record}, nullptr, nullptr);
    EXPECT_EQ(0, std::memcmp(target.GetData(), Wide().GetData(), std::size_t(target.stride) * target.height));
}

TEST_F(MakeoverOnThePhoto, SmoothingLipColourTeethWhiteningAndEyeSharpeningChangeNothingOutsideTheFaceRegion)
{
    const CSelectedRegion& skin = Face().partRegions[PART_FACE];
    for (int slot : {PART_FACE, PART_LEFT_EYE, PART_RIGHT_EYE, PART_LIPS})
        ASSERT_TRUE(Face().partRegions[slot].IsValid()) << slot;
    ASSERT_TRUE(Face().skinAvgImage1.IsValid());
    ADJUST_PARAM_MAKEOVER record;
    record.values.smoothing = 70;
    record.values.lip_saturation = 40;
    record.values.lip_color = 350;
    record.values.teeth_whiten = 60;
    record.values.eye_sharpen_l = 60;
    record.values.eye_sharpen_r = 60;
    CImageDataInfo target = healtest::Copy(Wide());
    MVQProcessMakeover(target, Wide(), 0, 0, {&Face()}, {&record}, nullptr, nullptr);

    const IntRect u = skin.GetRect();
    const auto changed = apptest::Differences(target, Wide());
    int outside = 0;
    for (const auto& [x, y] : changed)
        outside += x >= u.left && x < u.right && y >= u.top && y < u.bottom ? 0 : 1;
    EXPECT_EQ(outside, 0);
    EXPECT_GT(changed.size(), 1000u);
}

// The make-over keeps its larger scratch images from one call to the next; whatever ran before,
// a record gives the same photo. At twice the photo's size the images are large enough to be
// kept.
TEST_F(MakeoverOnThePhoto, ARecordGivesTheSamePhotoWhateverRanBefore)
{
    CImageDataInfo large;
    ASSERT_TRUE(ImageProcess::ResizeImage(Wide(), large, 2 * Wide().width, 2 * Wide().height,
                                          ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr));
    CFace face;
    CFace::Scale(Face(), face, 2.0);
    ADJUST_PARAM_MAKEOVER first, second;
    first.values.smoothing = 60;
    first.values.redness = 40;
    first.values.eye_bag = 50;
    first.values.pores = 40;
    second.values.smoothing = 30;
    second.values.yellow = 50;
    second.values.shine = 40;
    second.values.contrast = 20;
    std::vector<CImageDataInfo> results;
    for (const ADJUST_PARAM_MAKEOVER* record : {&second, &first, &second}) {
        CImageDataInfo target = healtest::Copy(large);
        MVQProcessMakeover(target, large, 0, 0, {&face}, {record}, nullptr, nullptr);
        results.push_back(std::move(target));
    }
    EXPECT_FALSE(apptest::Differences(results[0], large).empty());
    EXPECT_TRUE(apptest::Differences(results[0], results[2]).empty());
}

// Eye saturation reaches exactly as far as the iris regions do: each pixel takes the unmasked
// kernel's colour in the share its iris mask gives, and every other pixel stays as it was.
TEST_F(MakeoverOnThePhoto, EyeSaturationIsTheKernelBlendedThroughTheIrisMasksAndNothingMore)
{
    const CSelectedRegion* irises[2] = {&Face().partRegions[PART_LEFT_IRIS], &Face().partRegions[PART_RIGHT_IRIS]};
    ASSERT_TRUE(irises[0]->IsValid() && irises[1]->IsValid());
    ADJUST_PARAM_MAKEOVER record;
    record.values.eye_sat_l = 100;
    record.values.eye_sat_r = 100;
    CImageDataInfo target = healtest::Copy(Wide());
    MVQProcessMakeover(target, Wide(), 0, 0, {&Face()}, {&record}, nullptr, nullptr);

    ImageProcess::PIXEL_OP_IRIS_PARAM saturate;
    saturate.eyeSaturation = 1000;
    const ImageProcess::PIXEL_OP op{ImageProcess::PIXEL_OP_IRIS, &saturate, nullptr};
    CImageDataInfo full = healtest::Copy(Wide());
    ASSERT_TRUE(full.ApplyPixelOps(&op, 1, nullptr));

    int wrong = 0, changed = 0;
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) {
            // The two irises lie apart; where neither mask reaches, the blend keeps the photo.
            const std::uint32_t m = std::max(facetest::MaskAt(*irises[0], x, y), facetest::MaskAt(*irises[1], x, y));
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t old = healtest::Sample(Wide(), x, y, c);
                const std::uint32_t expected =
                    (m * healtest::Sample(full, x, y, c) + (65535 - m) * old + 32767) / 65535;
                wrong += healtest::Sample(target, x, y, c) == expected ? 0 : 1;
                changed += healtest::Sample(target, x, y, c) == old ? 0 : 1;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 100);
}

} // namespace
