#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include "imagefile/description_reader.h"
#include "imagefile/heif_file.h"
#include "imagefile/if_configs.h"
#include "imagefile/lossless_transform.h"
#include "imagefile/photo_reader.h"
#include "imagefile/raw_decoder.h"
#include "imagefile/thumbnails.h"
#include "imageprocess/library_startup.h"
#include "platform/color/builtin_profiles.h"
#include "tests/imagefile/dng_fixture.h"
#include "tests/imagefile/heif_fixture.h"
#include "tests/imagefile/photo_test_support.h"

namespace {

using namespace ImageFile;

std::uint16_t Sample(const CImageDataInfo& image, int x, int y, int c)
{
    return reinterpret_cast<const std::uint16_t*>(image.GetPixelPtr(x, y))[c];
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The processing library (tables, working profiles) and a temp folder of the test's own.
class RawAndHeif : public phototest::PhotoFolder {
protected:
    static void SetUpTestSuite()
    {
        ImageProcess::Initialize(&configs);
        phototest::PatientExifTool();
    }
    static void TearDownTestSuite() { ImageProcess::Release(); }
    static inline ImageProcess::IPConfigs configs;

    // A grey ramp across the picture with a clipped white patch in its top right corner.
    std::string RampDng(testsupport::DNG_FIXTURE f, const std::string& name)
    {
        f.scene = [w = f.width](int x, int y, double rgb[3]) {
            const bool patch = x >= w - 12 && y < 10;
            for (int c = 0; c < 3; ++c)
                rgb[c] = patch ? 1.5 : 0.05 + 0.8 * x / (w - 1);
        };
        const std::string path = Path(name);
        EXPECT_TRUE(testsupport::WriteDng(path, f));
        return path;
    }
};

// ---- Camera RAW ---------------------------------------------------------------------------------

TEST_F(RawAndHeif, ADngDevelopsNeutralAndRisingWithItsPatchWhite)
{
    testsupport::DNG_FIXTURE fixture;
    fixture.preview = testsupport::DNG_FIXTURE::JPEG_PREVIEW;
    const std::string path = RampDng(fixture, "ramp.dng");
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadRawFileDeveloped(data, image, path), ERR_OK);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(image.bytesPerChannel, 2);
    EXPECT_EQ(data.containerFormat, GUID_ContainerFormatCameraRaw);
    EXPECT_EQ(data.isRaw, 1);
    EXPECT_EQ(data.path, path);
    EXPECT_TRUE(data.preview.IsValid());
    int previous = -1;
    for (int x = 4; x < 48; x += 4) {
        const int b = Sample(image, x, 30, 0), g = Sample(image, x, 30, 1), r = Sample(image, x, 30, 2);
        EXPECT_LE(std::max({b, g, r}) - std::min({b, g, r}), std::max(1, g / 50)) << "grey at " << x;
        EXPECT_GT(g, previous) << "rising at " << x;
        previous = g;
    }
    const int b = Sample(image, 60, 4, 0), g = Sample(image, 60, 4, 1), r = Sample(image, 60, 4, 2);
    EXPECT_GT(std::min({b, g, r}), 60000);
    EXPECT_LE(std::max({b, g, r}) - std::min({b, g, r}), 1310);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(RawAndHeif, AQuarterTurnExchangesEverySizePair)
{
    testsupport::DNG_FIXTURE fixture;
    fixture.orientation = 6;
    fixture.preview = testsupport::DNG_FIXTURE::RGB_PREVIEW;
    const std::string path = RampDng(fixture, "turned.dng");
    RAW_BASE_INFO info;
    ASSERT_TRUE(LibRawBaseInfo(path, &info));
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.rawWidth, 48);
    EXPECT_EQ(info.thumbWidth, 24);
    EXPECT_EQ(info.thumbHeight, 32);
    // The file's own matrix stands in for the one the decoder does not list.
    EXPECT_NE(info.camXyz[0][0], 1.0);
    EXPECT_NE(info.camXyz[0][1], 0.0);

    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadRawFileDeveloped(data, image, path), ERR_OK);
    EXPECT_EQ(image.width, 48);
    EXPECT_EQ(image.height, 64);
}

