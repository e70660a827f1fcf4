// The preset strip over the adjustment-preset manager, with presets saved in a temporary
// folder: the menu's texts in natural name order with the default marked, the preset applied
// by its place in that order, and Apply Preset disabled while there are no presets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/preset_strip_source.h"
#include "platform/appkit/menu.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/app/test_presets_manager.h"
#include "tests/support/test_support.h"

namespace {

using namespace CVCTRL;

class PresetStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, 400, 200}, "host", 0, 0));
    }
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        platform::appkit::PumpPendingMessages();
    }
    std::vector<std::string> MenuTexts(CFixedPresetPanel& strip)
    {
        platform::appkit::CMenu menu;
        menu.CreatePopupMenu();
        platform::SendMessage(strip.m_hWnd, kMsgDropMenuFill, 0, reinterpret_cast<LPARAM>(&menu));
        EXPECT_TRUE(menu.GetMenuStyle() & MNS_NOCHECK);
        std::vector<std::string> texts;
        for (const auto& item : menu.Items())
            texts.push_back(item.text);
        return texts;
    }

    testsupport::TempDir dir;
    presettest::TestManager manager{dir.path()};
    CAdjustmentPresetStripSource source{&manager};
    CBaseWnd host;
};

TEST_F(PresetStripTest, MenuOrderTextsAndApplyByPosition)
{
    const UniqueID p10 = manager.Add("p10");
    const UniqueID tom = manager.Add("Tom & Jerry");
    const UniqueID p2 = manager.Add("p2");
    manager.defaultPresetId = tom;
    CFixedPresetPanel strip(&source);
    ASSERT_TRUE(strip.CreatePanel(0, 0, 300, host.m_hWnd, 1));
    EXPECT_TRUE(platform::IsWindowEnabled(strip.applyButton.m_hWnd));
    EXPECT_EQ(MenuTexts(strip), (std::vector<std::string>{"  p2", "  p10", "* Tom && Jerry"}));

    struct Case {
        UINT item;
        UniqueID applied;
    };
    for (const Case& c : {Case{1, p2}, Case{3, tom}, Case{2, p10}}) {
        platform::appkit::SetPopupMenuChooserForTesting([&](const platform::appkit::PopupMenuRequest&) { return c.item; });
        platform::SendMessage(strip.applyButton.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(3, 3));
        platform::SendMessage(strip.applyButton.m_hWnd, WM_LBUTTONUP, 0, MakePointLParam(3, 3));
        ASSERT_FALSE(manager.applied.empty());
        EXPECT_EQ(manager.applied.back(), c.applied) << c.item;
    }
    EXPECT_EQ(manager.applied.size(), 3u);
}

TEST_F(PresetStripTest, WithoutPresetsApplyIsDisabledAndTheMenuEmpty)
{
    CFixedPresetPanel strip(&source);
    ASSERT_TRUE(strip.CreatePanel(0, 0, 300, host.m_hWnd, 1));
    EXPECT_FALSE(platform::IsWindowEnabled(strip.applyButton.m_hWnd));
    EXPECT_TRUE(MenuTexts(strip).empty());
    EXPECT_TRUE(source.GetDefaultPresetId() == ZeroUniqueID());
}

} // namespace
