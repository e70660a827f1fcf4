// Reading photos, their thumbnails and their descriptions: the rule by kind, the roads that
// avoid decoding the photo (their files here cannot be decoded at all), and the fitting rule.
#include <tiffio.h>

#include <cstring>

#include "imagefile/description_reader.h"
#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "imagefile/thumbnails.h"
#include "platform/imaging/codecs/jpeg_reduced.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/cmyk_files.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using phototest::PatternImage;
using platform::codecs::Container;

class PhotoReading : public phototest::PhotoFolder {
protected:
    // A small JPEG file's bytes, to embed as a thumbnail.
    std::vector<std::uint8_t> SmallJpeg(std::uint32_t width, std::uint32_t height)
    {
        testsupport::WritePhoto(dir / "small.jpg", Container::Jpeg, width, height);
        return testsupport::ReadBytes(dir / "small.jpg");
    }
};

TEST_F(PhotoReading, KindsAndFailuresGiveTheirCodes)
{
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    EXPECT_EQ(LoadImageFile(data, image, "", 1, nullptr), ERR_BAD_ARGUMENT);
    EXPECT_EQ(LoadImageFile(data, image, Path("missing.jpg"), 1, nullptr), ERR_FILE_NOT_ACCESSIBLE);
    testsupport::WriteBytes(Path("noise.jpg"), std::vector<std::uint8_t>(100, 7));
    EXPECT_EQ(LoadImageFile(data, image, Path("noise.jpg"), 1, nullptr), ERR_FORMAT_NOT_IDENTIFIED);
    testsupport::WriteBytes(Path("photo.nef"), std::vector<std::uint8_t>(100, 7));
    EXPECT_EQ(LoadPhotoByKind(data, image, Path("photo.nef"), nullptr), ERR_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(LoadPreviewImage(data, image, Path("photo.nef"), 64, 64), ERR_FORMAT_NOT_IDENTIFIED);
    EXPECT_EQ(ReadImageFileMetadata(data, Path("photo.nef")), ERR_FORMAT_NOT_SUPPORTED);
    testsupport::WriteBytes(Path("phone.jpg"), {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0});
    // A HEIF brand under a JPEG name goes to the HEIF reader, which cannot read this one.
    EXPECT_EQ(LoadPhotoByKind(data, image, Path("phone.jpg"), nullptr), ERR_READ_IMAGE_DATA);
    EXPECT_EQ(ReadImageFileMetadata(data, Path("phone.jpg")), ERR_READ_IMAGE_DATA);

    // A PPM file under a JPEG name is read as PPM.
    const std::string header = "P6\n3 2\n255\n";
    std::vector<std::uint8_t> ppm(header.begin(), header.end());
    ppm.resize(ppm.size() + 18, 200);
    testsupport::WriteBytes(Path("ppm.jpg"), ppm);
    ASSERT_EQ(LoadPhotoByKind(data, image, Path("ppm.jpg"), nullptr), ERR_OK);
    EXPECT_EQ(data.containerFormat, GUID_ContainerFormatPpm);
    EXPECT_EQ(image.width, 3);
}

TEST_F(PhotoReading, TheRecordSaysWhatTheFileHoldsBeyondThePicture)
{
    const auto clearCorner = [](std::uint32_t x, std::uint32_t y) { return std::uint8_t(x < 4 && y < 4 ? 0 : 255); };
    const auto halfSeen = [](std::uint32_t, std::uint32_t y) { return std::uint8_t(y == 7 ? 254 : 255); };
    const auto opaque = [](std::uint32_t, std::uint32_t) { return std::uint8_t{255}; };
    const struct {
        const char* file;
        std::function<void(const std::filesystem::path&)> write;
        std::uint32_t holds;
    } cases[] = {
        {"two.tif", [](const auto& p) { testsupport::WriteTiffPages(p, 2, 16, 8); }, FILE_HOLDS_PAGES},
        {"three.tif", [](const auto& p) { testsupport::WriteTiffPages(p, 3, 16, 8); }, FILE_HOLDS_PAGES},
        {"one.tif", [](const auto& p) { testsupport::WriteTiffPages(p, 1, 16, 8); }, 0},
        {"corner.tif", [&](const auto& p) { testsupport::WriteAlphaPhoto(p, Container::Tiff, 16, 8, clearCorner); },
         FILE_HOLDS_TRANSPARENCY},
        {"corner.png", [&](const auto& p) { testsupport::WriteAlphaPhoto(p, Container::Png, 16, 8, clearCorner); },
         FILE_HOLDS_TRANSPARENCY},
        {"last row.png", [&](const auto& p) { testsupport::WriteAlphaPhoto(p, Container::Png, 16, 8, halfSeen); },
         FILE_HOLDS_TRANSPARENCY},
        {"opaque.png", [&](const auto& p) { testsupport::WriteAlphaPhoto(p, Container::Png, 16, 8, opaque); }, 0},
        {"plain.png", [](const auto& p) { testsupport::WritePhoto(p, Container::Png); }, 0},
    };
    for (const auto& c : cases) {
        c.write(Path(c.file));
        IMAGE_FILE_DATA data;
        CImageDataInfo image, alpha;
        ASSERT_EQ(LoadImageFile(data, image, Path(c.file), 1, nullptr), ERR_OK) << c.file;
        EXPECT_EQ(data.holdsMore, c.holds) << c.file;
        // The same with the alpha handed out apart.
        ASSERT_EQ(LoadImageFile(data, image, Path(c.file), 1, &alpha), ERR_OK) << c.file;
        EXPECT_EQ(data.holdsMore, c.holds) << c.file << " with its alpha apart";
        // A photo read ahead at start reaches the document through a swap.
        IMAGE_FILE_DATA taken;
        taken.Swap(data);
        EXPECT_EQ(taken.holdsMore, c.holds) << c.file << " after a swap";
        taken.Reset();
        EXPECT_EQ(taken.holdsMore, 0u);
    }
}

TEST_F(PhotoReading, AFormatOutsideTheAcceptedListIsNotSupportedAndDamagedDataIsNotReadable)
{
    ASSERT_TRUE(testsupport::WriteCmykJpeg(Path("agency.jpg"), 24, 16));
    ASSERT_TRUE(testsupport::WriteCmykTiff(Path("agency8.tif"), 6, 4, 8));
    ASSERT_TRUE(testsupport::WriteCmykTiff(Path("agency16.tif"), 6, 4, 16));
    const struct {
        std::string path;
        ERR_CODE result;
    } cases[] = {
        {Path("agency.jpg"), ERR_FORMAT_NOT_SUPPORTED},
        {Path("agency8.tif"), ERR_FORMAT_NOT_SUPPORTED},
        {Path("agency16.tif"), ERR_FORMAT_NOT_SUPPORTED}, // samples with no format of their own
        {testsupport::PhotoFixture("truncated.jpg").string(), ERR_READ_IMAGE_DATA},
    };
    for (const auto& c : cases) {
        IMAGE_FILE_DATA data;
        CImageDataInfo image, alpha;
        EXPECT_EQ(LoadPhotoByKind(data, image, c.path, &alpha), c.result) << c.path;
        EXPECT_EQ(LoadImageFile(data, image, c.path, 0, nullptr), c.result) << c.path;
    }
}

TEST_F(PhotoReading, OrientationTurnsThePhotoAndItsDescription)
{
    testsupport::WritePhoto(Path("turned.jpg"), Container::Jpeg, 40, 30, {},
                            testsupport::WithMetadata([](platform::metadata::MetadataQueryWriter& w) {
                                w.SetMetadataByName("/app1/ifd/{ushort=274}",
                                                    platform::PropVariant::UInt(platform::VT_UI2, 6));
                            }));
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFile(data, image, Path("turned.jpg"), 1, nullptr), ERR_OK);
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(data.width, 30);
    EXPECT_EQ(data.height, 40);
    EXPECT_EQ(data.containerFormat, GUID_ContainerFormatJpeg);
    EXPECT_EQ(data.path, Path("turned.jpg"));
    EXPECT_NE(data.lastWriteTime, 0u);
    EXPECT_EQ(data.texts.tagTexts[282], "96.0 dpi");
}

