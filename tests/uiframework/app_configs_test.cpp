#include "uiframework/app_configs.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>

#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "uiframework/calvero_app.h"

namespace {

namespace fs = std::filesystem;

// The framework application as far as its configuration: the real start-up's folders and
// "configs.xml", with the language texts and the libraries left out (their start is tested
// with the program's application).
class ConfigsApp : public CVCTRL::CCalveroApp {
public:
    ConfigsApp() : CCalveroApp("Maker", "Configs", "Test", "1.0", 0x1000000, "configs_test", 2024) {}
    bool CreateMainWindow() override { return false; }
    int DestroyMainWindow() override { return 0; }
    bool LoadLanguageTexts(std::string&) override { return true; }
    bool InitLibraries() override { return true; }
    using CCalveroApp::StartFramework;
};

class AppConfigsStart : public ::testing::Test {
protected:
    // Starts the framework with the text as the data folder's "configs.xml" (none: no file)
    // and answers the configuration it ended with.
    CVCTRL::AppConfigs Start(const char* text)
    {
        fs::create_directories(dir / "data");
        fs::remove(dir / "data" / "configs.xml");
        if (text)
            std::ofstream(dir / "data" / "configs.xml") << text;
        const fs::path folder = fs::current_path();
        ConfigsApp app;
        app.SetProgramFolder(dir / "program");
        fs::create_directories(dir / "program");
        const bool started = app.StartFramework();
        fs::current_path(folder);
        EXPECT_TRUE(started);
        EXPECT_EQ(app.m_configsPath, dir / "data" / "configs.xml");
        const auto* configs = dynamic_cast<const CVCTRL::AppConfigs*>(app.m_configs.get());
        if (!configs) {
            ADD_FAILURE() << "start-up made no configuration";
            return {};
        }
        return *configs;
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
};

TEST_F(AppConfigsStart, RootOrWrappedRootReadTheSame)
{
    const std::string sections =
        "<IPConfigs><hwAccl>0</hwAccl></IPConfigs><IFConfigs><demosaic>ppg</demosaic></IFConfigs>";
    const std::string files[] = {
        "<?xml version=\"1.0\"?><appConfigs>" + sections + "</appConfigs>",
        "<?xml version=\"1.0\"?><configuration><appConfigs>" + sections + "</appConfigs></configuration>",
    };
    for (const std::string& file : files) {
        const auto configs = Start(file.c_str());
        EXPECT_EQ(configs.ipConfigs.hwAccl, 0) << file;
        EXPECT_EQ(configs.ifConfigs.demosaic, 2) << file;
    }
}

TEST_F(AppConfigsStart, MissingPartsOfTheFileLeaveTheirDefaults)
{
    auto configs = Start("<appConfigs><IPConfigs><vramUsage>high</vramUsage></IPConfigs></appConfigs>");
    EXPECT_EQ(configs.ipConfigs.vramUsage, 2);
    EXPECT_EQ(configs.ifConfigs.demosaic, 11);
    EXPECT_EQ(configs.ifConfigs.cameras.size(), 12u);

    // A damaged file, a root of another name (the sections right under it are not the
    // configuration's), and no file at all.
    const char* others[] = {
        "<appConfigs><IPConfigs><vramUsage>high</IPConfigs>",
        "<AppConfigs><IPConfigs><vramUsage>high</vramUsage></IPConfigs></AppConfigs>",
        "<configuration><IPConfigs><vramUsage>high</vramUsage></IPConfigs>"
        "<IFConfigs><demosaic>ppg</demosaic></IFConfigs></configuration>",
        nullptr,
    };
    for (const char* file : others) {
        configs = Start(file);
        const std::string name = file ? file : "(no file)";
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
