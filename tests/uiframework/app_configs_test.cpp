#include "uiframework/app_configs.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>

#include "foundation/xml_file.h"
#include "tests/support/test_support.h"

namespace {

// What start-up does with "configs.xml": the root element, the "appConfigs" element found
// in or under it, and the sections loaded from that.
CVCTRL::AppConfigs LoadConfigFile(const std::filesystem::path& file)
{
    CVCTRL::AppConfigs configs;
    if (const auto root = LoadXmlRootElement(file))
        if (const TiXmlElement* own = configs.FindOwnNode(root.get()))
            configs.Load(own);
    return configs;
}

TEST(AppConfigs, RootOrWrappedRootReadTheSame)
{
    testsupport::TempDir dir;
    const char* sections = "<IPConfigs><hwAccl>0</hwAccl></IPConfigs><IFConfigs><demosaic>ppg</demosaic></IFConfigs>";
    std::ofstream(dir / "root.xml") << "<?xml version=\"1.0\"?><appConfigs>" << sections << "</appConfigs>";
    std::ofstream(dir / "wrapped.xml") << "<?xml version=\"1.0\"?><configuration><appConfigs>" << sections
                                       << "</appConfigs></configuration>";
    for (const char* name : {"root.xml", "wrapped.xml"}) {
        const auto configs = LoadConfigFile(dir / name);
        EXPECT_EQ(configs.ipConfigs.hwAccl, 0) << name;
        EXPECT_EQ(configs.ifConfigs.demosaic, 2) << name;
    }
}

TEST(AppConfigs, MissingPartsOfTheFileLeaveTheirDefaults)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "ip-only.xml") << "<appConfigs><IPConfigs><vramUsage>high</vramUsage></IPConfigs></appConfigs>";
    std::ofstream(dir / "broken.xml") << "<appConfigs><IPConfigs><vramUsage>high</IPConfigs>";
    std::ofstream(dir / "other.xml") << "<AppConfigs><IPConfigs><vramUsage>high</vramUsage></IPConfigs></AppConfigs>";

    auto configs = LoadConfigFile(dir / "ip-only.xml");
    EXPECT_EQ(configs.ipConfigs.vramUsage, 2);
    EXPECT_EQ(configs.ifConfigs.demosaic, 11);
    EXPECT_EQ(configs.ifConfigs.cameras.size(), 12u);

    for (const char* name : {"broken.xml", "other.xml", "missing.xml"}) {
        configs = LoadConfigFile(dir / name);
        EXPECT_EQ(configs.ipConfigs.hwAccl, 1) << name;
        EXPECT_EQ(configs.ipConfigs.vramUsage, 1) << name;
        EXPECT_EQ(configs.ifConfigs.demosaic, 11) << name;
    }
}

TEST(AppConfigs, SetDefaultsResetsEverySection)
{
    CVCTRL::AppConfigs configs;
    configs.ipConfigs.vramUsage = 2;
    configs.ifConfigs.cameras.clear();
    configs.SetDefaults();
    EXPECT_EQ(configs.ipConfigs.vramUsage, 1);
    EXPECT_EQ(configs.ifConfigs.cameras.size(), 12u);
    EXPECT_STREQ(configs.GetName(), "appConfigs");
}

} // namespace
