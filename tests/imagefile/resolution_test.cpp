// The resolution a photo is read with and saved again: numbers without a unit are only the
// pixels' aspect, never dots per inch.
#include <cstdint>
#include <string>

#include "imagefile/photo_reader.h"
#include "imagefile/photo_writer.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using platform::PropVariant;
using platform::codecs::Container;

class Resolution : public phototest::PhotoFolder {};

std::uint64_t Rational(std::uint32_t numerator, std::uint32_t denominator)
{
    return std::uint64_t{denominator} << 32 | numerator;
}

TEST_F(Resolution, NumbersWithoutAUnitAreAnAspectAndNeverDotsPerInch)
{
    const struct {
        const char* name;
        Container container;
        double frameDpi;        // what the container itself says (JFIF density, 0: nothing)
        std::uint32_t tagValue; // XResolution and YResolution, over 1
        std::uint16_t tagUnit;  // ResolutionUnit: 1 none, 2 inch, 3 centimetre
        double resolution;
        std::uint32_t unit;
        double savedResolution; // a save writes pixels per inch
    } cases[] = {
        {"aspect.jpg", Container::Jpeg, 0, 1, 1, 96, 8, 96},
        {"aspect-jfif.jpg", Container::Jpeg, 300, 1, 1, 300, 8, 300}, // the container's own density holds
        {"aspect.tif", Container::Tiff, 0, 1, 1, 96, 8, 96},
        {"inch.jpg", Container::Jpeg, 0, 240, 2, 240, 8, 240},
        {"centimetre.jpg", Container::Jpeg, 0, 118, 3, 118, 4, 118 * 2.54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = c.container == Container::Jpeg ? "/app1/ifd/" : "/ifd/";
        testsupport::WritePhoto(Path(c.name), c.container, 24, 16, {}, [&](platform::codecs::FrameEncoder& frame) {
            if (c.frameDpi > 0)
                frame.SetResolution(c.frameDpi, c.frameDpi);
            testsupport::WithMetadata([&](platform::metadata::MetadataQueryWriter& w) {
                for (const char* tag : {"{ushort=282}", "{ushort=283}"})
                    w.SetMetadataByName(root + tag, PropVariant::UInt(platform::VT_UI8, Rational(c.tagValue, 1)));
                w.SetMetadataByName(root + "{ushort=296}", PropVariant::UInt(platform::VT_UI2, c.tagUnit));
            })(frame);
        });
        IMAGE_FILE_DATA data;
        CImageDataInfo image;
        ASSERT_EQ(LoadImageFile(data, image, Path(c.name), 1, nullptr), ERR_OK);
        ASSERT_TRUE(data.metadata.ifd);
        ASSERT_EQ((*data.metadata.ifd)[296].AsUInt(), c.tagUnit) << "the file holds the unit under test";
        EXPECT_NEAR(data.resolution, c.resolution, 0.01);
        EXPECT_EQ(data.resolutionUnit, c.unit);

        // Saved as the program saves a retouched photo: with the record's resolution and unit.
        CVCTRL::SAVE_OPTIONS options;
        options.container = c.container == Container::Jpeg ? GUID_ContainerFormatJpeg : GUID_ContainerFormatTiff;
        options.resolution = data.resolution;
        options.resolutionUnit = static_cast<std::int32_t>(data.resolutionUnit);
        const std::string saved = Path(std::string("saved-") + c.name);
        ASSERT_EQ(SaveImageFile(image, data.metadata, options, saved, {}), ERR_OK);
        IMAGE_FILE_DATA again;
        ASSERT_EQ(LoadImageFile(again, image, saved, 1, nullptr), ERR_OK);
        EXPECT_NEAR(again.resolution, c.savedResolution, 0.01);
        EXPECT_EQ(again.resolutionUnit, 8u);
    }
}

TEST_F(Resolution, EveryBlockOfASavedFileSaysPixelsPerInch)
{
    const struct {
        double resolution;
        std::int32_t unit;
        double dpi;
    } cases[] = {
        {118.11, 4, 118.11 * 2.54},
        {300, 8, 300},
        {72.5, 8, 72.5},
        {0, 4, 96},
    };
    for (const auto& c : cases) {
        for (const GUID& container : {GUID_ContainerFormatJpeg, GUID_ContainerFormatTiff}) {
            const bool jpeg = container == GUID_ContainerFormatJpeg;
            SCOPED_TRACE(testing::Message() << c.resolution << (c.unit == 4 ? " per cm, " : " per inch, ")
                                            << (jpeg ? "JPEG" : "TIFF"));
            CVCTRL::SAVE_OPTIONS options;
            options.container = container;
            options.resolution = c.resolution;
            options.resolutionUnit = c.unit;
            const std::string path = Path(jpeg ? "saved.jpg" : "saved.tif");
            ASSERT_EQ(SaveImageFile(phototest::PatternImage(24, 16, 1), METADATA{}, options, path, {}), ERR_OK);
            // The container's own field (JFIF density, a whole number; the TIFF's tags) ...
            auto frame = testsupport::DecodePhoto(path, jpeg ? Container::Jpeg : Container::Tiff);
            ASSERT_TRUE(frame);
            EXPECT_NEAR(frame->DpiX(), c.dpi, jpeg ? 0.5 : 0.01);
            // ... and the primary directory agree.
            IMAGE_FILE_DATA data;
            CImageDataInfo image;
            ASSERT_EQ(LoadImageFile(data, image, path, 1, nullptr), ERR_OK);
            ASSERT_TRUE(data.metadata.ifd);
            EXPECT_EQ((*data.metadata.ifd)[296].AsUInt(), 2u);
            const std::uint64_t x = (*data.metadata.ifd)[282].AsUInt();
            EXPECT_NEAR(static_cast<double>(x & 0xFFFFFFFFu) / static_cast<double>(x >> 32), c.dpi, 0.0001);
            EXPECT_NEAR(data.resolution, c.dpi, 0.0001);
            EXPECT_EQ(data.resolutionUnit, 8u);
        }
    }
}

} // namespace
