// Photo information texts from metadata built in memory (no file, so the metadata tool adds
// nothing), and the XMP texts of a real tagged file through the tool.
#include "imagefile/info_texts.h"

#include <gtest/gtest.h>

#include "imagefile/image_file.h"
#include "imagefile/photo_reader.h"
#include "imagefile/program_paths.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace ImageFile;
using platform::PropVariant;

PropVariant Unsigned(std::uint32_t numerator, std::uint32_t denominator)
{
    return PropVariant::UInt(platform::VT_UI8, std::uint64_t{denominator} << 32 | numerator);
}

PropVariant Signed(std::int32_t numerator, std::int32_t denominator)
{
    const std::uint64_t bits = std::uint64_t{static_cast<std::uint32_t>(denominator)} << 32 |
                               static_cast<std::uint32_t>(numerator);
    return PropVariant::Int(platform::VT_I8, static_cast<std::int64_t>(bits));
}

PropVariant Ascii(const char* text) { return PropVariant::Text(platform::VT_LPSTR, std::string(text)); }

std::string BuildOne(std::uint16_t tag, const PropVariant& value, bool exif = true)
{
    IMAGE_FILE_DATA data;
    auto& block = exif ? data.metadata.exif : data.metadata.ifd;
    block = std::make_unique<TagItems>();
    (*block)[tag] = value;
    data.BuildInfoTexts();
    const auto it = data.texts.tagTexts.find(tag);
    return it == data.texts.tagTexts.end() ? "<none>" : it->second;
}

