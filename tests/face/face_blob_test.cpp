// The face blob: its layout, what a reader refuses, and a round trip.
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "face/face_model.h"
#include "foundation/blob_fields.h"
#include "imageprocess/color_profile.h"
#include "tests/face/synthetic_face.h"

namespace {

constexpr std::size_t kFrontalBlobSize = 24161; // a 100 × 80 mask, stride 256

class FaceBlob : public testing::Test {
protected:
    void SetUp() override
    {
        ImageProcess::ColorProfile::Initialize();
        ASSERT_TRUE(photo.New(1000, 1000, 3, 1));
        ASSERT_EQ(face.InitFromLandmarks(facetest::MakeDetection({}), photo), 1);
        // A mask 100 wide has a stride of 256 bytes (2 bytes a pixel, 32-byte rows).
        ASSERT_TRUE(face.partRegions[PART_FACE].Create(350, 300, 100, 80, 40000));
        ASSERT_EQ(face.partRegions[PART_FACE].mask.stride, 256);
        face.skinMean = {0.1, 0.2, 0.3};
        for (int k = 0; k < 12; ++k)
            face.skinToneStats[k] = k + 0.5;
        face.skinBox1[5] = 6.25;
        face.skinBox2[0] = -3;
        face.eyeBagStats[1][2] = 42;
        face.skinBoxCounts[0] = 1000;
        face.skinBoxCounts[1] = 60000;
        face.teethLevel = 777;
        face.visibleParts = 2;
        face.faceRegionRect = {350, 300, 100, 80};
        ASSERT_TRUE(face.SaveData(blob));
    }

