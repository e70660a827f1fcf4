// Saving photos: what each container keeps, the embedded thumbnail, refused images, a save
// that fails part-way over an existing photo, the metadata tool's copy with each removal flag,
// the camera's maker notes a JPEG's one EXIF segment keeps or leaves out, and the plain TIFF
// writer.
#include "imagefile/photo_writer.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>

#include <rapidjson/document.h>

#include "imagefile/exiftool_driver.h"
#include "imagefile/frame_decoding.h"
#include "imagefile/photo_reader.h"
#include "platform/imaging/codecs/jpeg_segments.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using phototest::PatternImage;
using platform::codecs::Container;

class PhotoWriter : public phototest::PhotoFolder {};

std::uint64_t Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return std::uint64_t{denominator} << 32 | numerator;
}

TEST_F(PhotoWriter, EachContainerKeepsSizeDepthProfileAndResolution)
{
    const auto& adobe = ImageProcess::ColorProfile::GetStandardProfile(1);
    const struct {
        GUID container;
        const char* name;
        bool sixteen;
        int bytesBack;
        bool profileKept;
        bool tagged; // resolution in the tags too, per inch
    } cases[] = {
        {GUID_ContainerFormatJpeg, "a.jpg", false, 1, true, true},
        {GUID_ContainerFormatJpeg, "b.jpg", true, 1, true, true},
        {GUID_ContainerFormatTiff, "c.tif", false, 1, true, true},
        {GUID_ContainerFormatTiff, "d.tif", true, 2, true, true},
        {GUID_ContainerFormatPng, "e.png", false, 1, true, false},
        {GUID_ContainerFormatPng, "f.png", true, 2, true, false},
        {GUID_ContainerFormatBmp, "g.bmp", false, 1, false, false},
        {GUID_ContainerFormatBmp, "h.bmp", true, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CImageDataInfo image = PatternImage(40, 30, c.sixteen ? 2 : 1);
        CVCTRL::SAVE_OPTIONS options;
        options.container = c.container;
        options.sixteenBit = c.sixteen;
        options.resolution = 300;
        options.resolutionUnit = 4;
        options.profile = &adobe;
        ASSERT_EQ(SaveImageFile(image, METADATA{}, options, Path(c.name), std::string()), ERR_OK);

        IMAGE_FILE_DATA data;
        CImageDataInfo back;
        ASSERT_EQ(LoadImageFile(data, back, Path(c.name), 1, nullptr), ERR_OK);
        EXPECT_EQ(back.width, 40);
        EXPECT_EQ(back.height, 30);
        EXPECT_EQ(back.channels, 3);
        EXPECT_EQ(back.bytesPerChannel, c.bytesBack);
        EXPECT_STREQ(data.profile.GetDescription(), c.profileKept ? "Adobe RGB (1998)" : "sRGB IEC61966-2.1");
        if (c.tagged) {
            EXPECT_EQ(data.resolution, 762.0);
            EXPECT_EQ(data.resolutionUnit, 8u);
            ASSERT_TRUE(data.metadata.ifd);
            EXPECT_EQ((*data.metadata.ifd)[282].AsUInt(), Rational(7620000, 10000));
            EXPECT_EQ((*data.metadata.ifd)[296].AsUInt(), 2u);
            ASSERT_TRUE(data.metadata.exif);
            EXPECT_EQ((*data.metadata.exif)[40961].AsUInt(), 65535u);
        } else {
            EXPECT_NEAR(data.resolution, 762.0, 0.01);
        }
        if (c.container == GUID_ContainerFormatBmp && c.sixteen) {
            // Written at 8 bits, each sample the 16-bit one scaled, never raw 16-bit bytes.
            std::uint16_t sample;
            std::memcpy(&sample, image.GetPixelPtr(39, 0), 2);
            EXPECT_NEAR(back.GetPixelPtr(39, 0)[0], sample / 257.0, 1.0);
        }
        if (c.container == GUID_ContainerFormatPng && c.sixteen) {
            EXPECT_EQ(std::memcmp(back.GetPixelPtr(7, 5), image.GetPixelPtr(7, 5), 6), 0);
        }
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(PhotoWriter, LargePhotosGetAThumbnailSmallOnesNone)
{
    CVCTRL::SAVE_OPTIONS options;
    ASSERT_EQ(SaveImageFile(PatternImage(4000, 3000, 1), METADATA{}, options, Path("big.jpg"), {}), ERR_OK);
    ASSERT_EQ(SaveImageFile(PatternImage(200, 150, 1), METADATA{}, options, Path("small.jpg"), {}), ERR_OK);
    auto big = testsupport::DecodePhoto(Path("big.jpg"), Container::Jpeg);
    auto small = testsupport::DecodePhoto(Path("small.jpg"), Container::Jpeg);
    ASSERT_TRUE(big && small);
    std::unique_ptr<platform::codecs::FrameDecoder> thumbnail;
    ASSERT_EQ(big->GetThumbnail(thumbnail), S_OK);
    EXPECT_EQ(thumbnail->Width(), 256u);
    EXPECT_EQ(thumbnail->Height(), 192u);
    EXPECT_EQ(small->GetThumbnail(thumbnail), WINCODEC_ERR_CODECNOTHUMBNAIL);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(PhotoWriter, RefusedImagesLeaveNoFile)
{
    ImageProcess::ColorProfile::Profile closed;
    const CImageDataInfo four(8, 8, 4, 1), eight = PatternImage(8, 8, 1), sixteen = PatternImage(8, 8, 2);
    CVCTRL::SAVE_OPTIONS plain, wide, badProfile, heif, other;
    wide.sixteenBit = true;
    badProfile.profile = &closed;
    heif.container = GUID_ContainerFormatHeif;
    other.container = GUID{0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    const struct {
        const CImageDataInfo* image;
        const CVCTRL::SAVE_OPTIONS* options;
        ERR_CODE code;
    } cases[] = {
        {&four, &plain, ERR_BAD_ARGUMENT},  {&sixteen, &plain, ERR_BAD_ARGUMENT},
        {&eight, &wide, ERR_BAD_ARGUMENT},  {&eight, &badProfile, ERR_BAD_ARGUMENT},
        {&eight, &heif, ERR_FORMAT_NOT_SUPPORTED}, {&eight, &other, ERR_FORMAT_NOT_SUPPORTED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveImageFile(*c.image, METADATA{}, *c.options, Path("out.jpg"), {}), c.code);
    EXPECT_EQ(SaveImageFile(eight, METADATA{}, plain, "", {}), ERR_BAD_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(Path("out.jpg")));
    EXPECT_TRUE(TempLeftovers().empty());

    SetTempFolder(dir / "missing" / "temp");
    EXPECT_THROW(SaveImageFile(eight, METADATA{}, plain, Path("out.jpg"), {}), NoTempFolder);
}

// A file-size limit for the process (root is not stopped by permission bits); writes past it
// fail with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(PhotoWriter, AFailedSaveLeavesTheOldPhotoAsItWas)
{
    const std::vector<std::uint8_t> old(3000, 0x5A);
    const CImageDataInfo image = PatternImage(600, 400, 2);
    for (const char* name : {"old.png", "old.tif", "old.jpg"}) {
        SCOPED_TRACE(name);
        testsupport::WriteBytes(Path(name), old);
        CVCTRL::SAVE_OPTIONS options;
        options.container = GetContainerFormatFromExtension(std::filesystem::path(name).extension().string().substr(1));
        options.sixteenBit = options.container != GUID_ContainerFormatJpeg;
        CImageDataInfo eight;
        const CImageDataInfo* source = &image;
        if (!options.sixteenBit) {
            eight = PatternImage(600, 400, 1);
            source = &eight;
        }
        ERR_CODE result;
        {
            FileSizeLimit limit(8192);
            result = SaveImageFile(*source, METADATA{}, options, Path(name), {});
        }
        EXPECT_EQ(result, ERR_WRITE_IMAGE_DATA);
        EXPECT_EQ(testsupport::ReadBytes(Path(name)), old);
        EXPECT_TRUE(TempLeftovers().empty());
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3u); // no file beside the targets either

    // A target that cannot be replaced (a folder) is reported, and nothing is left behind.
    std::filesystem::create_directory(Path("folder.jpg"));
    CVCTRL::SAVE_OPTIONS options;
    EXPECT_EQ(SaveImageFile(PatternImage(20, 10, 1), METADATA{}, options, Path("folder.jpg"), {}),
              ERR_FILE_NOT_ACCESSIBLE);
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.jpg")));
    EXPECT_TRUE(TempLeftovers().empty());
}

// A flat image larger than the thumbnail box: its thumbnail is a few hundred bytes.
CImageDataInfo FlatImage(std::int32_t width, std::int32_t height)
{
    CImageDataInfo image;
    EXPECT_TRUE(image.New(width, height, 3, 1));
    for (std::int32_t y = 0; y < height; ++y)
        std::memset(image.GetPixelPtr(0, y), 0x80, static_cast<std::size_t>(width) * 3);
    return image;
}

TEST_F(PhotoWriter, AnExifBlockNearASegmentsSizeGivesUpItsPaddingAndThumbnailButNeverItsTags)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    IMAGE_FILE_DATA source;
    CImageDataInfo photo;
    ASSERT_EQ(LoadImageFile(source, photo, testsupport::PhotoFixture("exif-block-near-segment-size.jpg").string(), 1,
                            nullptr),
              ERR_OK);
    ASSERT_TRUE(source.metadata.ifd && source.metadata.exif);
    const std::optional<std::string> description = (*source.metadata.ifd)[270].AsText();
    ASSERT_TRUE(description && description->size() > 50000);

    const CImageDataInfo large = FlatImage(600, 400);
    const struct {
        const char* name;
        const CImageDataInfo* image;
        bool padding;
        bool thumbnail; // kept: the block without its padding leaves room for a small one
    } cases[] = {
        {"padded.jpg", &photo, true, false},
        {"unpadded.jpg", &photo, false, false},
        {"with-thumbnail.jpg", &large, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVCTRL::SAVE_OPTIONS options;
        options.metadataPadding = c.padding;
        ASSERT_EQ(SaveImageFile(*c.image, source.metadata, options, Path(c.name), {}), ERR_OK);
        IMAGE_FILE_DATA copy;
        CImageDataInfo back;
        ASSERT_EQ(LoadImageFile(copy, back, Path(c.name), 1, nullptr), ERR_OK);
        ASSERT_TRUE(copy.metadata.ifd);
        ASSERT_TRUE(copy.metadata.exif);
        EXPECT_EQ((*copy.metadata.ifd)[270].AsText(), description);
        EXPECT_EQ((*copy.metadata.ifd)[271].AsText(), std::optional<std::string>("Acme"));
        EXPECT_EQ((*copy.metadata.ifd)[315].AsText(), std::optional<std::string>("Zoe"));
        EXPECT_EQ((*copy.metadata.exif)[36867].AsText(), std::optional<std::string>("2024:05:06 07:08:09"));
        EXPECT_EQ(copy.metadata.ifd->count(0xEA1C), 0u); // no room reserved: it did not fit
        auto frame = testsupport::DecodePhoto(Path(c.name), Container::Jpeg);
        ASSERT_TRUE(frame);
        std::unique_ptr<platform::codecs::FrameDecoder> thumbnail;
        EXPECT_EQ(frame->GetThumbnail(thumbnail), c.thumbnail ? S_OK : WINCODEC_ERR_CODECNOTHUMBNAIL);
    }

    // A block larger than a segment even alone fails the save and leaves the old file.
    METADATA longer;
    CopyMetadataForSave(0, source.metadata, longer);
    (*longer.ifd)[270] = platform::PropVariant::Text(platform::VT_LPSTR, std::string(66000, 'd'));
    const std::vector<std::uint8_t> old = testsupport::ReadBytes(Path("padded.jpg"));
    CVCTRL::SAVE_OPTIONS options;
    EXPECT_EQ(SaveImageFile(photo, longer, options, Path("padded.jpg"), {}), ERR_METADATA_TOO_LARGE);
    EXPECT_EQ(testsupport::ReadBytes(Path("padded.jpg")), old);
    EXPECT_EQ(SaveImageFile(photo, longer, options, Path("new.jpg"), {}), ERR_METADATA_TOO_LARGE);
    EXPECT_FALSE(std::filesystem::exists(Path("new.jpg")));
    EXPECT_TRUE(TempLeftovers().empty());
}

// The tags both EXIF fixtures hold besides their long description.
void ExpectFixtureTags(const METADATA& metadata, std::size_t descriptionSize)
{
    ASSERT_TRUE(metadata.ifd && metadata.exif);
    const std::optional<std::string> description = (*metadata.ifd)[270].AsText();
    ASSERT_TRUE(description);
    EXPECT_EQ(description->size(), descriptionSize);
    EXPECT_EQ((*metadata.ifd)[315].AsText(), std::optional<std::string>("A. Walker"));
    EXPECT_EQ((*metadata.exif)[36867].AsText(), std::optional<std::string>("2024:05:01 10:11:12"));
    EXPECT_EQ(metadata.exif->count(37510), 1u) << "UserComment";
    ASSERT_TRUE(metadata.gps);
    EXPECT_EQ(metadata.gps->count(2), 1u) << "GPSLatitude";
}

// A TIFF save with the metadata tool's copy from `source`, read back; a TIFF leaves nothing out.
METADATA SavedAsTiff(const CImageDataInfo& photo, const METADATA& metadata, const std::string& source,
                            const std::string& target)
{
    CVCTRL::SAVE_OPTIONS tiff;
    tiff.container = GUID_ContainerFormatTiff;
    SaveNotes notes;
    EXPECT_EQ(SaveImageFile(photo, metadata, tiff, target, source, &notes), ERR_OK);
    EXPECT_FALSE(notes.makerNotesLeftOut);
    IMAGE_FILE_DATA copy;
    CImageDataInfo back;
    EXPECT_EQ(LoadImageFile(copy, back, target, 1, nullptr), ERR_OK);
    return std::move(copy.metadata);
}

std::size_t ExifSegments(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = testsupport::ReadBytes(path);
    std::vector<platform::codecs::JpegSegment> segments;
    platform::codecs::ReadJpegHeaderSegments(bytes.data(), bytes.size(), segments);
    return platform::codecs::FindJpegExifRun(bytes.data(), segments).count;
}

// The metadata tool writes a block too large for one segment as two APP1 segments. The photo
// reads whole; a TIFF keeps every tag; a JPEG cannot hold the block and is refused, twice in a
// row, with the file as it was.
TEST_F(PhotoWriter, AnExifBlockInTwoSegmentsReadsWholeAndIsKeptOrRefused)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    std::filesystem::copy_file(testsupport::PhotoFixture("exif-two-segments.jpg"), Path("split.jpg"));
    std::filesystem::permissions(Path("split.jpg"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ASSERT_EQ(ExifSegments(Path("split.jpg")), 2u);
    IMAGE_FILE_DATA source;
    CImageDataInfo photo;
    ASSERT_EQ(LoadImageFile(source, photo, Path("split.jpg"), 1, nullptr), ERR_OK);
    ExpectFixtureTags(source.metadata, 65400);
    EXPECT_EQ((*source.metadata.ifd)[272].AsText(), std::optional<std::string>("Field 7"));
    EXPECT_EQ((*source.metadata.ifd)[33432].AsText(), std::optional<std::string>("(c) A. Walker"));

    const METADATA copy = SavedAsTiff(photo, source.metadata, Path("split.jpg"), Path("split.tif"));
    ExpectFixtureTags(copy, 65400);
    EXPECT_EQ((*copy.ifd)[33432].AsText(), std::optional<std::string>("(c) A. Walker"));

    const std::vector<std::uint8_t> original = testsupport::ReadBytes(Path("split.jpg"));
    CVCTRL::SAVE_OPTIONS jpeg;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SaveImageFile(photo, source.metadata, jpeg, Path("split.jpg"), Path("split.jpg")), ERR_METADATA_TOO_LARGE);
        EXPECT_EQ(testsupport::ReadBytes(Path("split.jpg")), original);
    }
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(PhotoWriter, SavesAreReproducible)
{
    CVCTRL::SAVE_OPTIONS options;
    const CImageDataInfo image = PatternImage(300, 200, 1);
    ASSERT_EQ(SaveImageFile(image, METADATA{}, options, Path("one.jpg"), {}), ERR_OK);
    ASSERT_EQ(SaveImageFile(image, METADATA{}, options, Path("two.jpg"), {}), ERR_OK);
    EXPECT_EQ(testsupport::ReadBytes(Path("one.jpg")), testsupport::ReadBytes(Path("two.jpg")));
}

TEST_F(PhotoWriter, SoftwareTextIsWrittenOnlyOnceSet)
{
    CVCTRL::SAVE_OPTIONS options;
    options.container = GUID_ContainerFormatTiff;
    const CImageDataInfo image = PatternImage(20, 10, 1);
    ASSERT_EQ(SaveImageFile(image, METADATA{}, options, Path("plain.tif"), {}), ERR_OK);
    std::string software(98, 'x');
    software += "\u00e9"; // the cut falls inside the last character
    SetSoftwareText(software);
    ASSERT_EQ(SaveImageFile(image, METADATA{}, options, Path("named.tif"), {}), ERR_OK);
    SetSoftwareText({});
    IMAGE_FILE_DATA plain, named;
    CImageDataInfo back;
    ASSERT_EQ(LoadImageFile(plain, back, Path("plain.tif"), 1, nullptr), ERR_OK);
    ASSERT_EQ(LoadImageFile(named, back, Path("named.tif"), 1, nullptr), ERR_OK);
    EXPECT_EQ(plain.metadata.ifd->count(305), 0u);
    EXPECT_EQ(named.texts.tagTexts[305], std::string(98, 'x'));
}

TEST(SaveToolArguments, FollowTheSourceAndTheRemovalFlags)
{
    METADATA none;
    EXPECT_TRUE(BuildSaveToolArguments(none, 0, "/s.jpg", "/t.tmp").empty());

    METADATA notes;
    notes.exif = std::make_unique<TagItems>();
    (*notes.exif)[37500] = platform::PropVariant::Bytes(platform::VT_BLOB, {1, 2, 3});
    EXPECT_EQ(BuildSaveToolArguments(notes, 0, "/s.jpg", "/t.tmp"),
              (std::vector<std::string>{"-overwrite_original", "-tagsFromFile", "/s.jpg", "-EXIF:Make", "-EXIF:Model",
                                        "-MakerNotes", "--photoshop:all", "/t.tmp"}));
    EXPECT_TRUE(BuildSaveToolArguments(notes, RemoveCameraAndDate, "/s.jpg", "/t.tmp").empty());

    METADATA xmp;
    xmp.xmp = std::make_unique<METADATA_XMP_NODE>();
    const auto all = BuildSaveToolArguments(xmp, RemoveCameraAndDate | RemoveAuthorAndCopyright | RemoveLocation,
                                            "/s.jpg", "/t.tmp");
    EXPECT_EQ(all, (std::vector<std::string>{"-overwrite_original", "-tagsFromFile", "/s.jpg", "-XMP",
                                             "--photoshop:all", "/t.tmp"}))
        << "the XMP as one block";
    EXPECT_TRUE(BuildXmpRemovalArguments(xmp, 0, "/t.tmp").empty());
    EXPECT_TRUE(BuildXmpRemovalArguments(notes, RemoveLocation, "/t.tmp").empty()) << "no XMP";
    const auto removal =
        BuildXmpRemovalArguments(xmp, RemoveCameraAndDate | RemoveAuthorAndCopyright | RemoveLocation, "/t.tmp");
    auto has = [&removal](const char* item) { return std::find(removal.begin(), removal.end(), item) != removal.end(); };
    for (const char* item : {"-XMP-photoshop:DateCreated=", "-XMP-exif:all=", "-XMP-xmp:CreateDate=",
                             "-XMP-dc:Creator=", "-XMP-xmpRights:all=", "-XMP-iptcCore:Creator*=",
                             "-XMP-photoshop:City=", "-XMP-exif:GPS*=", "-XMP-iptcExt:Location*="})
        EXPECT_TRUE(has(item)) << item;
    EXPECT_EQ(removal.front(), "-overwrite_original");
    EXPECT_EQ(removal.back(), "/t.tmp");
}

class ToolCopy : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        if (!testsupport::HaveExifTool())
            GTEST_SKIP() << "the metadata tool is not installed";
        phototest::PatientExifTool();
        // A camera's maker notes: a block of its own inside EXIF, which only the tool copies.
        testsupport::WritePhoto(Path("source.jpg"), Container::Jpeg, 64, 48, {},
                                testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
                                    w.SetMetadataByName("/app1/ifd/{ushort=271}",
                                                        platform::PropVariant::Text(platform::VT_LPSTR, "Canon"));
                                    // One entry, CanonModelID (0x10) as a LONG, little-endian.
                                    w.SetMetadataByName("/app1/ifd/exif/{ushort=37500}",
                                                        platform::PropVariant::Bytes(
                                                            platform::VT_BLOB, {1, 0, 0x10, 0, 4, 0, 1, 0, 0, 0, 0x81,
                                                                                0x02, 0x00, 0x80, 0, 0, 0, 0}));
                                }));
        testsupport::RunExifTool({"-overwrite_original", "-EXIF:DateTimeOriginal=2021:06:01 12:00:00",
                                  "-EXIF:Artist=Ann", "-EXIF:Copyright=Ann 2021", "-GPSLatitude=48.85",
                                  "-GPSLatitudeRef=N", "-GPSLongitude=2.35", "-GPSLongitudeRef=E",
                                  "-IPTC:Keywords=cat", "-IPTC:City=Paris", "-XMP-dc:Subject=cat",
                                  "-XMP-dc:Creator=Ann", "-XMP-dc:Rights=Ann 2021", "-XMP-photoshop:City=Paris",
                                  "-XMP-exif:GPSLatitude=48.85 N", "-XMP-xmp:CreateDate=2021:06:01 12:00:00",
                                  Path("source.jpg")});
    }

    // The tags ExifTool reads from a saved copy, as one JSON object.
    rapidjson::Document Saved(std::int32_t flags)
    {
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        EXPECT_EQ(LoadImageFile(data, image, Path("source.jpg"), 1, nullptr), ERR_OK);
        CVCTRL::SAVE_OPTIONS options;
        options.removeMetadata = flags;
        const std::string target = Path("saved" + std::to_string(flags) + ".jpg");
        EXPECT_EQ(SaveImageFile(image, data.metadata, options, target, Path("source.jpg")), ERR_OK);
        return Tags(target);
    }
    static rapidjson::Document Tags(const std::string& path)
    {
        const std::string answer = testsupport::RunExifTool({"-j", "-G1", "-n", path});
        rapidjson::Document json;
        json.Parse(answer.c_str());
        EXPECT_TRUE(json.IsArray() && json.Size() == 1) << answer;
        rapidjson::Document object;
        if (json.IsArray() && json.Size() == 1)
            object.CopyFrom(json[0], object.GetAllocator());
        return object;
    }
    // The save of source.jpg as read, by the removal flags, when the tool's copy cannot be made:
    // the tags of what was written, and what the notes said.
    rapidjson::Document SavedWithoutCopy(std::int32_t flags, const char* road, const std::string& container, SaveNotes& notes)
    {
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        EXPECT_EQ(LoadImageFile(data, image, Path("source.jpg"), 1, nullptr), ERR_OK);
        std::string source = Path("source.jpg");
        if (std::string(road) == "no source named")
            source.clear();
        else if (std::string(road) == "the source deleted")
            source = Path("deleted.jpg"); // read from source.jpg, but no longer there
        CVCTRL::SAVE_OPTIONS options;
        options.removeMetadata = flags;
        options.container = container == "tif" ? GUID_ContainerFormatTiff : GUID_ContainerFormatJpeg;
        const std::string target = Path(std::string("record-") + road[4] + std::to_string(flags) + "." + container);
        EXPECT_EQ(SaveImageFile(image, data.metadata, options, target, source, &notes), ERR_OK);
        return Tags(target);
    }
    static bool Has(const rapidjson::Document& json, const char* tag) { return json.HasMember(tag); }
    static bool HasMakerNotes(const rapidjson::Document& json) { return json.HasMember("Canon:CanonModelID"); }
};

TEST_F(ToolCopy, EverythingComesAcrossWithoutFlags)
{
    const auto json = Saved(0);
    for (const char* tag : {"ExifIFD:DateTimeOriginal", "IFD0:Artist", "GPS:GPSLatitude", "IPTC:Keywords",
                            "IPTC:City", "XMP-dc:Subject", "XMP-dc:Creator", "XMP-photoshop:City",
                            "XMP-exif:GPSLatitude", "XMP-xmp:CreateDate", "IFD0:Make"})
        EXPECT_TRUE(Has(json, tag)) << tag;
    EXPECT_TRUE(HasMakerNotes(json));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(ToolCopy, EachFlagTakesItsFieldsOutOfEveryBlock)
{
    const auto location = Saved(RemoveLocation);
    for (const char* tag : {"GPS:GPSLatitude", "XMP-exif:GPSLatitude", "XMP-photoshop:City", "IPTC:City"})
        EXPECT_FALSE(Has(location, tag)) << tag;
    EXPECT_TRUE(Has(location, "XMP-dc:Creator"));

    const auto camera = Saved(RemoveCameraAndDate);
    for (const char* tag : {"ExifIFD:DateTimeOriginal", "XMP-xmp:CreateDate", "IFD0:Make"})
        EXPECT_FALSE(Has(camera, tag)) << tag;
    EXPECT_FALSE(HasMakerNotes(camera));
    EXPECT_TRUE(Has(camera, "GPS:GPSLatitude"));

    const auto author = Saved(RemoveAuthorAndCopyright);
    for (const char* tag : {"IFD0:Artist", "IFD0:Copyright", "XMP-dc:Creator", "XMP-dc:Rights"})
        EXPECT_FALSE(Has(author, tag)) << tag;
    EXPECT_TRUE(Has(author, "XMP-dc:Subject"));
    EXPECT_TRUE(TempLeftovers().empty());
}

// Without the photo's file to copy from (none named, or gone since it was read) or with a
// tool that copies nothing, the XMP the record holds is written with the rest, less what each
// removal flag takes out; only the camera's maker notes are missing, and the notes say so.
TEST_F(ToolCopy, WithoutACopyFromTheFileTheRecordsXmpIsWrittenAndOnlyTheMakerNotesMissing)
{
    const struct {
        std::int32_t flags;
        std::vector<const char*> kept;
        std::vector<const char*> gone;
    } cases[] = {
        {0,
         {"XMP-dc:Subject", "XMP-dc:Creator", "XMP-dc:Rights", "XMP-photoshop:City", "XMP-exif:GPSLatitude",
          "XMP-xmp:CreateDate", "IFD0:Artist", "IPTC:Keywords", "IPTC:City"},
         {}},
        {RemoveLocation, {"XMP-dc:Subject", "XMP-dc:Creator", "XMP-xmp:CreateDate"},
         {"XMP-photoshop:City", "XMP-exif:GPSLatitude", "IPTC:City", "GPS:GPSLatitude"}},
        {RemoveAuthorAndCopyright, {"XMP-dc:Subject", "XMP-photoshop:City"},
         {"XMP-dc:Creator", "XMP-dc:Rights", "IFD0:Artist"}},
        {RemoveCameraAndDate, {"XMP-dc:Subject", "XMP-dc:Creator", "XMP-photoshop:City"},
         {"XMP-xmp:CreateDate", "XMP-exif:GPSLatitude", "ExifIFD:DateTimeOriginal"}},
    };
    for (const char* road : {"no source named", "the source deleted"}) {
        for (const char* container : {"jpg", "tif"}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(road) + ", " + container + ", flags " + std::to_string(c.flags));
                SaveNotes notes;
                const auto json = SavedWithoutCopy(c.flags, road, container, notes);
                for (const char* tag : c.kept)
                    EXPECT_TRUE(Has(json, tag)) << tag;
                for (const char* tag : c.gone)
                    EXPECT_FALSE(Has(json, tag)) << tag;
                EXPECT_FALSE(HasMakerNotes(json));
                EXPECT_EQ(notes.makerNotesNotCopied, !(c.flags & RemoveCameraAndDate)) << "the maker notes are named";
                EXPECT_FALSE(notes.makerNotesLeftOut);
            }
        }
    }

    // A tool that cannot be run copies nothing from the file that is there.
    struct ToolBack {
        ~ToolBack() { phototest::PatientExifTool(); }
    } back;
    ExifTool::Release();
    ExifToolSettings missing;
    missing.toolPath = dir / "no-such-tool";
    ExifTool::Configure(missing);
    SaveNotes notes;
    const auto json = SavedWithoutCopy(0, "with the file there", "jpg", notes);
    for (const char* tag : {"XMP-dc:Subject", "XMP-dc:Creator", "XMP-photoshop:City", "IFD0:Artist"})
        EXPECT_TRUE(Has(json, tag)) << tag;
    EXPECT_TRUE(notes.makerNotesNotCopied);
    // A caller that could not tell the user (a turn in place) gets a refusal, nothing written.
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFile(data, image, Path("source.jpg"), 1, nullptr), ERR_OK);
    EXPECT_EQ(SaveImageFile(image, data.metadata, CVCTRL::SAVE_OPTIONS{}, Path("untold.jpg"), Path("source.jpg")),
              ERR_WRITE_METADATA);
    EXPECT_FALSE(std::filesystem::exists(Path("untold.jpg")));
    EXPECT_TRUE(TempLeftovers().empty());
}

