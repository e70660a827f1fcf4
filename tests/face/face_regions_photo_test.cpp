// Every region of a face, built in the program's order on a face detected and fitted on a real
// portrait, lies on its feature; a face saved and read back rebuilds the same regions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "face/face_statistics.h"
#include "face/makeover_stages.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/resize.h"
#include "tests/face/astronaut_face.h"
#include "tests/face/face_build_order.h"
#include "tests/face/part_regions_support.h"
#include "tests/face/region_checks.h"

namespace {

using facetest::MaskAt;
using facetest::SameRegion;

// The program's build order for the regions of a face on a photo of one face.
void BuildRegions(CFace& face, const CImageDataInfo& image)
{
    face.CalcMeasures();
    facetest::BuildFaceRegions(face, image);
}

class RegionsOnAPhoto : public facetest::FaceBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(facetest::FitAstronaut(image, face));
        // The regions are built on the photo in the working colour space.
        CImageDataInfo working;
        ASSERT_TRUE(working.New(image.width, image.height, 3, 2));
        namespace cp = ImageProcess::ColorProfile;
        ASSERT_TRUE(cp::ConvertImageBetweenProfiles(working, image, 0, 0, cp::GetStandardProfile(0),
                                                    cp::CameraRGBProfile, nullptr, nullptr));
        image = std::move(working);
        BuildRegions(face, image);
    }

    // A point moved along the face's up axis by k face sizes.
    LandmarkPoint Up(const LandmarkPoint& p, double k) const
    {
        const CVector v = face.measures.upAxis * (k * face.measures.faceSize);
        return {p.x + static_cast<int>(v.x), p.y + static_cast<int>(v.y)};
    }
    static LandmarkPoint Between(const LandmarkPoint& a, const LandmarkPoint& b)
    {
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }

    CImageDataInfo image;
    CFace face;
};

TEST_F(RegionsOnAPhoto, SkinCoversTheFaceAndNotTheFlagTheSuitOrTheBackground)
{
    const CSelectedRegion& skin = face.partRegions[PART_FACE];
    ASSERT_TRUE(skin.IsValid());
    const LandmarkPoint* P = face.frontalPoints;
    const LandmarkPoint forehead = Up(Between(P[35], P[41]), 1.0);
    for (const LandmarkPoint& p : {Between(P[35], P[61]), Between(P[41], P[62]), forehead})
        EXPECT_GT(MaskAt(skin, p.x, p.y), 50000) << p.x << "," << p.y;
    // The red stripes and the blue field of the flag, the orange suit and the dark background
    // right of the helmet: on average hardly touched (feathered edges of nearby skin-coloured
    // things reach some of their pixels).
    const struct {
        const char* what;
        IntRect area;
        bool (*is)(const Vector3d& c);
    } others[] = {
        {"red stripes", {0, 0, 90, 250},
         [](const Vector3d& c) { return c.x > 0.35 && c.y < 0.7 * c.x && c.z < 0.7 * c.x && std::abs(c.y - c.z) < 0.1; }},
        {"blue field", {0, 0, 70, 120}, [](const Vector3d& c) { return c.z > 1.3 * c.x && c.z > 0.2; }},
        {"orange suit", {20, 280, 360, 512},
         [](const Vector3d& c) { return c.x > 0.5 && c.y < 0.75 * c.x && c.y > 0.25 * c.x && c.z < 0.45 * c.x; }},
        {"dark background", {360, 270, 512, 512}, [](const Vector3d& c) { return c.x + c.y + c.z < 0.3; }},
    };
    for (const auto& other : others) {
        double sum = 0;
        int count = 0;
        for (std::int32_t y = other.area.top; y < other.area.bottom; ++y)
            for (std::int32_t x = other.area.left; x < other.area.right; ++x) {
                Vector3d c;
                if (image.GetPixelColor(c, x, y) && other.is(c)) {
                    sum += MaskAt(skin, x, y);
                    ++count;
                }
            }
        ASSERT_GT(count, 1000) << other.what;
        EXPECT_LT(sum / count, 0.05 * 65535) << other.what;
    }
    EXPECT_EQ(face.faceRegionRect.width, skin.mask.width);
    EXPECT_EQ(face.onlyOneFace, 1);

    // 28 samples, all skin-coloured: reddish and brighter than the dark background.
    ASSERT_EQ(face.skinSamples.size(), 28u);
    EXPECT_GT(face.skinMean.x, face.skinMean.z);
    EXPECT_GT(face.skinMean.x, 0.4);
    EXPECT_TRUE(face.skinAvgImage1.IsValid());
    EXPECT_EQ(face.skinAvgOrigin.x, std::max(skin.x, 0));
}