    CImageDataInfo photo;
    CFace face;
    std::vector<unsigned char> blob;
};

TEST_F(FaceBlob, FrontalLayoutAtItsOffsets)
{
    ASSERT_EQ(blob.size(), kFrontalBlobSize);
    const unsigned char* b = blob.data();
    EXPECT_EQ(std::memcmp(b, "face", 4), 0);
    EXPECT_EQ(ReadBlobI32(b + 4), 24161);
    EXPECT_EQ(ReadBlobU16(b + 8), 2);
    EXPECT_EQ(ReadBlobI32(b + 10), 20526);
    EXPECT_EQ(b[14], 0);
    EXPECT_EQ(b[15], face.mouthOpen);
    EXPECT_EQ(ReadBlobU16(b + 16), 2);
    EXPECT_EQ(b[18], face.side);
    EXPECT_EQ(ReadBlobF64(b + 19 + 8), 0.2);
    EXPECT_EQ(ReadBlobF64(b + 43 + 40), 6.25);
    EXPECT_EQ(ReadBlobF64(b + 91), -3);
    EXPECT_EQ(ReadBlobF64(b + 139 + 88), 11.5);
    EXPECT_EQ(ReadBlobI32(b + 235), 1000);
    EXPECT_EQ(ReadBlobI32(b + 239), 60000);
    EXPECT_EQ(ReadBlobI32(b + 243), 777);
    EXPECT_EQ(ReadBlobF64(b + 271 + 16), 42);
    EXPECT_EQ(ReadBlobI32(b + 295), 350);
    EXPECT_EQ(ReadBlobI32(b + 307), 80);
    // Template: header doubles, contour widths, then 24-byte vectors with 8 reserved bytes.
    const unsigned char* t = b + 311;
    EXPECT_EQ(ReadBlobF64(t + 40), face.frontalTemplate.midline);
    EXPECT_EQ(ReadBlobF64(t + 48 + 8), face.frontalTemplate.contourWidth[1]);
    EXPECT_EQ(ReadBlobU32(t + 200 + 24) | ReadBlobU32(t + 200 + 28), 0u);
    EXPECT_EQ(ReadBlobF64(t + 200 + 24 + 8), face.frontalTemplate.leftEye[1].x);
    EXPECT_EQ(ReadBlobF64(t + 1016 + 3 * 24 + 16), face.frontalTemplate.nose[3].y);
    EXPECT_EQ(ReadBlobF64(t + 1736 + 21 * 24 + 16), face.frontalTemplate.openMouth[21].y);
    // Points, then the region as an "rgn" blob, then 12 zero bytes.
    EXPECT_EQ(ReadBlobI32(b + 2575 + 53 * 8), face.frontalPoints[53].x);
    EXPECT_EQ(ReadBlobI32(b + 2575 + 82 * 8 + 4), face.frontalPoints[82].y);
    EXPECT_EQ(ReadBlobI32(b + 3239), 0); // profile points of a frontal face
    const unsigned char* rgn = b + 3623;
    EXPECT_EQ(std::memcmp(rgn, "rgn", 3), 0);
    EXPECT_EQ(ReadBlobI32(rgn + 3), 20526);
    EXPECT_EQ(ReadBlobI32(rgn + 7), 350);
    EXPECT_EQ(ReadBlobI32(rgn + 11), 300);
    for (std::size_t k = kFrontalBlobSize - 12; k < kFrontalBlobSize; ++k)
        EXPECT_EQ(b[k], 0) << k;
}

TEST_F(FaceBlob, ReadsBackFieldByField)
{
    CFace loaded;
    ASSERT_EQ(loaded.LoadData(blob.data(), blob.size(), photo), 1);
    EXPECT_EQ(loaded.fitted, 1);
    EXPECT_EQ(loaded.profile, 0);
    EXPECT_EQ(loaded.mouthOpen, face.mouthOpen);
    EXPECT_EQ(loaded.side, face.side);
    EXPECT_EQ(loaded.visibleParts, 2);
    // The skin mean (and the eye-bag colours) are measured again on the (black) photo the face
    // is read onto.
    EXPECT_EQ(loaded.skinMean.z, 0.0);
    EXPECT_EQ(loaded.skinSamples.size(), 28u);
    EXPECT_EQ(std::memcmp(loaded.skinToneStats, face.skinToneStats, sizeof face.skinToneStats), 0);
    EXPECT_EQ(loaded.skinBox1[5], 6.25);
    EXPECT_EQ(loaded.skinBox2[0], -3);
    EXPECT_EQ(loaded.skinBoxCounts[1], 60000);
    EXPECT_EQ(loaded.teethLevel, 777);
    EXPECT_EQ(loaded.faceRegionRect.height, 80);
    EXPECT_EQ(loaded.frontalTemplate.keyVertical, face.frontalTemplate.keyVertical);
    EXPECT_EQ(loaded.frontalTemplate.openMouth[12].x, face.frontalTemplate.openMouth[12].x);
    for (int k = 0; k < FRONTAL_SLOT_COUNT; ++k)
        EXPECT_EQ(loaded.frontalPoints[k], face.frontalPoints[k]) << k;
    const CSelectedRegion& region = loaded.partRegions[PART_FACE];
    ASSERT_TRUE(region.IsValid());
    EXPECT_EQ(region.x, 350);
    EXPECT_EQ(region.mask.width, 100);
    EXPECT_EQ(region.mask.height, 80);
    EXPECT_EQ(loaded.measures.faceSize, face.measures.faceSize);
    EXPECT_TRUE(loaded.thumbnail);
}

TEST_F(FaceBlob, ProfileFaceBlob)
{
    CFace profile;
    profile.profile = 1;
    profile.fitted = 1;
    for (int k = 0; k < PROFILE_POINTS_MOUTH_CLOSED; ++k)
        profile.profilePoints[k] = {300 + 5 * k, 200 + 3 * k};
    BlendProfileTemplate(profile.profileTemplate, 0.5);
    profile.CalcMeasures();
    ASSERT_TRUE(profile.partRegions[PART_FACE].Create(300, 200, 100, 80, 65535));
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(profile.SaveData(bytes));
    ASSERT_EQ(bytes.size(), 20526u + 2771u);
    EXPECT_EQ(bytes[14], 1);
    EXPECT_EQ(ReadBlobF64(bytes.data() + 311), profile.profileTemplate.key);
    EXPECT_EQ(ReadBlobI32(bytes.data() + 1711), 0); // frontal points present, all zero
    EXPECT_EQ(ReadBlobI32(bytes.data() + 2375 + 8 * 42), 300 + 5 * 42);
    CFace loaded;
    ASSERT_EQ(loaded.LoadData(bytes.data(), bytes.size(), photo), 1);
    EXPECT_EQ(loaded.profile, 1);
    EXPECT_EQ(loaded.profileTemplate.openMouth[14].y, profile.profileTemplate.openMouth[14].y);
    EXPECT_EQ(loaded.profilePoints[42], profile.profilePoints[42]);
    EXPECT_EQ(loaded.measures.faceSize, profile.measures.faceSize);
}

TEST_F(FaceBlob, SavingNeedsAFittedFaceWithAFaceRegion)
{
    std::vector<unsigned char> bytes{1, 2, 3};
    CFace unfitted;
    ASSERT_TRUE(unfitted.partRegions[PART_FACE].Create(0, 0, 4, 4, 1));
    EXPECT_FALSE(unfitted.SaveData(bytes));
    EXPECT_TRUE(bytes.empty());
    bytes = {1};
    face.partRegions[PART_FACE].Clear();
    EXPECT_FALSE(face.SaveData(bytes));
    EXPECT_TRUE(bytes.empty());
}

// Damage in the fixed part leaves the face as it was.
TEST_F(FaceBlob, DamagedFixedPartLeavesTheFaceUnchanged)
{
    const struct {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
    } cases[] = {
        {"length one more than the size", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 4, 24162); }},
        {"length one less than the size", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 4, 24160); }},
        {"version 1", [](std::vector<unsigned char>& b) { WriteBlobU16(b.data() + 8, 1); }},
        {"wrong magic", [](std::vector<unsigned char>& b) { b[0] = 'F'; }},
        {"profile byte 2", [](std::vector<unsigned char>& b) { b[14] = 2; }},
        {"truncated before the region",
         [](std::vector<unsigned char>& b) {
             b.resize(3623 + 45);
             WriteBlobI32(b.data() + 4, static_cast<std::int32_t>(b.size()));
         }},
        {"a point far outside the photo",
         [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 2575 + 8 * 20, 2001); }},
        {"a point far above the photo",
         [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 3239 + 8 * 3 + 4, -1001); }},
        {"too short to read", [](std::vector<unsigned char>& b) { b.resize(13); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = blob;
        c.damage(bytes);
        CFace target;
        target.frontalPoints[0] = {1, 2};
        target.skinToneStats[0] = -9;
        target.frontalTemplate.midline = 0.25;
        EXPECT_EQ(target.LoadData(bytes.data(), bytes.size(), photo), 0);
        EXPECT_EQ(target.fitted, 0);
        EXPECT_EQ(target.frontalPoints[0], (LandmarkPoint{1, 2}));
        EXPECT_EQ(target.skinToneStats[0], -9);
        EXPECT_EQ(target.frontalTemplate.midline, 0.25);
    }
    CFace target;
    CImageDataInfo noPhoto;
    EXPECT_EQ(target.LoadData(blob.data(), blob.size(), noPhoto), 0);
    EXPECT_EQ(target.LoadData(nullptr, blob.size(), photo), 0);
}