// The save's own block fits one segment; the camera's maker notes the tool copies back would
// not. The JPEG keeps the program's block without them, in one segment, and says so; the next
// save of that file keeps every tag again. A TIFF takes the maker notes.
TEST_F(ToolCopy, MakerNotesThatWouldSplitAJpegsExifAreLeftOutAndSaid)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    std::filesystem::copy_file(testsupport::PhotoFixture("exif-maker-notes-near-segment-size.jpg"), Path("camera.jpg"));
    std::filesystem::permissions(Path("camera.jpg"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // XMP, which the tool copies again on its own once the maker notes are left out.
    testsupport::RunExifTool({"-overwrite_original", "-XMP-dc:Subject=harbour", Path("camera.jpg")});
    std::string previous = Path("camera.jpg");
    for (const char* name : {"first.jpg", "second.jpg"}) {
        SCOPED_TRACE(name);
        IMAGE_FILE_DATA source;
        CImageDataInfo photo;
        ASSERT_EQ(LoadImageFile(source, photo, previous, 1, nullptr), ERR_OK);
        SaveNotes notes;
        ASSERT_EQ(SaveImageFile(photo, source.metadata, CVCTRL::SAVE_OPTIONS{}, Path(name), previous, &notes), ERR_OK);
        EXPECT_EQ(notes.makerNotesLeftOut, previous == Path("camera.jpg")) << "only the camera's file has them";
        EXPECT_EQ(ExifSegments(Path(name)), 1u);
        IMAGE_FILE_DATA copy;
        CImageDataInfo back;
        ASSERT_EQ(LoadImageFile(copy, back, Path(name), 1, nullptr), ERR_OK);
        ExpectFixtureTags(copy.metadata, 60200);
        EXPECT_EQ(copy.metadata.exif->count(37500), 0u) << "no maker notes";
        EXPECT_EQ(testsupport::RunExifTool({"-s3", "-XMP-dc:Subject", Path(name)}), "harbour\n");
        previous = Path(name);
    }

    IMAGE_FILE_DATA source;
    CImageDataInfo photo;
    ASSERT_EQ(LoadImageFile(source, photo, Path("camera.jpg"), 1, nullptr), ERR_OK);
    const METADATA copy = SavedAsTiff(photo, source.metadata, Path("camera.jpg"), Path("camera.tif"));
    ExpectFixtureTags(copy, 60200);
    ASSERT_TRUE(copy.exif);
    EXPECT_EQ(copy.exif->count(37500), 1u) << "the maker notes";
    EXPECT_TRUE(TempLeftovers().empty());
}

// The room a JPEG save reserves for later edits gives way to the camera's maker notes: where
// they fit only without it, the file keeps them, in one segment, and nothing is said.
TEST_F(ToolCopy, MakerNotesThatFitWithoutThePaddingAreKept)
{
    MORVANE_SKIP_WITHOUT_FIXTURES();
    std::filesystem::copy_file(testsupport::PhotoFixture("exif-maker-notes-with-room.jpg"), Path("camera.jpg"));
    IMAGE_FILE_DATA source;
    CImageDataInfo photo;
    ASSERT_EQ(LoadImageFile(source, photo, Path("camera.jpg"), 1, nullptr), ERR_OK);
    CVCTRL::SAVE_OPTIONS options;
    ASSERT_TRUE(options.metadataPadding);
    SaveNotes notes;
    ASSERT_EQ(SaveImageFile(photo, source.metadata, options, Path("saved.jpg"), Path("camera.jpg"), &notes), ERR_OK);
    EXPECT_FALSE(notes.makerNotesLeftOut);
    EXPECT_EQ(ExifSegments(Path("saved.jpg")), 1u);
    EXPECT_EQ(phototest::MakerNoteTags(Path("saved.jpg")), phototest::MakerNoteTags(Path("camera.jpg")));
    IMAGE_FILE_DATA copy;
    CImageDataInfo back;
    ASSERT_EQ(LoadImageFile(copy, back, Path("saved.jpg"), 1, nullptr), ERR_OK);
    ExpectFixtureTags(copy.metadata, 56100);
    EXPECT_EQ(copy.metadata.exif->count(37500), 1u) << "the maker notes";
    EXPECT_EQ(copy.metadata.ifd->count(0xEA1C), 0u) << "no room reserved";
    EXPECT_TRUE(TempLeftovers().empty());
}

// The save's own traces and another program's change, with the stand-in tool, which copies
// maker notes into the file it is given (and, when asked, writes another file meanwhile).
class ToolCopyTraces : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        phototest::UseFakeExifTool(dir.path());
        (*camera.exif)[37500] = platform::PropVariant::Bytes(platform::VT_BLOB, {1, 2, 3});
    }
    void TearDown() override
    {
        ExifTool::Release();
        ExifTool::Configure(ExifToolSettings{});
        unsetenv("FAKE_EXIFTOOL_LOG");
        unsetenv("FAKE_EXIFTOOL_ALSO_WRITE");
        PhotoFolder::TearDown();
    }
    static ino_t InodeOf(const std::string& path)
    {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_ino;
    }
    // The names in the photo's folder but the tool's own.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.is_regular_file() && entry.path().filename() != "tool.log")
                names.insert(entry.path().filename().string());
        return names;
    }
    METADATA camera = [] {
        METADATA metadata;
        metadata.exif = std::make_unique<TagItems>();
        return metadata;
    }();
    const std::vector<std::uint8_t> old = {0xFF, 0xD8, 'o', 'l', 'd', 0xFF, 0xD9};
};