TEST_F(RegionsOnAPhoto, BrowsEyesIrisesLipsNoseSidesAndEyeBagsLieOnTheirFeatures)
{
    const LandmarkPoint* P = face.frontalPoints;
    const CSelectedRegion* R = face.partRegions;
    const auto centroid = [&](int first, int count) {
        LandmarkPoint sum;
        for (int k = first; k < first + count; ++k)
            sum.x += P[k].x, sum.y += P[k].y;
        return LandmarkPoint{sum.x / count, sum.y / count};
    };
    const auto wedge = [&](int side) {
        const LandmarkPoint second = side == 56 ? LandmarkPoint{(P[53].x + 2 * P[56].x) / 3, (P[53].y + 2 * P[56].y) / 3}
                                                : Between(P[58], P[53]);
        return LandmarkPoint{(P[side].x + second.x + P[57].x) / 3, (P[side].y + second.y + P[57].y) / 3};
    };
    const struct {
        const char* what;
        int slot;
        LandmarkPoint at;
    } onFeature[] = {
        {"left brow", PART_LEFT_EYEBROW, centroid(19, 8)},
        {"right brow", PART_RIGHT_EYEBROW, centroid(27, 8)},
        {"left eye", PART_LEFT_EYE, Between(P[35], P[36])},
        {"left eye's outer corner", PART_LEFT_EYE, P[35]},
        {"left eye's inner corner", PART_LEFT_EYE, P[36]},
        {"right eye", PART_RIGHT_EYE, Between(P[41], P[42])},
        {"right eye's outer corner", PART_RIGHT_EYE, P[41]},
        {"right eye's inner corner", PART_RIGHT_EYE, P[42]},
        {"left iris", PART_LEFT_IRIS, P[47]},
        {"right iris", PART_RIGHT_IRIS, P[50]},
        {"upper lip", PART_LIPS, Between(P[65], P[70])},
        {"lower lip", PART_LIPS, Between(P[75], P[80])},
        {"left nose side", PART_NOSE_SIDES, wedge(56)},
        {"right nose side", PART_NOSE_SIDES, wedge(58)},
    };
    for (const auto& part : onFeature)
        EXPECT_GT(MaskAt(R[part.slot], part.at.x, part.at.y), 0) << part.what;
    // Brows, irises and lips keep off the cheeks.
    for (int slot : {PART_EYEBROWS, PART_IRISES, PART_LIPS})
        EXPECT_EQ(MaskAt(R[slot], Between(P[35], P[61]).x, Between(P[35], P[61]).y), 0) << slot;

    // The eye bags lie under their eyes.
    const CVector up = face.measures.upAxis;
    for (const int side : {0, 1}) {
        const CSelectedRegion& bag = R[side == 0 ? PART_LEFT_EYE_BAG : PART_RIGHT_EYE_BAG];
        ASSERT_TRUE(bag.IsValid()) << side;
        const LandmarkPoint* eye = P + (side == 0 ? 35 : 41);
        const double cx = bag.x + bag.mask.width / 2.0 - (eye[0].x + eye[1].x) / 2.0;
        const double cy = bag.y + bag.mask.height / 2.0 - (eye[0].y + eye[1].y) / 2.0;
        EXPECT_LT(cx * up.x + cy * up.y, 0.0) << side;
        EXPECT_LT(std::abs(cx), face.measures.faceSize) << side;
    }
}

TEST_F(RegionsOnAPhoto, TheCheeksAndTheContourShadingLieOnTheFaceInsideTheSkin)
{
    const LandmarkPoint* P = face.frontalPoints;
    const CSelectedRegion* R = face.partRegions;
    for (const LandmarkPoint& cheek : {Between(P[35], P[61]), Between(P[41], P[62])})
        EXPECT_GT(MaskAt(R[PART_CHEEKS], cheek.x, cheek.y), 0) << cheek.x << "," << cheek.y;
    // The cheeks and every contour-shading region stay inside the skin.
    const CSelectedRegion& skin = R[PART_FACE];
    std::vector<std::pair<int, const CSelectedRegion*>> inSkin{{-1, &R[PART_CHEEKS]}};
    for (int k = 0; k < FACE_CONTOUR_REGION_COUNT; ++k)
        if (face.contourRegions[k].IsValid())
            inSkin.push_back({k, &face.contourRegions[k]});
    EXPECT_GE(inSkin.size(), 12u);
    for (const auto& [contour, region] : inSkin)
        EXPECT_TRUE(facetest::WithinRegion(*region, skin)) << "contour region " << contour << " (-1: the cheeks)";
}

TEST_F(RegionsOnAPhoto, ASavedFaceReadBackRebuildsTheSameRegions)
{
    std::vector<unsigned char> blob;
    ASSERT_TRUE(face.SaveData(blob));
    CFace loaded;
    ASSERT_EQ(loaded.LoadData(blob.data(), blob.size(), image), 1);
    for (int k = 0; k < FACE_PART_REGION_COUNT; ++k)
        EXPECT_TRUE(SameRegion(loaded.partRegions[k], face.partRegions[k])) << "part " << k;
    for (int k = 0; k < FACE_CONTOUR_REGION_COUNT; ++k)
        EXPECT_TRUE(SameRegion(loaded.contourRegions[k], face.contourRegions[k])) << "contour " << k;
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(SameRegion(loaded.healAreas[k], face.healAreas[k])) << "heal " << k;
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(SameRegion(loaded.skinSampleRegions[k], face.skinSampleRegions[k])) << "sample " << k;
    ASSERT_EQ(loaded.skinSamples.size(), face.skinSamples.size());
    EXPECT_EQ(loaded.skinMean.x, face.skinMean.x);
    EXPECT_EQ(loaded.teethLevel, face.teethLevel);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(loaded.eyeBagStats[0][k], face.eyeBagStats[0][k]);
}

