// Turning photo files in place: the orientation table, the tag road that changes two bytes,
// the tag added to a JPEG without one, the re-encoding road for the other files, and what a
// turn keeps of a camera's maker notes and of a second EXIF block.
#include "imagefile/lossless_transform.h"

#include <cstring>

#include "imagefile/frame_decoding.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "platform/imaging/codecs/jpeg_segments.h"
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

TEST_F(Lossless, ABilevelTiffTurnedRightStillReadsAndStandsTurned)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    std::filesystem::copy_file(testsupport::PhotoFixture("bilevel-g4.tif"), Path("fax.tif"));
    IMAGE_FILE_DATA data;
    CImageDataInfo before;
    ASSERT_EQ(LoadPhotoByKind(data, before, Path("fax.tif"), nullptr), ERR_OK);
    ASSERT_EQ(LosslessTransform(Path("fax.tif"), TurnRight, nullptr), ERR_OK);
    CImageDataInfo after;
    ASSERT_EQ(LoadPhotoByKind(data, after, Path("fax.tif"), nullptr), ERR_OK);
    ASSERT_EQ(after.width, before.height);
    ASSERT_EQ(after.height, before.width);
    int wrong = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x)
            wrong += std::memcmp(after.GetPixelPtr(x, y), before.GetPixelPtr(y, before.height - 1 - x), 3) != 0;
    EXPECT_EQ(wrong, 0);
}

