#include "imageprocess/ip_configs.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "platform/system/xml_text.h"

namespace {

TEST(IPConfigs, ReadsItsTwoKeysAndKeepsValuesItCannotRead)
{
    const struct {
        const char* xml;
        std::int32_t hwAccl;
        std::int32_t vramUsage;
    } cases[] = {
        {"<IPConfigs><hwAccl>0</hwAccl><vramUsage>high</vramUsage></IPConfigs>", 0, 2},
        {"<IPConfigs><hwAccl>7</hwAccl><vramUsage>low</vramUsage></IPConfigs>", 1, 0},
        {"<IPConfigs><hwAccl/></IPConfigs>", 1, 1},
        {"<IPConfigs><hwAccl>off</hwAccl></IPConfigs>", 0, 1},
        {"<IPConfigs><vramUsage>High</vramUsage></IPConfigs>", 1, 1},
        {"<IPConfigs><vramUsage>huge</vramUsage></IPConfigs>", 1, 1},
        {"<appConfigs><IPConfigs><hwAccl>0</hwAccl></IPConfigs></appConfigs>", 0, 1},
        {"<appConfigs><ipconfigs><hwAccl>0</hwAccl></ipconfigs></appConfigs>", 1, 1},
        {"<appConfigs/>", 1, 1},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        ASSERT_EQ(platform::ParseXmlText(document, c.xml), platform::XmlTextResult::Parsed) << c.xml;
        ImageProcess::IPConfigs configs;
        configs.Load(document.RootElement());
        EXPECT_EQ(configs.hwAccl, c.hwAccl) << c.xml;
        EXPECT_EQ(configs.vramUsage, c.vramUsage) << c.xml;
    }
}

TEST(IPConfigs, AStartedSectionKeepsEarlierValuesAndResetsToDefaults)
{
    TiXmlDocument document;
    ASSERT_EQ(platform::ParseXmlText(document, "<IPConfigs><vramUsage>low</vramUsage></IPConfigs>"),
              platform::XmlTextResult::Parsed);
    ImageProcess::IPConfigs configs;
    configs.hwAccl = 0;
    configs.Load(document.RootElement());
    EXPECT_EQ(configs.hwAccl, 0);
    EXPECT_EQ(configs.vramUsage, 0);
    configs.Load(nullptr);
    configs.SetDefaults();
    EXPECT_EQ(configs.hwAccl, 1);
    EXPECT_EQ(configs.vramUsage, 1);
}

} // namespace