// A TIFF of `bits` bits a pixel whose stored pixels hold indexes scattered without symmetry;
// with `palette` the index picks a colour of a palette whose entries all differ, else it is a
// grey level (black is 0, white the largest index).
bool WriteLowBitTiff(const std::string& path, std::uint16_t bits, bool palette, std::uint32_t width,
                     std::uint32_t height, std::uint16_t orientation)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    const std::uint32_t levels = 1u << bits;
    std::vector<std::uint16_t> red(levels), green(levels), blue(levels);
    for (std::uint32_t i = 0; i < levels; ++i) {
        red[i] = static_cast<std::uint16_t>(i * 0x1111 * 15 / (levels - 1));
        green[i] = static_cast<std::uint16_t>(0xFFFF - red[i]);
        blue[i] = static_cast<std::uint16_t>((i % 2) * 0xFFFF);
    }
    if (palette)
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    bool ok = true;
    for (std::uint32_t y = 0; y < height && ok; ++y) {
        std::vector<std::uint8_t> row((width * bits + 7) / 8, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t index = (((x + 1) * 2654435761u) ^ ((y + 1) * 40503u)) >> 13 & (levels - 1);
            const std::uint32_t bit = x * bits;
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | index << (8 - bits - bit % 8));
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

TEST_F(PhotoReading, PhotosOfFewerThanEightBitsReadUprightAtEveryOrientation)
{
    struct Kind {
        std::uint16_t bits;
        bool palette;
    } kinds[] = {{1, false}, {1, true}, {2, true}, {4, true}, {2, false}, {4, false}};
    // Odd sizes, so that rows end inside a byte and turned rows start inside one.
    const int w = 11, h = 5;
    for (const Kind& kind : kinds) {
        // The picture at Orientation 1 gives each index's colour.
        ASSERT_TRUE(WriteLowBitTiff(Path("plain.tif"), kind.bits, kind.palette, w, h, 1));
        IMAGE_FILE_DATA plainData;
        CImageDataInfo plain;
        ASSERT_EQ(LoadPhotoByKind(plainData, plain, Path("plain.tif"), nullptr), ERR_OK) << kind.bits;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << kind.bits << " bits" << (kind.palette ? ", palette" : "")
                                            << ", Orientation " << orientation);
            ASSERT_TRUE(WriteLowBitTiff(Path("turned.tif"), kind.bits, kind.palette, w, h,
                                        static_cast<std::uint16_t>(orientation)));
            IMAGE_FILE_DATA data;
            CImageDataInfo image;
            ASSERT_EQ(LoadPhotoByKind(data, image, Path("turned.tif"), nullptr), ERR_OK);
            const bool swapped = orientation >= 5;
            ASSERT_EQ(image.width, swapped ? h : w);
            ASSERT_EQ(image.height, swapped ? w : h);
            int wrong = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    int sx = 0, sy = 0;
                    phototest::StoredPosition(orientation, w, h, x, y, sx, sy);
                    wrong += std::memcmp(image.GetPixelPtr(x, y), plain.GetPixelPtr(sx, sy), 3) != 0;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_F(PhotoReading, DescriptionIsReadWithoutDecodingThePixels)
{
    testsupport::WriteBytes(Path("tall.jpg"), phototest::UndecodableJpeg(6000, 4000, {}, 8));
    IMAGE_FILE_DATA data;
    ASSERT_EQ(ReadImageFileMetadata(data, Path("tall.jpg")), ERR_OK);
    EXPECT_EQ(data.width, 4000);
    EXPECT_EQ(data.height, 6000);
    EXPECT_EQ(data.pixelFormat, GUID_WICPixelFormat24bppBGR);
    ASSERT_TRUE(data.metadata.ifd);
    EXPECT_EQ((*data.metadata.ifd)[274].AsUInt(), 1u);
    CImageDataInfo image;
    EXPECT_EQ(LoadImageFile(data, image, Path("tall.jpg"), 1, nullptr), ERR_READ_IMAGE_DATA); // really undecodable
    EXPECT_EQ(ReadTagsWithExifTool(data, ""), ERR_BAD_ARGUMENT);
    EXPECT_EQ(ReadTagsWithExifTool(data, Path("gone.jpg")), ERR_FILE_NOT_ACCESSIBLE);
}

TEST(FitToBox, ShrinksToTheBoxAndNeverEnlarges)
{
    const struct {
        int width, height, box, fittedWidth, fittedHeight;
    } cases[] = {
        {400, 300, 256, 256, 192}, {200, 100, 256, 200, 100}, {4000, 3000, 256, 256, 192},
        {3000, 1, 256, 256, 1},    {300, 400, 256, 192, 256},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        FitToBox(c.width, c.height, c.box, c.box, w, h);
        EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(PhotoReading, ThumbnailsFitTheBox)
{
    testsupport::WritePhoto(Path("wide.png"), Container::Png, 400, 300);
    testsupport::WritePhoto(Path("narrow.png"), Container::Png, 200, 100);
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadPreviewImage(data, image, Path("wide.png"), 256, 256), ERR_OK);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 192);
    EXPECT_EQ(data.width, 256);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.bytesPerChannel, 1);
    ASSERT_EQ(LoadPreviewImage(data, image, Path("narrow.png"), 256, 256), ERR_OK);
    EXPECT_EQ(image.width, 200);
    // A box of 10 counts as 16.
    ASSERT_EQ(LoadPreviewImage(data, image, Path("narrow.png"), 10, 10), ERR_OK);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);

    // PPM files by their content, whatever their name, fitted the same way.
    const std::string header = "P6\n400 300\n255\n";
    std::vector<std::uint8_t> ppm(header.begin(), header.end());
    ppm.resize(ppm.size() + 400 * 300 * 3, 90);
    testsupport::WriteBytes(Path("camera.thumb"), ppm);
    ASSERT_EQ(LoadPreviewImage(data, image, Path("camera.thumb"), 256, 256), ERR_OK);
    EXPECT_EQ(data.containerFormat, GUID_ContainerFormatPpm);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 192);
    EXPECT_EQ(data.width, 256);

    // 16-bit photos come back at 8 bits.
    CVCTRL::SAVE_OPTIONS options;
    options.container = GUID_ContainerFormatTiff;
    options.sixteenBit = true;
    ASSERT_EQ(SaveImageFile(PatternImage(60, 40, 2), METADATA{}, options, Path("deep.tif"), {}), ERR_OK);
    ASSERT_EQ(LoadPreviewImage(data, image, Path("deep.tif"), 256, 256), ERR_OK);
    EXPECT_EQ(image.bytesPerChannel, 1);
    EXPECT_EQ(image.width, 60);
}