TEST(InfoTexts, ExposureValuesReadAsPhotographersWriteThem)
{
    const struct {
        std::uint16_t tag;
        PropVariant value;
        const char* text;
    } cases[] = {
        {33434, Unsigned(1, 250), "1/250 sec"},
        {33434, Unsigned(2, 1), "2.0 sec"},
        {33434, Unsigned(1, 0), "<none>"},
        {33437, Unsigned(4, 1), "\u0192/4"},
        {33437, Unsigned(28, 10), "\u0192/2.8"},
        {33437, Unsigned(10, 1), "\u0192/10"},
        {37380, Signed(-2, 3), "-0.67 EV"},
        {37380, Signed(0, 1), "0 EV"},
        {37380, Signed(3, 2), "+1.5 EV"},
        {37380, Signed(2, 1), "+2 EV"},
        {37386, Unsigned(505, 10), "51 mm"},
        {41989, PropVariant::UInt(platform::VT_UI2, 35), "35 mm"},
        {41989, PropVariant::UInt(platform::VT_UI2, 0), "<none>"},
        {34855, PropVariant::UInt(platform::VT_UI2, 400), "ISO-400"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildOne(c.tag, c.value), c.text) << c.tag;

    EXPECT_EQ(BuildOne(306, Ascii("2021:06:01 12:00:00"), false), "2021/06/01 12:00:00");
    EXPECT_EQ(BuildOne(306, Ascii("2021:06:01 12:00"), false), "2021:06:01 12:00");
    const std::vector<std::uint8_t> title = {'H', 0, 'i', 0, 0, 0, 'x', 0};
    EXPECT_EQ(BuildOne(40091, PropVariant::Bytes(platform::VT_VECTOR | platform::VT_UI1, title), false), "Hi");
    EXPECT_EQ(BuildOne(40091, PropVariant::Bytes(platform::VT_VECTOR | platform::VT_UI1, {'H', 0, 'i'}), false),
              "<none>");
}

TEST(InfoTexts, LocationNeedsBothReferencesAndDropsZeroDecimals)
{
    IMAGE_FILE_DATA data;
    data.metadata.gps = std::make_unique<TagItems>();
    TagItems& gps = *data.metadata.gps;
    gps[2] = PropVariant::UInt64Vector({std::uint64_t{1} << 32 | 48, std::uint64_t{1} << 32 | 51,
                                        std::uint64_t{10} << 32 | 296});
    gps[4] = PropVariant::UInt64Vector({std::uint64_t{1} << 32 | 2, std::uint64_t{1} << 32 | 17,
                                        std::uint64_t{10} << 32 | 402});
    gps[6] = Unsigned(35, 1);
    gps[5] = PropVariant::UInt(platform::VT_UI1, 0);
    data.BuildInfoTexts();
    EXPECT_EQ(data.texts.tagTexts.count(34853), 0u);

    gps[1] = Ascii("N");
    gps[3] = Ascii("E");
    data.BuildInfoTexts();
    EXPECT_EQ(data.texts.tagTexts[34853], "48\u00b051'29.60\"N, 2\u00b017'40.20\"E | 35m");
    gps[5] = PropVariant::UInt(platform::VT_UI1, 1);
    data.BuildInfoTexts();
    EXPECT_EQ(data.texts.tagTexts[34853], "48\u00b051'29.60\"N, 2\u00b017'40.20\"E | -35m");

    EXPECT_DOUBLE_EQ(GpsRationalsToDegrees(gps[2]), 48.0 + 51.0 / 60 + 29.6 / 3600);
    EXPECT_EQ(GpsRationalsToDegrees(Unsigned(1, 1)), 0.0);
    EXPECT_EQ(GpsRationalsToDegrees(PropVariant::UInt64Vector({std::uint64_t{0} << 32 | 5, std::uint64_t{1} << 32 | 30,
                                                              std::uint64_t{1} << 32 | 0})),
              0.5);
}

TEST(InfoTexts, LensModelStandsInWhenTheToolGivesNoBetterName)
{
    IMAGE_FILE_DATA data;
    data.metadata.exif = std::make_unique<TagItems>();
    (*data.metadata.exif)[42036] = Ascii("Unknown (0)");
    data.BuildInfoTexts();
    EXPECT_EQ(data.texts.tagTexts.count(42036), 0u);
    EXPECT_EQ(data.texts.compositeTexts.count("LensID"), 0u);

    (*data.metadata.exif)[42036] = Ascii("EF24-105mm f/4.0L IS USM");
    data.BuildInfoTexts();
    EXPECT_EQ(data.texts.compositeTexts["LensID"], "EF24-105mm f/4L IS USM");
}

TEST(InfoTexts, ResolutionAndProfileTexts)
{
    IMAGE_FILE_DATA data;
    data.resolution = 300;
    data.resolutionUnit = 4;
    data.profile.Assign(ImageProcess::ColorProfile::GetStandardProfile(1));
    EXPECT_EQ(data.BuildInfoTexts(), 3u);
    EXPECT_EQ(data.texts.tagTexts[282], "762.0 dpi");
    EXPECT_EQ(data.texts.tagTexts[283], "762.0 dpi");
    EXPECT_EQ(data.texts.tagTexts[40961], "Adobe RGB (1998)");
}

TEST(InfoTexts, XmpTakesThePlaceOfIptc)
{
    if (!testsupport::HaveExifTool())
        GTEST_SKIP() << "the metadata tool is not installed";
    phototest::PatientExifTool();
    testsupport::TempDir dir;
    SetTempFolder(dir / "temp");
    const auto photo = dir / "tagged.jpg";
    testsupport::WritePhoto(photo, platform::codecs::Container::Jpeg, 32, 16);
    testsupport::RunExifTool({"-overwrite_original", "-IPTC:Keywords=old", "-XMP-dc:Subject=sun",
                              "-XMP-dc:Subject=sea", "-XMP-dc:Title= A title ", photo.string()});
    IMAGE_FILE_DATA data;
    CImageDataInfo image;
    ASSERT_EQ(LoadImageFile(data, image, photo.string(), 1, nullptr), ERR_OK);
    EXPECT_EQ(data.texts.iptcTexts["Keywords"], "sun, sea");
    EXPECT_EQ(data.texts.iptcTexts["Object Name"], "A title");
    EXPECT_EQ(data.texts.toolTexts["XMP-dc:Title"], "A title");
    SetTempFolder({});
}

} // namespace