// Image a, row by row, is image b.
bool SameImage(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (!a.IsValid() || !b.IsValid() || a.width != b.width || a.height != b.height || a.channels != b.channels ||
        a.bytesPerChannel != b.bytesPerChannel)
        return false;
    const std::size_t row = static_cast<std::size_t>(a.width) * a.channels * a.bytesPerChannel;
    for (std::int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetPixelPtr(0, y), b.GetPixelPtr(0, y), row) != 0)
            return false;
    return true;
}

// A face large enough that its skin averages are made on a reduced copy keeps the median and
// the fine blur at that size: together they hold about a quarter of the eight bytes a pixel of
// the skin's box that they cost enlarged, and read at the box's size they, the masks, the
// skin operation's result and a scaled copy of the face are what the averages made at the
// box's size give, byte for byte.
TEST_F(RegionsOnAPhoto, ALargeFaceKeepsItsSkinAveragesReducedAndReadsThemAsTheWholeOnes)
{
    constexpr std::int32_t kLarger = 4;
    CImageDataInfo large;
    ASSERT_TRUE(ImageProcess::ResizeImage(image, large, image.width * kLarger, image.height * kLarger,
                                          ImageProcess::RESAMPLE_AUTO_LANCZOS, nullptr));
    CFace kept, whole;
    CFace::Scale(face, kept, kLarger);
    CFace::Scale(face, whole, kLarger);
    kept.SampleSkinColors(large);
    const CSelectedRegion& skin = kept.partRegions[PART_FACE];
    IntRect box;
    ASSERT_TRUE(IntersectIntRect(box, skin.GetRect(), IntRect{0, 0, large.width, large.height}));
    ASSERT_EQ(kept.skinAvgWidth, box.Width());
    ASSERT_EQ(kept.skinAvgHeight, box.Height());
    const auto bytes = [](const CImageDataInfo& i) { return static_cast<double>(i.stride) * i.height; };
    // This face is reduced by a half: a quarter, give or take the reduced copy's rounding.
    EXPECT_LT(bytes(kept.skinAvgImage1) + bytes(kept.skinAvgImage2), 0.3 * 8.0 * box.Width() * box.Height());

    const double b = std::max(kept.measures.leftEyeWidth, kept.measures.rightEyeWidth);
    CSelectedRegion masks[3];
    ASSERT_TRUE(GenerateSkinAvgs(large, skin, whole.skinAvgImage1, nullptr, whole.skinAvgImage2, masks[0], masks[1],
                                 masks[2], 0.08 * b, 0.6 * b, 0.1 * b));
    ASSERT_EQ(whole.skinAvgImage1.width, box.Width());
    CImageDataInfo enlarged[2];
    EXPECT_TRUE(SameImage(kept.ReadSkinAvgImage(kept.skinAvgImage1, enlarged[0]), whole.skinAvgImage1));
    EXPECT_TRUE(SameImage(kept.ReadSkinAvgImage(kept.skinAvgImage2, enlarged[1]), whole.skinAvgImage2));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(SameRegion(kept.skinSampleRegions[k], masks[k])) << "mask " << k;
        whole.skinSampleRegions[k] = std::move(masks[k]);
    }
    whole.skinAvgOrigin = kept.skinAvgOrigin;

    // The skin operation reads the kept face as the whole one.
    CImageDataInfo fromKept, fromWhole;
    fromKept = large;
    fromWhole = large;
    for (auto [from, source] : {std::pair{&fromKept, &kept}, std::pair{&fromWhole, &whole}}) {
        ImageProcess::PIXEL_OP_SKIN_PARAM p;
        FillSkinFaceData(p, *source);
        p.pores = 400;
        p.wrinkles = 300;
        p.shadow = 300;
        p.shine = 300;
        ImageProcess::PIXEL_OP op{ImageProcess::PIXEL_OP_SKIN, &p, &source->partRegions[PART_FACE]};
        ASSERT_TRUE(from->ApplyPixelOps(&op, 1, nullptr));
    }
    EXPECT_TRUE(SameImage(fromKept, fromWhole));
    EXPECT_FALSE(SameImage(fromKept, large));

    CFace keptView, wholeView;
    CFace::Scale(kept, keptView, 0.3);
    CFace::Scale(whole, wholeView, 0.3);
    EXPECT_EQ(keptView.skinAvgWidth, 0);
    EXPECT_TRUE(SameImage(keptView.skinAvgImage1, wholeView.skinAvgImage1));
    EXPECT_TRUE(SameImage(keptView.skinAvgImage2, wholeView.skinAvgImage2));
}

} // namespace