// A palette PNG (200 colours) gives its own picture in both sizes, the one that fits the box
// and the one scaled into it: each pixel is its palette entry's colour.
TEST_F(PhotoReading, PalettePngsGiveTheirPictureAsThumbnail)
{
    const struct {
        std::uint32_t width, height;
        std::int32_t thumbWidth, thumbHeight;
    } cases[] = {{120, 80, 120, 80}, {600, 400, 256, 171}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        testsupport::WritePalettePng(Path("palette.png"), c.width, c.height, 200);
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadPreviewImage(data, image, Path("palette.png"), 256, 256), ERR_OK);
        EXPECT_EQ(image.width, c.thumbWidth);
        EXPECT_EQ(image.height, c.thumbHeight);
        EXPECT_EQ(image.channels, 3);
        EXPECT_EQ(image.bytesPerChannel, 1);
        if (c.width != static_cast<std::uint32_t>(c.thumbWidth))
            continue;
        // Pixel (5, 3) holds entry 11: red 407 mod 256, green 1001 mod 256, blue 244; blue first.
        const std::uint8_t* pixel = image.GetPixelPtr(5, 3);
        EXPECT_EQ(pixel[0], 244);
        EXPECT_EQ(pixel[1], 1001 % 256);
        EXPECT_EQ(pixel[2], 407 % 256);
    }
}