// A photo whose name the tool would read as a pattern is copied from under a private second name,
// dropped before the last write: the photo has one name then, and is renamed over as any other
// (not written into), the private name's moved change time taken for no other program's change.
TEST_F(ToolCopyTraces, APatternNamedPhotoIsReplacedByARenameWithNoPrivateNameLeft)
{
    const std::string photo = Path("20%off.jpg");
    testsupport::WriteBytes(photo, old);
    const ino_t before = InodeOf(photo);
    SaveNotes notes;
    ASSERT_EQ(SaveImageFile(PatternImage(40, 30, 1), camera, CVCTRL::SAVE_OPTIONS{}, photo, photo, &notes,
                            FindTarget(photo)),
              ERR_OK);
    EXPECT_NE(InodeOf(photo), before) << "renamed onto its name, not written into";
    EXPECT_NE(testsupport::ReadBytes(photo), old);
    std::ifstream log(dir / "tool.log");
    std::string copies;
    for (std::string line; std::getline(log, line);)
        if (line.starts_with("exec") && line.find("-tagsFromFile") != std::string::npos)
            copies += line;
    EXPECT_NE(copies.find("|" + (dir / "temp").string() + "/"), std::string::npos) << "from the private name";
    EXPECT_EQ(copies.find("20%off"), std::string::npos) << copies;
    EXPECT_EQ(Names(), std::set<std::string>{"20%off.jpg"});
    EXPECT_TRUE(TempLeftovers().empty());
}

