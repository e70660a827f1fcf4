#include "imagefile/if_configs.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "platform/system/xml_text.h"

namespace {

using ImageFile::IFConfigs;

IFConfigs Loaded(const char* xml)
{
    TiXmlDocument document;
    EXPECT_EQ(platform::ParseXmlText(document, xml), platform::XmlTextResult::Parsed) << xml;
    IFConfigs configs;
    configs.Load(document.RootElement());
    return configs;
}

TEST(IFConfigs, DefaultsHoldTheBuiltInCameras)
{
    IFConfigs configs;
    EXPECT_EQ(configs.demosaic, 11);
    EXPECT_EQ(configs.cameras.size(), 12u);
    EXPECT_EQ(configs.cameras.at("Canon EOS 7D").whiteLevel, 12277);
    EXPECT_EQ(configs.cameras.at("Canon EOS 40D").whiteLevel, 13824);
    EXPECT_EQ(configs.cameras.at("Canon EOS 80D").whiteLevel, 10749);
    EXPECT_EQ(configs.cameras.at("Fujifilm S5000").demosaic, 3);
    EXPECT_EQ(configs.cameras.at("Fujifilm S5000").whiteLevel, -1);

    configs.cameras["Other"] = {};
    configs.demosaic = 0;
    configs.SetDefaults();
    EXPECT_EQ(configs.cameras.size(), 12u);
    EXPECT_EQ(configs.demosaic, 11);
}

TEST(IFConfigs, DemosaicNamesIgnoreLetterCase)
{
    EXPECT_EQ(Loaded("<IFConfigs><demosaic>AHD</demosaic></IFConfigs>").demosaic, 3);
    EXPECT_EQ(Loaded("<IFConfigs><demosaic>Ap-Ahd</demosaic></IFConfigs>").demosaic, 12);
    EXPECT_EQ(Loaded("<IFConfigs><demosaic>linear</demosaic></IFConfigs>").demosaic, 0);
    EXPECT_EQ(Loaded("<IFConfigs><demosaic>fast</demosaic></IFConfigs>").demosaic, 11);
    EXPECT_EQ(Loaded("<IFConfigs><demosaic/></IFConfigs>").demosaic, 11);
    EXPECT_EQ(IFConfigs::DemosaicFromName(nullptr), -1);
}

TEST(IFConfigs, CameraEntriesChangeOnlyWhatTheyName)
{
    const IFConfigs configs = Loaded(
        "<appConfigs><IFConfigs><cameras>"
        "<camera model=\"Low\" whiteLevel=\"100\"/>"
        "<camera model=\"High\" whiteLevel=\"70000\" demosaic=\"vng\"/>"
        "<camera model=\"Good\" whiteLevel=\"16383\"/>"
        "<camera model=\"Huge\" whiteLevel=\"99999999999999999999\"/>"
        "<camera model=\"Canon EOS 7D\" demosaic=\"ahd\"/>"
        "<camera model=\"Canon EOS 40D\" whiteLevel=\"abc\" demosaic=\"unknown\"/>"
        "<camera whiteLevel=\"4000\"/>"
        "<camera model=\"\" whiteLevel=\"4000\"/>"
        "<other model=\"Ignored\"/>"
        "</cameras></IFConfigs></appConfigs>");
    EXPECT_EQ(configs.cameras.at("Low").whiteLevel, -1);
    EXPECT_EQ(configs.cameras.at("High").whiteLevel, -1);
    EXPECT_EQ(configs.cameras.at("High").demosaic, 1);
    EXPECT_EQ(configs.cameras.at("Good").whiteLevel, 16383);
    EXPECT_EQ(configs.cameras.at("Good").demosaic, -1);
    EXPECT_EQ(configs.cameras.at("Huge").whiteLevel, -1);
    EXPECT_EQ(configs.cameras.at("Canon EOS 7D").whiteLevel, 12277);
    EXPECT_EQ(configs.cameras.at("Canon EOS 7D").demosaic, 3);
    EXPECT_EQ(configs.cameras.at("Canon EOS 40D").whiteLevel, 13824);
    EXPECT_EQ(configs.cameras.at("Canon EOS 40D").demosaic, -1);
    EXPECT_EQ(configs.cameras.size(), 12u + 4u) << "elements without a model add nothing";
    EXPECT_EQ(configs.cameras.count("Ignored"), 0u);
}

TEST(IFConfigs, ASectionThatIsNotThereLeavesTheDefaults)
{
    const IFConfigs configs = Loaded("<appConfigs><IPConfigs/><ifconfigs><demosaic>vng</demosaic></ifconfigs></appConfigs>");
    EXPECT_EQ(configs.demosaic, 11);
    EXPECT_EQ(configs.cameras.size(), 12u);
}

} // namespace