TEST_F(RawAndHeif, PreviewsComeInTheFormTheFileHolds)
{
    struct Case {
        testsupport::DNG_FIXTURE::PREVIEW preview;
        const char* suffix;
    } cases[] = {{testsupport::DNG_FIXTURE::NO_PREVIEW, ".tif"},
                 {testsupport::DNG_FIXTURE::RGB_PREVIEW, ".ppm"},
                 {testsupport::DNG_FIXTURE::JPEG_PREVIEW, ".jpg"}};
    for (const Case& c : cases) {
        testsupport::DNG_FIXTURE fixture;
        fixture.preview = c.preview;
        const std::string path = RampDng(fixture, std::string("preview") + c.suffix + ".dng");
        std::string written;
        ASSERT_TRUE(LibRawExtractPreview(written, path)) << c.suffix;
        EXPECT_EQ(std::filesystem::path(written).extension(), c.suffix);
        std::filesystem::remove(written);

        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadRawPreview(data, image, path, 10, 10), ERR_OK) << c.suffix;
        EXPECT_EQ(std::max(image.width, image.height), 16); // the box is raised to 16
        EXPECT_EQ(data.containerFormat, GUID_ContainerFormatCameraRaw);
        EXPECT_EQ(data.path, path);
        EXPECT_TRUE(TempLeftovers().empty()) << c.suffix;
    }
}

TEST_F(RawAndHeif, SaturationLevelByCameraTableOrFullScaleMaximum)
{
    IFConfigs configs;
    configs.cameras["Maker Listed"] = IFConfigs::CAMERA{};
    configs.cameras["Maker Listed"].whiteLevel = 12277;
    SetIFConfigs(&configs);
    EXPECT_EQ(RawSaturationFor("Maker Listed", 2048, 16383), 10229);
    EXPECT_EQ(RawSaturationFor("Maker Listed", 12277, 16383), -1);
    EXPECT_EQ(RawSaturationFor("Maker Other", 512, 16383), 15380);
    EXPECT_EQ(RawSaturationFor("Maker Other", 512, 15000), -1);
    SetIFConfigs(nullptr);
}

TEST_F(RawAndHeif, ARawDescriptionComesThroughItsCarrier)
{
    testsupport::DNG_FIXTURE fixture;
    const std::string path = RampDng(fixture, "described.dng");
    IMAGE_FILE_DATA data;
    ASSERT_EQ(ReadImageFileMetadata(data, path), ERR_OK);
    EXPECT_EQ(data.containerFormat, GUID_ContainerFormatCameraRaw);
    EXPECT_EQ(data.pixelFormat, GUID_WICPixelFormatNull);
    EXPECT_FALSE(data.profile.IsValid());
    EXPECT_EQ(data.width, 64);
    EXPECT_EQ(data.height, 48);
    EXPECT_EQ(data.isRaw, 1);
    EXPECT_EQ(data.path, path);
    EXPECT_TRUE(TempLeftovers().empty());

    // A file LibRaw cannot open is not described as an empty success.
    const std::string broken = Path("broken.nef");
    std::ofstream(broken) << "not a raw file";
    EXPECT_EQ(ReadImageFileMetadata(data, broken), ERR_FORMAT_NOT_SUPPORTED);
    CImageDataInfo image;
    EXPECT_EQ(LoadRawFile(data, image, broken), ERR_FORMAT_NOT_SUPPORTED);
}

// ---- HEIF ----------------------------------------------------------------------------------------

TEST_F(RawAndHeif, HeifIsRecognisedByItsBrand)
{
    struct Case {
        const char* brand;
        bool heif;
    } cases[] = {{"heic", true}, {"heix", true}, {"mif1", true}, {"avif", true}, {"msf1", false}, {"isom", false}};
    for (const Case& c : cases) {
        const std::string path = Path(std::string("brand-") + c.brand);
        std::ofstream out(path, std::ios::binary);
        out.write("\0\0\0\x18" "ftyp", 8);
        out.write(c.brand, 4);
        out.close();
        EXPECT_EQ(IsHeifFile(path), c.heif) << c.brand;
    }
    EXPECT_FALSE(IsHeifFile(Path("missing.heic")));
}

TEST_F(RawAndHeif, DeepSamplesWidenToTheFullSixteenBitRange)
{
    struct Case {
        int bits;
        int x;
        std::uint16_t expected;
    } cases[] = {{10, 63, 65535}, {12, 63, 65535}};
    for (const Case& c : cases) {
        testsupport::HEIF_FIXTURE fixture;
        fixture.bits = c.bits;
        const std::string path = Path("deep" + std::to_string(c.bits) + ".heic");
        ASSERT_TRUE(testsupport::WriteHeif(path, fixture));
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(OpenHeifFile(data, image, path, nullptr), ERR_OK) << c.bits;
        EXPECT_EQ(image.bytesPerChannel, 2);
        EXPECT_EQ(Sample(image, c.x, 5, 1), c.expected);
        // Every sample is its ramp value widened by the bit-repeating rule.
        for (int x = 0; x < 64; ++x) {
            const int v = testsupport::RampSample(x, 64, c.bits);
            const int widened = c.bits == 10 ? (v << 6) | (v >> 4) : (v << 4) | (v >> 8);
            ASSERT_EQ(Sample(image, x, 5, 2), widened) << c.bits << " at " << x;
        }
        EXPECT_EQ(data.containerFormat, GUID_ContainerFormatHeif);
        EXPECT_EQ(data.width, 64);
    }
    EXPECT_EQ((512 << 6) | (512 >> 4), 32800);
}