TEST_F(PhotoReading, TheEmbeddedThumbnailServesWithoutDecodingThePhoto)
{
    testsupport::WriteBytes(Path("camera.jpg"), phototest::UndecodableJpeg(6000, 4000, SmallJpeg(160, 120), 6));
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFileThumbnail(data, image, Path("camera.jpg"), 256, 256), ERR_OK);
    // The thumbnail itself, turned like the photo.
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 160);
    EXPECT_EQ(data.width, 120);
    // Larger than the box, the thumbnail is scaled: still nothing of the photo is decoded.
    ASSERT_EQ(LoadImageFileThumbnail(data, image, Path("camera.jpg"), 64, 64), ERR_OK);
    EXPECT_EQ(image.width, 48);
    EXPECT_EQ(image.height, 64);
}

TEST_F(PhotoReading, LargeJpegsDecodeOnlyAsFinelyAsTheBoxNeeds)
{
    EXPECT_EQ(platform::codecs::JpegReductionFor(4000, 3000, 256, 192), 8u);
    EXPECT_EQ(platform::codecs::JpegReductionFor(1000, 750, 256, 192), 2u);
    EXPECT_EQ(platform::codecs::JpegReductionFor(400, 300, 256, 192), 1u);
    EXPECT_EQ(platform::codecs::JpegReductionFor(2049, 1537, 256, 192), 8u);

    testsupport::WritePhoto(Path("large.jpg"), Container::Jpeg, 2048, 1536,
                            [](std::uint32_t x, std::uint32_t, std::uint8_t bgr[3]) {
                                bgr[0] = bgr[1] = bgr[2] = x < 1024 ? 20 : 230;
                            });
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFileThumbnail(data, image, Path("large.jpg"), 256, 256), ERR_OK);
    EXPECT_EQ(image.width, 256);
    EXPECT_EQ(image.height, 192);
    EXPECT_NEAR(image.GetPixelPtr(10, 100)[1], 20, 4);
    EXPECT_NEAR(image.GetPixelPtr(250, 100)[1], 230, 4);
}

} // namespace
