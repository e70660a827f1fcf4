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
    } cases[] = {
        {"aspect.jpg", Container::Jpeg, 0, 1, 1, 96, 8},
        {"aspect-jfif.jpg", Container::Jpeg, 300, 1, 1, 300, 8}, // the container's own density holds
        {"aspect.tif", Container::Tiff, 0, 1, 1, 96, 8},
        {"inch.jpg", Container::Jpeg, 0, 240, 2, 240, 8},
        {"centimetre.jpg", Container::Jpeg, 0, 118, 3, 118, 4},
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
        EXPECT_NEAR(again.resolution, c.resolution, 0.01);
        EXPECT_EQ(again.resolutionUnit, c.unit);
    }
}

} // namespace