// Damage in the region part resets the face.
TEST_F(FaceBlob, DamagedRegionPartResetsTheFace)
{
    const struct {
        const char* what;
        void (*damage)(std::vector<unsigned char>&);
    } cases[] = {
        {"odd region length 47", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 10, 47); }},
        {"region length below an empty region", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 10, 44); }},
        {"region length past the blob", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 10, 20540); }},
        {"negative region length", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 10, -20526); }},
        {"no rgn tag", [](std::vector<unsigned char>& b) { b[3623] = 'x'; }},
        {"rgn length differs", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 3626, 20528); }},
        {"an 8-bit image instead of a 16-bit mask",
         [](std::vector<unsigned char>& b) {
             WriteBlobI32(b.data() + 3638 + 7, 200); // width 200 at one byte a pixel keeps the stride
             WriteBlobI32(b.data() + 3638 + 19, 1);
         }},
        {"region far outside the photo", [](std::vector<unsigned char>& b) { WriteBlobI32(b.data() + 3630, 5000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = blob;
        c.damage(bytes);
        CFace target;
        target.fitted = 1;
        target.frontalPoints[0] = {1, 2};
        ASSERT_TRUE(target.partRegions[PART_FACE].Create(1, 1, 8, 8, 65535));
        ASSERT_TRUE(target.partRegions[PART_LIPS].Create(1, 1, 8, 8, 65535));
        EXPECT_EQ(target.LoadData(bytes.data(), bytes.size(), photo), 0);
        EXPECT_EQ(target.fitted, 0);
        EXPECT_EQ(target.frontalPoints[0], LandmarkPoint{});
        EXPECT_FALSE(target.partRegions[PART_FACE].IsValid());
        EXPECT_FALSE(target.partRegions[PART_LIPS].IsValid());
    }
}

TEST_F(FaceBlob, RandomDamageIsRefusedWithoutACrash)
{
    std::mt19937 random(15);
    for (int round = 0; round < 200; ++round) {
        std::vector<unsigned char> bytes = blob;
        switch (round % 4) {
        case 0: // random bytes in a valid frame
            for (std::size_t k = 14; k < bytes.size(); k += 1 + random() % 97)
                bytes[k] = static_cast<unsigned char>(random());
            break;
        case 1: // truncated, with the length patched to match
            bytes.resize(14 + random() % (bytes.size() - 14));
            WriteBlobI32(bytes.data() + 4, static_cast<std::int32_t>(bytes.size()));
            break;
        case 2: // oversized lengths
            WriteBlobI32(bytes.data() + 10, static_cast<std::int32_t>(random()));
            WriteBlobI32(bytes.data() + 3626, static_cast<std::int32_t>(random()));
            break;
        default: // noise only
            for (auto& b : bytes)
                b = static_cast<unsigned char>(random());
            break;
        }
        CFace target;
        const int result = target.LoadData(bytes.data(), bytes.size(), photo);
        if (result == 1) {
            EXPECT_TRUE(target.partRegions[PART_FACE].IsValid());
        } else {
            EXPECT_EQ(target.fitted, 0);
        }
    }
}

} // namespace