// Another program writes the target (or makes it) while the photo is encoded and tagged: the
// save writes nothing over it and says so; left alone, the same save writes.
TEST_F(ToolCopyTraces, AChangeMadeToTheTargetDuringTheSaveIsNotWrittenOver)
{
    testsupport::WriteBytes(Path("source.jpg"), old);
    const std::string changed = "changed";
    const struct {
        const char* what;
        bool there;
        bool otherWrites;
        ERR_CODE result;
    } cases[] = {
        {"written by another program", true, true, ERR_TARGET_CHANGED},
        {"made by another program", false, true, ERR_TARGET_CHANGED},
        {"left alone", true, false, ERR_OK},
        {"none there, none made", false, false, ERR_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = Path("photo.jpg");
        std::filesystem::remove(target);
        if (c.there)
            testsupport::WriteBytes(target, old);
        if (c.otherWrites)
            setenv("FAKE_EXIFTOOL_ALSO_WRITE", target.c_str(), 1);
        else
            unsetenv("FAKE_EXIFTOOL_ALSO_WRITE");
        ExifTool::Release(); // the next request starts the tool with it
        const TargetAsFound found = FindTarget(target);
        SaveNotes notes;
        EXPECT_EQ(SaveImageFile(PatternImage(40, 30, 1), camera, CVCTRL::SAVE_OPTIONS{}, target, Path("source.jpg"),
                                &notes, found),
                  c.result);
        std::vector<std::uint8_t> expected = c.there ? old : std::vector<std::uint8_t>{};
        expected.insert(expected.end(), changed.begin(), changed.end());
        if (c.result != ERR_OK) {
            EXPECT_EQ(testsupport::ReadBytes(target), expected) << "the other program's file, as it left it";
        } else {
            EXPECT_NE(testsupport::ReadBytes(target), old);
        }
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

// The guard against a split block, with a stand-in tool (fake_exiftool.pl beside this file)
// that splits the EXIF segment of every file it copies maker notes into.
class ToolCopySplit : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        phototest::UseFakeExifTool(dir.path());
    }
    void TearDown() override
    {
        ExifTool::Release();
        ExifTool::Configure(ExifToolSettings{});
        unsetenv("FAKE_EXIFTOOL_LOG");
        unsetenv("FAKE_EXIFTOOL_SPLIT_EXIF");
        PhotoFolder::TearDown();
    }
    // The tool's runs that copied maker notes, each as its logged argument line.
    std::vector<std::string> MakerNoteRuns() const
    {
        std::ifstream in(dir / "tool.log");
        std::vector<std::string> runs;
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("exec") && line.find("|-MakerNotes|") != std::string::npos)
                runs.push_back(line);
        return runs;
    }
};

