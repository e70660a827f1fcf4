// Turning photo files in place: the orientation table, the tag road that changes two bytes,
// and the re-encoding road for files without room for the tag.
#include "imagefile/lossless_transform.h"

#include "imagefile/frame_decoding.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using platform::codecs::Container;

class Lossless : public phototest::PhotoFolder {};

TEST(TransformedOrientation, FollowsTheTable)
{
    const std::uint16_t table[8][4] = {{2, 4, 8, 6}, {1, 3, 5, 7}, {4, 2, 6, 8}, {3, 1, 7, 5},
                                       {6, 8, 4, 2}, {5, 7, 1, 3}, {8, 6, 2, 4}, {7, 5, 3, 1}};
    for (std::uint32_t current = 1; current <= 8; ++current)
        for (int type = 0; type < 4; ++type)
            EXPECT_EQ(TransformedOrientation(current, type), table[current - 1][type]) << current << "," << type;
    EXPECT_EQ(TransformedOrientation(0, 3), 1);
    EXPECT_EQ(TransformedOrientation(9, 0), 1);
}

TEST_F(Lossless, TurningRightFourTimesChangesOnlyTheTagAndComesBack)
{
    testsupport::WritePhoto(Path("tagged.jpg"), Container::Jpeg, 40, 24, {},
                            testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
                                w.SetMetadataByName("/app1/ifd/{ushort=274}",
                                                    platform::PropVariant::UInt(platform::VT_UI2, 1));
                            }));
    const std::vector<std::uint8_t> original = testsupport::ReadBytes(Path("tagged.jpg"));
    const std::uint16_t expected[4] = {6, 3, 8, 1};
    for (std::uint16_t orientation : expected) {
        ASSERT_EQ(LosslessTransform(Path("tagged.jpg"), TurnRight, nullptr), ERR_OK);
        const std::vector<std::uint8_t> now = testsupport::ReadBytes(Path("tagged.jpg"));
        ASSERT_EQ(now.size(), original.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            differing += now[i] != original[i];
        EXPECT_LE(differing, orientation == 1 ? 0u : 1u); // the tag's low byte, nothing else
        auto frame = testsupport::DecodePhoto(Path("tagged.jpg"), Container::Jpeg);
        ASSERT_TRUE(frame);
        EXPECT_EQ(ReadFrameOrientation(frame.get()), orientation);
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, Path("tagged.jpg"), 1, nullptr), ERR_OK);
        EXPECT_EQ(image.width, orientation == 6 || orientation == 8 ? 24 : 40);
    }
    EXPECT_EQ(testsupport::ReadBytes(Path("tagged.jpg")), original);
}

TEST_F(Lossless, TiffFilesTurnByTheirTagToo)
{
    METADATA metadata;
    metadata.ifd = std::make_unique<TagItems>();
    (*metadata.ifd)[274] = platform::PropVariant::UInt(platform::VT_UI2, 1);
    CVCTRL::SAVE_OPTIONS options;
    options.container = GUID_ContainerFormatTiff;
    ASSERT_EQ(SaveImageFile(phototest::PatternImage(40, 24, 1), metadata, options, Path("photo.tif"), {}), ERR_OK);
    const auto size = std::filesystem::file_size(Path("photo.tif"));
    ASSERT_EQ(LosslessTransform(Path("photo.tif"), MirrorLeftRight, nullptr), ERR_OK);
    EXPECT_EQ(std::filesystem::file_size(Path("photo.tif")), size);
    auto frame = testsupport::DecodePhoto(Path("photo.tif"), Container::Tiff);
    ASSERT_TRUE(frame);
    EXPECT_EQ(ReadFrameOrientation(frame.get()), 2u);
}

TEST_F(Lossless, FilesWithoutRoomForTheTagAreReencodedTurned)
{
    const testsupport::PixelPattern smooth = [](std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3]) {
        bgr[0] = static_cast<std::uint8_t>(x * 5);
        bgr[1] = static_cast<std::uint8_t>(y * 9);
        bgr[2] = 0;
    };
    testsupport::WritePhoto(Path("plain.jpg"), Container::Jpeg, 40, 24, smooth);
    testsupport::WritePhoto(Path("plain.png"), Container::Png, 40, 24, smooth);
    for (const char* name : {"plain.jpg", "plain.png"}) {
        SCOPED_TRACE(name);
        IMAGE_FILE_DATA before;
        CImageDataInfo original;
        ASSERT_EQ(LoadImageFile(before, original, Path(name), 1, nullptr), ERR_OK);
        ASSERT_EQ(LosslessTransform(Path(name), TurnLeft, nullptr), ERR_OK);
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, Path(name), 1, nullptr), ERR_OK);
        EXPECT_EQ(image.width, 24);
        EXPECT_EQ(image.height, 40);
        EXPECT_EQ(data.containerFormat, before.containerFormat);
        if (data.metadata.ifd) {
            EXPECT_EQ((*data.metadata.ifd)[274].AsUInt(), 1u);
        }
        // Turned left: the top-right pixel is now at the top left.
        EXPECT_NEAR(image.GetPixelPtr(0, 0)[0], original.GetPixelPtr(39, 0)[0], 6);
        EXPECT_NEAR(image.GetPixelPtr(0, 0)[1], original.GetPixelPtr(39, 0)[1], 6);
    }
    // Mirrors keep the size.
    ASSERT_EQ(LosslessTransform(Path("plain.png"), MirrorTopBottom, nullptr), ERR_OK);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(Lossless, NamesDecideWhatIsTried)
{
    testsupport::WriteBytes(Path("camera.nef"), std::vector<std::uint8_t>(64, 1));
    const std::vector<std::uint8_t> raw = testsupport::ReadBytes(Path("camera.nef"));
    EXPECT_EQ(LosslessTransform(Path("camera.nef"), TurnRight, nullptr), ERR_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(testsupport::ReadBytes(Path("camera.nef")), raw);
    EXPECT_EQ(LosslessTransform(Path("noextension"), TurnRight, nullptr), ERR_FORMAT_NOT_IDENTIFIED);
    EXPECT_EQ(LosslessTransform(Path("photo.jpeg2"), TurnRight, nullptr), ERR_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(LosslessTransform("", TurnRight, nullptr), ERR_BAD_ARGUMENT);
    EXPECT_EQ(LosslessTransform(Path("missing.jpg"), TurnRight, nullptr), ERR_FILE_NOT_ACCESSIBLE);

}

} // namespace
