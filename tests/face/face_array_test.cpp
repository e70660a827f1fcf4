// The list of a photo's faces.
#include "face/face_array.h"

#include <gtest/gtest.h>

namespace {

CFace* FittedFace()
{
    auto* face = new CFace;
    face->fitted = 1;
    return face;
}

TEST(FaceArray, TakesOnlyFittedFacesOnce)
{
    CFaceArray array;
    CFace unfitted;
    array.Add(&unfitted);
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.current, -1);

    CFace* first = FittedFace();
    CFace* second = FittedFace();
    array.Add(first);
    array.Add(second);
    array.Add(first);
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.current, 1);
    EXPECT_EQ(array.GetAt(0), first);

    array.Add(&unfitted); // after an unfitted face the last one is current
    EXPECT_EQ(array.GetCount(), 2);
    EXPECT_EQ(array.current, 1);
    array.Add(nullptr);
    EXPECT_EQ(array.GetCount(), 2);
}

TEST(FaceArray, RemoveAllDeletesTheFaces)
{
    CFaceArray array;
    array.RemoveAll();
    EXPECT_EQ(array.current, -1);
    array.Add(FittedFace());
    array.Add(FittedFace());
    array.current = 0;
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.current, -1);
    array.Add(FittedFace()); // freed by the destructor; the leak check would see it otherwise
    EXPECT_EQ(array.current, 0);
}

TEST(FaceArray, EyeSamplePointsComeInTwenties)
{
    CEyeSamplePoints samples;
    ASSERT_EQ(samples.size(), 20u);
    EXPECT_EQ(samples[19].index, 0);
    EXPECT_EQ(samples[19].f, 0);
    fast_array<platform::gfx::PointF, 1> corners;
    ASSERT_TRUE(corners.resize(4));
    EXPECT_EQ(corners[3].x, 0.0f);
}

} // namespace
