// A face read back from its blob is rebuilt: its measures and regions, and skin samples taken
// from the application's working photo when the application offers one.
#include <gtest/gtest.h>

#include "face/face_step_image.h"
#include "tests/face/face_builder_fixture.h"

namespace {

using facetest::FlatImage16;

const CImageDataInfo* workingPhoto = nullptr;
const CImageDataInfo* WorkingPhoto(std::int32_t step) { return step == 0 ? workingPhoto : nullptr; }

class BlobRebuild : public facetest::FaceBuilderTest {
protected:
    void TearDown() override { SetStepImageHook(nullptr); }
};

TEST_F(BlobRebuild, SkinSamplesComeFromTheWorkingPhotoWhenTheApplicationHasOne)
{
    CFace face;
    Fit(face);
    face.GenerateFaceRegion(nullptr, photo, 1, nullptr);
    face.SampleSkinColors(photo);
    std::vector<unsigned char> blob;
    ASSERT_TRUE(face.SaveData(blob));

    const CImageDataInfo working = FlatImage16(1000, 1000, 65535, 0, 0);
    const CImageDataInfo empty;
    const struct {
        const char* what;
        StepImageHook hook;
        const CImageDataInfo* offered;
        double red;
    } cases[] = {{"no hook", nullptr, nullptr, 52000.0 / 65535},
                 {"a working photo", WorkingPhoto, &working, 1.0},
                 {"no working photo", WorkingPhoto, nullptr, 52000.0 / 65535},
                 {"an unreadable working photo", WorkingPhoto, &empty, 52000.0 / 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetStepImageHook(c.hook);
        workingPhoto = c.offered;
        CFace loaded;
        ASSERT_EQ(loaded.LoadData(blob.data(), blob.size(), photo), 1);
        EXPECT_EQ(loaded.skinSamples.size(), 28u);
        EXPECT_NEAR(loaded.skinMean.x, c.red, 1e-9);
        EXPECT_EQ(loaded.measures.faceSize, face.measures.faceSize);
        EXPECT_EQ(loaded.partRegions[PART_FACE].GetRect(), face.partRegions[PART_FACE].GetRect());
        EXPECT_TRUE(loaded.skinAvgImage1.IsValid());
        EXPECT_TRUE(loaded.thumbnail);
    }
}

} // namespace