TEST_F(Lossless, AJpegWhoseExifBlockHasNoRoomForTheTagIsTurnedWithItsWholeBlockOrNotAtAll)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    std::filesystem::copy_file(testsupport::PhotoFixture("exif-block-full-no-orientation.jpg"), Path("full.jpg"));
    IMAGE_FILE_DATA before;
    CImageDataInfo picture;
    ASSERT_EQ(LoadImageFile(before, picture, Path("full.jpg"), 1, nullptr), ERR_OK);
    ASSERT_TRUE(before.metadata.ifd);
    // No room for the tag: the photo is written again turned, its block without the room
    // a save reserves.
    ASSERT_EQ(LosslessTransform(Path("full.jpg"), TurnRight, nullptr), ERR_OK);
    IMAGE_FILE_DATA after;
    CImageDataInfo turned;
    ASSERT_EQ(LoadImageFile(after, turned, Path("full.jpg"), 1, nullptr), ERR_OK);
    ASSERT_TRUE(after.metadata.ifd);
    for (std::uint16_t tag : {270, 271, 272})
        EXPECT_EQ((*after.metadata.ifd)[tag].AsText(), (*before.metadata.ifd)[tag].AsText()) << tag;
    ASSERT_TRUE(after.metadata.exif);
    EXPECT_EQ((*after.metadata.exif)[36867].AsText(), (*before.metadata.exif)[36867].AsText());
    EXPECT_EQ(turned.width, picture.height);
    EXPECT_EQ(turned.height, picture.width);

    // With a long Software text added the block no longer fits at all: the turn fails and
    // the file keeps every byte.
    std::filesystem::copy_file(testsupport::PhotoFixture("exif-block-full-no-orientation.jpg"), Path("fuller.jpg"));
    const std::vector<std::uint8_t> original = testsupport::ReadBytes(Path("fuller.jpg"));
    SetSoftwareText(std::string(98, 's'));
    const ERR_CODE result = LosslessTransform(Path("fuller.jpg"), TurnRight, nullptr);
    SetSoftwareText({});
    EXPECT_EQ(result, ERR_METADATA_TOO_LARGE);
    EXPECT_EQ(testsupport::ReadBytes(Path("fuller.jpg")), original);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(Lossless, PngFilesAreReencodedTurned)
{
    const testsupport::PixelPattern smooth = [](std::uint32_t x, std::uint32_t y, std::uint8_t bgr[3]) {
        bgr[0] = static_cast<std::uint8_t>(x * 5);
        bgr[1] = static_cast<std::uint8_t>(y * 9);
        bgr[2] = 0;
    };
    testsupport::WritePhoto(Path("plain.png"), Container::Png, 40, 24, smooth);
    for (const char* name : {"plain.png"}) {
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

// The bytes from the first scan on: the compressed picture.
std::vector<std::uint8_t> ScanBytes(const std::vector<std::uint8_t>& jpeg)
{
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return std::vector<std::uint8_t>(jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    return {};
}

// A JPEG with no EXIF block, or one whose first directory has no Orientation, is not encoded
// again: it gets the tag, and its compressed picture and its other tags stay as they were.
TEST_F(Lossless, JpegsWithoutTheTagGetItAndKeepTheirPicture)
{
    const struct {
        const char* name;
        testsupport::FramePreparation prepare;
    } cases[] = {
        {"no EXIF block", {}},
        {"an EXIF block without the tag", testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
             w.SetMetadataByName("/app1/ifd/{ushort=271}", platform::PropVariant::Text(platform::VT_LPSTR, "Maker"));
             w.SetMetadataByName("/app1/ifd/{ushort=305}", platform::PropVariant::Text(platform::VT_LPSTR, "Tool"));
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WritePhoto(Path("plain.jpg"), Container::Jpeg, 40, 24, {}, c.prepare);
        const std::vector<std::uint8_t> scan = ScanBytes(testsupport::ReadBytes(Path("plain.jpg")));
        ASSERT_FALSE(scan.empty());
        IMAGE_FILE_DATA before;
        CImageDataInfo original;
        ASSERT_EQ(LoadImageFile(before, original, Path("plain.jpg"), 1, nullptr), ERR_OK);

        ASSERT_EQ(LosslessTransform(Path("plain.jpg"), TurnLeft, nullptr), ERR_OK);
        EXPECT_EQ(ScanBytes(testsupport::ReadBytes(Path("plain.jpg"))), scan) << "the picture's bytes are kept";
        auto frame = testsupport::DecodePhoto(Path("plain.jpg"), Container::Jpeg);
        ASSERT_TRUE(frame);
        EXPECT_EQ(ReadFrameOrientation(frame.get()), 8u);
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, Path("plain.jpg"), 1, nullptr), ERR_OK);
        EXPECT_EQ(image.width, 24);
        EXPECT_EQ(image.height, 40);
        // Turned left: the top-right pixel is now at the top left, exactly.
        EXPECT_EQ(image.GetPixelPtr(0, 0)[0], original.GetPixelPtr(39, 0)[0]);
        EXPECT_EQ(image.GetPixelPtr(0, 0)[1], original.GetPixelPtr(39, 0)[1]);
        // Another reader takes the block as it is, with no complaint.
        if (testsupport::HaveExifTool()) {
            const std::string said =
                testsupport::RunExifTool({"-warning", "-Orientation#", "-s", Path("plain.jpg")});
            EXPECT_NE(said.find("Orientation                     : 8"), std::string::npos) << said;
            EXPECT_EQ(said.find("Warning"), std::string::npos) << said;
        }
        if (c.prepare) {
            ASSERT_TRUE(data.metadata.ifd);
            EXPECT_EQ((*data.metadata.ifd)[271].AsText().value_or(""), "Maker");
            EXPECT_EQ((*data.metadata.ifd)[305].AsText().value_or(""), "Tool");
        }
        // Now the tag is there: the next turn changes it where it stands.
        const auto size = std::filesystem::file_size(Path("plain.jpg"));
        ASSERT_EQ(LosslessTransform(Path("plain.jpg"), TurnRight, nullptr), ERR_OK);
        EXPECT_EQ(std::filesystem::file_size(Path("plain.jpg")), size);
        frame = testsupport::DecodePhoto(Path("plain.jpg"), Container::Jpeg);
        ASSERT_TRUE(frame);
        EXPECT_EQ(ReadFrameOrientation(frame.get()), 1u);
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// The APP1 "Exif" segments before the first scan, each as its bytes.
std::vector<std::vector<std::uint8_t>> ExifSegmentBytes(const std::vector<std::uint8_t>& jpeg)
{
    std::vector<platform::codecs::JpegSegment> segments;
    platform::codecs::ReadJpegHeaderSegments(jpeg.data(), jpeg.size(), segments);
    std::vector<std::vector<std::uint8_t>> exif;
    const auto& id = platform::codecs::kJpegExifId;
    for (const auto& segment : segments)
        if (segment.marker == 0xE1 && segment.DataSize() >= sizeof(id) &&
            std::memcmp(segment.Data(jpeg.data()), id, sizeof(id)) == 0)
            exif.emplace_back(jpeg.begin() + static_cast<std::ptrdiff_t>(segment.offset),
                              jpeg.begin() + static_cast<std::ptrdiff_t>(segment.offset + segment.size));
    return exif;
}

// Two Exif segments that each start a TIFF block of their own are two blocks, as the metadata
// tool reads them: the turn by the tag changes the first, keeps the second byte for byte and
// never encodes the picture again.
TEST_F(Lossless, TwoWholeExifBlocksStayTwo)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    for (const char* fixture : {"exif-two-whole-blocks.jpg", "exif-two-whole-blocks-70k.jpg"}) {
        SCOPED_TRACE(fixture);
        std::filesystem::remove(Path("two.jpg"));
        std::filesystem::copy_file(testsupport::PhotoFixture(fixture), Path("two.jpg"));
        std::filesystem::permissions(Path("two.jpg"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        const std::vector<std::uint8_t> before = testsupport::ReadBytes(Path("two.jpg"));
        const auto blocks = ExifSegmentBytes(before);
        ASSERT_EQ(blocks.size(), 2u);

        ASSERT_EQ(LosslessTransform(Path("two.jpg"), TurnRight, nullptr), ERR_OK);
        const std::vector<std::uint8_t> after = testsupport::ReadBytes(Path("two.jpg"));
        EXPECT_EQ(ScanBytes(after), ScanBytes(before)) << "turned by the tag";
        const auto turned = ExifSegmentBytes(after);
        ASSERT_EQ(turned.size(), 2u);
        EXPECT_EQ(turned[1], blocks[1]);
        auto frame = testsupport::DecodePhoto(Path("two.jpg"), Container::Jpeg);
        ASSERT_TRUE(frame);
        EXPECT_EQ(ReadFrameOrientation(frame.get()), 6u);
        if (testsupport::HaveExifTool()) {
            EXPECT_EQ(testsupport::RunExifTool({"-a", "-s3", "-Make", Path("two.jpg")}), "FirstMaker\nSecondMaker\n");
        }
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// A camera's maker notes, which only the metadata tool copies, are kept by a turn; where they
// would no longer fit the JPEG written again, the turn is refused and the file keeps every byte.
TEST_F(Lossless, ACameraJpegTurnsWithItsMakerNotesOrNotAtAll)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    phototest::PatientExifTool();
    const struct {
        const char* fixture;
        ERR_CODE result;
    } cases[] = {
        {"exif-maker-notes-with-room.jpg", ERR_OK},
        {"exif-maker-notes-near-segment-size.jpg", ERR_METADATA_TOO_LARGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::filesystem::remove(Path("camera.jpg"));
        std::filesystem::copy_file(testsupport::PhotoFixture(c.fixture), Path("camera.jpg"));
        std::filesystem::permissions(Path("camera.jpg"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        const std::vector<std::uint8_t> original = testsupport::ReadBytes(Path("camera.jpg"));
        const std::size_t notes = phototest::MakerNoteTags(Path("camera.jpg"));
        ASSERT_GT(notes, 100u);

        EXPECT_EQ(LosslessTransform(Path("camera.jpg"), TurnRight, nullptr), c.result);
        EXPECT_EQ(phototest::MakerNoteTags(Path("camera.jpg")), notes);
        if (c.result == ERR_OK) {
            auto frame = testsupport::DecodePhoto(Path("camera.jpg"), Container::Jpeg);
            ASSERT_TRUE(frame);
            EXPECT_EQ(ReadFrameOrientation(frame.get()), 6u);
        } else {
            EXPECT_EQ(testsupport::ReadBytes(Path("camera.jpg")), original);
        }
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

// A PNG with transparency turns with it: the alpha of each pixel moves with the pixel.
TEST_F(Lossless, ATransparentPngTurnsWithItsAlpha)
{
    testsupport::WriteAlphaPhoto(Path("cutout.png"), Container::Png, 40, 24,
                                 [](std::uint32_t x, std::uint32_t) { return static_cast<std::uint8_t>(x < 10 ? 0 : 200); });
    IMAGE_FILE_DATA before;
    CImageDataInfo original;
    ASSERT_EQ(LoadImageFile(before, original, Path("cutout.png"), 1, nullptr), ERR_OK);
    ASSERT_EQ(original.channels, 4);
    ASSERT_EQ(LosslessTransform(Path("cutout.png"), TurnRight, nullptr), ERR_OK);
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFile(data, image, Path("cutout.png"), 1, nullptr), ERR_OK);
    ASSERT_EQ(image.channels, 4);
    EXPECT_EQ(image.width, 24);
    EXPECT_EQ(image.height, 40);
    // Turned right: the top-left pixel goes to the top right, the left column to the top row.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(image.GetPixelPtr(23, 0)[c], original.GetPixelPtr(0, 0)[c]) << c;
    EXPECT_EQ(image.GetPixelPtr(0, 0)[3], 0);    // from (0, 23)
    EXPECT_EQ(image.GetPixelPtr(0, 39)[3], 200); // from (39, 23)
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