// Without the padding the notes still split the block: they are left out and said, or, for a
// caller that cannot say so, the save is refused. When the program's own file is gone, the
// split cannot be undone and the save fails. A failed save leaves the old photo as it was.
TEST_F(ToolCopySplit, NoSaveAnswersSuccessWithASplitBlock)
{
    METADATA camera;
    camera.exif = std::make_unique<TagItems>();
    (*camera.exif)[37500] = platform::PropVariant::Bytes(platform::VT_BLOB, {1, 2, 3});
    testsupport::WriteBytes(Path("source.jpg"), {0xFF, 0xD8, 0xFF, 0xD9});
    const std::vector<std::uint8_t> old = {0xFF, 0xD8, 'o', 'l', 'd', 0xFF, 0xD9};
    const struct {
        const char* split;
        bool told;
        ERR_CODE result;
        std::size_t runs;
    } cases[] = {
        {"1", true, ERR_OK, 2},
        {"1", false, ERR_METADATA_TOO_LARGE, 2},
        {"lose-jpegs", true, ERR_WRITE_METADATA, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.split) + (c.told ? ", told" : ""));
        testsupport::WriteBytes(Path("photo.jpg"), old);
        std::filesystem::remove(dir / "tool.log");
        setenv("FAKE_EXIFTOOL_SPLIT_EXIF", c.split, 1);
        ExifTool::Release(); // the next request starts the tool with it
        SaveNotes notes;
        EXPECT_EQ(SaveImageFile(PatternImage(40, 30, 1), camera, CVCTRL::SAVE_OPTIONS{}, Path("photo.jpg"),
                                Path("source.jpg"), c.told ? &notes : nullptr),
                  c.result);
        const std::vector<std::string> runs = MakerNoteRuns();
        ASSERT_EQ(runs.size(), c.runs);
        if (c.runs == 2) {
            EXPECT_NE(runs[1].find("|-IFD0:Padding=|-ExifIFD:Padding=|"), std::string::npos) << runs[1];
        }
        if (c.result == ERR_OK) {
            EXPECT_TRUE(notes.makerNotesLeftOut);
            EXPECT_EQ(ExifSegments(Path("photo.jpg")), 1u);
        } else {
            EXPECT_EQ(testsupport::ReadBytes(Path("photo.jpg")), old);
        }
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

TEST_F(PhotoWriter, PlainTiffKeepsTheRowsAsTheyAre)
{
    const CImageDataInfo image = PatternImage(9, 7, 2);
    ASSERT_EQ(saveImageDataToTiffFile(image, Path("plain.tif")), S_OK);
    auto frame = testsupport::DecodePhoto(Path("plain.tif"), Container::Tiff);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Format(), platform::PixelFormat::Format48bppRGB);
    std::vector<std::uint8_t> rows(9 * 6 * 7);
    ASSERT_EQ(frame->CopyPixels(nullptr, 9 * 6, static_cast<std::uint32_t>(rows.size()), rows.data()), S_OK);
    EXPECT_EQ(std::memcmp(rows.data() + 9 * 6 * 3, image.GetPixelPtr(0, 3), 9 * 6), 0);
    EXPECT_EQ(saveImageDataToTiffFile(CImageDataInfo(), Path("none.tif")), E_INVALIDARG);
}

} // namespace