TEST_F(RawAndHeif, NclxDescriptionsBecomeProfiles)
{
    struct Case {
        int primaries, transfer;
        bool fullRange;
        ERR_CODE result;
        const char* description;
        int hdr;
    } cases[] = {{9, 16, true, ERR_OK, "ITU-R BT.2020-2/2100-0 PQ", 1},
                 {1, 13, true, ERR_OK, "ITU-R BT.709-5", 0},
                 {12, 18, true, ERR_OK, "SMPTE EG 432-1 HLG", 1},
                 {1, 8, true, ERR_OK, "ITU-R BT.709-5 Linear", 0},
                 {2, 2, true, ERR_OK, "", 0}, // unspecified: no profile, the record's default
                 {1, 13, false, ERR_FORMAT_NOT_SUPPORTED, "", 0},
                 {1, 11, true, ERR_FORMAT_NOT_SUPPORTED, "", 0}};
    for (const Case& c : cases) {
        testsupport::HEIF_FIXTURE fixture;
        fixture.primaries = c.primaries;
        fixture.transfer = c.transfer;
        fixture.fullRange = c.fullRange;
        const std::string path = Path("nclx.heic");
        ASSERT_TRUE(testsupport::WriteHeif(path, fixture));
        HeifContext context;
        HeifImageHandle handle;
        ASSERT_EQ(heif_context_read_from_file(context.get(), path.c_str(), nullptr).code, heif_error_Ok);
        ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), handle.out()).code, heif_error_Ok);
        ImageProcess::ColorProfile::Profile profile;
        std::int32_t hdr = -1;
        EXPECT_EQ(ReadHeifColorProfile(handle.get(), profile, hdr), c.result) << c.description;
        if (c.result == ERR_OK) {
            EXPECT_EQ(profile.IsValid() != 0, c.description[0] != '\0');
            EXPECT_STREQ(profile.GetDescription(), c.description);
            EXPECT_EQ(hdr, c.hdr);
        }
    }
}

TEST_F(RawAndHeif, PreviewsFitTheBoxAndTurnedFilesReadTurned)
{
    testsupport::HEIF_FIXTURE fixture;
    fixture.orientation = 6;
    fixture.bits = 10;
    const std::string path = Path("turned.heic");
    ASSERT_TRUE(testsupport::WriteHeif(path, fixture));
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    const std::int32_t box[2] = {10, 10};
    ASSERT_EQ(LoadHeifPreview(data, image, path, box), ERR_OK);
    EXPECT_EQ(std::max(image.width, image.height), 10); // no raise to 16 on this road
    EXPECT_LT(image.width, image.height);               // read turned
    EXPECT_EQ(image.bytesPerChannel, 1);
    EXPECT_EQ(data.width, image.width);

    ASSERT_EQ(ReadImageFileMetadata(data, path), ERR_OK);
    EXPECT_EQ(data.width, 48);
    EXPECT_EQ(data.height, 64);
    EXPECT_TRUE(TempLeftovers().empty());

    // Turning a HEIF is not supported and leaves it as it was.
    const std::vector<std::uint8_t> before = FileBytes(path);
    EXPECT_EQ(LosslessTransform(path, 0, nullptr), ERR_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(RawAndHeif, AnEmbeddedIccProfileIsTaken)
{
    testsupport::HEIF_FIXTURE fixture;
    fixture.icc = platform::BuiltinProfileBytes(1);
    ASSERT_FALSE(fixture.icc.empty());
    const std::string path = Path("icc.heic");
    ASSERT_TRUE(testsupport::WriteHeif(path, fixture));
    HeifContext context;
    HeifImageHandle handle;
    ASSERT_EQ(heif_context_read_from_file(context.get(), path.c_str(), nullptr).code, heif_error_Ok);
    ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), handle.out()).code, heif_error_Ok);
    ImageProcess::ColorProfile::Profile profile;
    std::int32_t hdr = 0;
    ASSERT_EQ(ReadHeifColorProfile(handle.get(), profile, hdr), ERR_OK);
    EXPECT_STREQ(profile.GetDescription(), "Adobe RGB (1998)");
}

} // namespace
