// The save options in the user settings: the keys written, and how missing or foreign values
// are read.
#include "batch/save_option_keys.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>

namespace {

using namespace CVCTRL;

std::unique_ptr<TiXmlElement> Settings(const std::string& keys)
{
    TiXmlDocument document;
    document.Parse(("<settings>" + keys + "</settings>").c_str());
    return std::unique_ptr<TiXmlElement>(static_cast<TiXmlElement*>(document.RootElement()->Clone()));
}

TEST(SaveOptionKeys, WrittenInOrderAndReadBack)
{
    SAVE_OPTIONS options;
    options.container = GUID_ContainerFormatTiff;
    options.quality = 80;
    options.compression = 1;
    options.sixteenBit = true;
    options.prefix = "pre ü";
    options.removeMetadata = 6;
    TiXmlElement settings("settings");
    WriteSaveOptions(&settings, options, "Adobe RGB (1998)");

    std::vector<std::string> names;
    for (const TiXmlElement* e = settings.FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        names.push_back(e->Value());
    const std::vector<std::string> expected = {
        "save_format", "save_quality", "save_compression", "save_color_space", "save_bit_depth",
        "save_filename_prefix", "save_filename_suffix", "save_remove_metadata", "save_remove_all_metadata"};
    EXPECT_EQ(names, expected);

    SAVE_OPTIONS read;
    std::string colorSpace = "sRGB IEC61966-2.1";
    ReadSaveOptions(&settings, read, colorSpace);
    EXPECT_TRUE(read.container == GUID_ContainerFormatTiff);
    EXPECT_EQ(read.quality, 80);
    EXPECT_EQ(read.compression, 1);
    EXPECT_TRUE(read.sixteenBit);
    EXPECT_EQ(read.prefix, "pre ü");
    EXPECT_EQ(read.suffix, "");
    EXPECT_EQ(read.removeMetadata, 6);
    EXPECT_EQ(colorSpace, "Adobe RGB (1998)");
    EXPECT_EQ(read.profile, &ImageProcess::ColorProfile::GetStandardProfile(1));

    // An empty name is not written, so it stays empty after the next start.
    TiXmlElement unnamed("settings");
    WriteSaveOptions(&unnamed, options, "");
    EXPECT_EQ(unnamed.FirstChildElement("save_color_space"), nullptr);
}

TEST(SaveOptionKeys, ForeignAndMissingValues)
{
    const struct {
        const char* keys;
        GUID container;
        std::int32_t quality;
        std::int32_t compression;
        bool sixteen;
        std::int32_t removal;
    } cases[] = {
        {"", GUID_ContainerFormatPng, 100, 0, false, 3},
        {"<save_format>jpg</save_format>", GUID_ContainerFormatPng, 100, 0, false, 3},
        {"<save_format>TIFF</save_format>", GUID_ContainerFormatTiff, 100, 0, false, 3},
        {"<save_quality>0</save_quality>", GUID_ContainerFormatPng, 1, 0, false, 3},
        {"<save_quality>250</save_quality>", GUID_ContainerFormatPng, 100, 0, false, 3},
        {"<save_quality>best</save_quality>", GUID_ContainerFormatPng, 1, 0, false, 3},
        {"<save_quality/>", GUID_ContainerFormatPng, 100, 0, false, 3},
        {"<save_compression>ZIP</save_compression>", GUID_ContainerFormatPng, 100, 2, false, 3},
        {"<save_compression>LZW</save_compression>", GUID_ContainerFormatPng, 100, 1, false, 3},
        {"<save_compression>rle</save_compression>", GUID_ContainerFormatPng, 100, 2, false, 3},
        {"<save_bit_depth>12</save_bit_depth>", GUID_ContainerFormatPng, 100, 0, false, 3},
        {"<save_bit_depth>24</save_bit_depth>", GUID_ContainerFormatPng, 100, 0, true, 3},
        {"<save_remove_metadata>300</save_remove_metadata>", GUID_ContainerFormatPng, 100, 0, false, 255},
        {"<save_remove_metadata>-4</save_remove_metadata>", GUID_ContainerFormatPng, 100, 0, false, 0},
        {"<save_remove_metadata/>", GUID_ContainerFormatPng, 100, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SAVE_OPTIONS options;
        options.container = GUID_ContainerFormatPng;
        options.compression = 0;
        options.sixteenBit = true;
        options.removeMetadata = 3;
        options.prefix = "kept";
        std::string colorSpace = "sRGB IEC61966-2.1";
        ReadSaveOptions(Settings(c.keys).get(), options, colorSpace);
        EXPECT_TRUE(options.container == c.container);
        EXPECT_EQ(options.quality, c.quality);
        EXPECT_EQ(options.compression, c.compression);
        EXPECT_EQ(options.sixteenBit, c.sixteen);
        EXPECT_EQ(options.removeMetadata, c.removal);
        EXPECT_EQ(options.prefix, "kept");
        EXPECT_EQ(colorSpace, ""); // no "save_color_space": no profile chosen
        EXPECT_EQ(options.profile, nullptr);
    }
}

} // namespace
