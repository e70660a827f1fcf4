// The skin colour samples: which points are read and in what order, their mean, what happens
// without a readable point, and where the skin averages sit.
#include <gtest/gtest.h>

#include "tests/face/face_builder_fixture.h"

namespace {

// A 16-bit photo whose red tells x and whose green tells y.
CImageDataInfo CodedPhoto(std::int32_t width, std::int32_t height)
{
    CImageDataInfo image(width, height, 3, 2);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            auto* p = reinterpret_cast<std::uint16_t*>(image.GetPixelPtr(x, y));
            p[0] = 1000, p[1] = static_cast<std::uint16_t>(60 * y), p[2] = static_cast<std::uint16_t>(60 * x);
        }
    return image;
}

Vector3d ColourAt(const LandmarkPoint& p) { return {60.0 * p.x / 65535, 60.0 * p.y / 65535, 1000.0 / 65535}; }

void ExpectColour(const Vector3d& got, const Vector3d& expected)
{
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
    EXPECT_NEAR(got.z, expected.z, 1e-9);
}

class SkinSamples : public facetest::FaceBuilderTest {};

TEST_F(SkinSamples, AFrontalFaceReadsLeftAndRightPointsInTurnWhereTheyLieInsideThePhoto)
{
    photo = CodedPhoto(1000, 1000);
    CFace face;
    Fit(face);
    const FACE_MEASURES& m = face.measures;
    ASSERT_EQ(m.leftSkinSamples.size(), 14u);
    // Whole photo: all 28. The left half: only the points left of x = 500.
    for (const std::int32_t width : {1000, 500}) {
        SCOPED_TRACE(width);
        const CImageDataInfo image = CodedPhoto(width, 1000);
        face.SampleSkinColors(image);
        std::vector<LandmarkPoint> expected;
        for (std::size_t i = 0; i < 14; ++i)
            for (const LandmarkPoint& p : {m.leftSkinSamples[i], m.rightSkinSamples[i]})
                if (p.x < width)
                    expected.push_back(p);
        ASSERT_EQ(face.skinSamples.size(), expected.size());
        if (width == 1000)
            EXPECT_EQ(expected.size(), 28u);
        else
            EXPECT_LT(expected.size(), 28u);
        Vector3d mean;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const Vector3d c = ColourAt(expected[k]);
            ExpectColour(face.skinSamples[k], c);
            mean.x += c.x / expected.size(), mean.y += c.y / expected.size(), mean.z += c.z / expected.size();
        }
        ExpectColour(face.skinMean, mean);
    }
}

TEST_F(SkinSamples, AProfileFaceReadsItsSevenPoints)
{
    CFace face;
    face.profile = 1;
    face.fitted = 1;
    for (int k = 0; k < PROFILE_POINTS_MOUTH_CLOSED; ++k)
        face.profilePoints[k] = {300 + 5 * k, 200 + 3 * k};
    face.CalcMeasures();
    const CImageDataInfo image = CodedPhoto(1000, 1000);
    face.SampleSkinColors(image);
    const std::vector<LandmarkPoint>& points = face.measures.profileSkinSamples;
    ASSERT_EQ(points.size(), 7u);
    ASSERT_EQ(face.skinSamples.size(), 7u);
    Vector3d mean;
    for (std::size_t k = 0; k < 7; ++k) {
        ExpectColour(face.skinSamples[k], ColourAt(points[k]));
        mean.x += ColourAt(points[k]).x / 7, mean.y += ColourAt(points[k]).y / 7, mean.z += ColourAt(points[k]).z / 7;
    }
    ExpectColour(face.skinMean, mean);
}

TEST_F(SkinSamples, WithoutAReadablePointTheMeanStaysAndOldAveragesGo)
{
    CFace face;
    Fit(face);
    face.skinMean = {0.1, 0.2, 0.3};
    face.skinSamples.assign(5, Vector3d{});
    face.skinAvgImage1.New(4, 4, 3, 2);
    face.skinSampleRegions[1].Create(0, 0, 4, 4, 9);
    face.SampleSkinColors(CodedPhoto(20, 20)); // the face lies far outside
    EXPECT_TRUE(face.skinSamples.empty());
    ExpectColour(face.skinMean, {0.1, 0.2, 0.3});
    // No skin region: nothing to average, and nothing of the last averages is left.
    EXPECT_FALSE(face.skinAvgImage1.IsValid());
    EXPECT_FALSE(face.skinSampleRegions[1].IsValid());
}

TEST_F(SkinSamples, TheAveragesStartAtTheSkinRegionCutToThePhoto)
{
    CFace face;
    Fit(face);
    ASSERT_TRUE(face.partRegions[PART_FACE].Create(-12, 40, 300, 200, 65535));
    face.SampleSkinColors(photo);
    EXPECT_EQ(face.skinAvgOrigin.x, 0);
    EXPECT_EQ(face.skinAvgOrigin.y, 40);
    ASSERT_TRUE(face.skinAvgImage1.IsValid());
    EXPECT_EQ(face.skinAvgImage1.width, 288);
    EXPECT_TRUE(face.skinAvgImage2.IsValid());
}

} // namespace
