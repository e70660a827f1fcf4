// The preset strip with a source that records what reaches it: height and places by DPI,
// the menu's texts, style and order, apply by position, and the three picture buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/menu.h"
#include "platform/window/window.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/fixed_preset_panel.h"
#include "uiframework/panel_geometry.h"

namespace {

using namespace CVCTRL;
using platform::appkit::PopupMenuRequest;

UniqueID MakeId(unsigned char n)
{
    UniqueID id;
    id.guid.Data1 = n;
    return id;
}

class RecordingSource : public IFixedPresetSource {
public:
    std::vector<PRESET_ENTRY> GetSortedPresets() override { return presets; }
    UniqueID GetDefaultPresetId() override { return defaultId; }
    void ApplyPreset(const UniqueID& id) override { applied.push_back(id); }
    void NewPreset() override { calls += 'N'; }
    void ManagePresets() override { calls += 'M'; }
    void ApplyDefaultPreset() override { calls += 'D'; }

    std::vector<PRESET_ENTRY> presets;
    UniqueID defaultId;
    std::vector<UniqueID> applied;
    std::string calls;
};

class FixedPresetPanelTest : public windowtest::FrameworkWindowTest {
protected:
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        FrameworkWindowTest::TearDown();
    }
    bool Make(int left = 0)
    {
        return host.CreateWnd(WS_VISIBLE, {left, 0, left + 400, 200}, "host", 0, 0) &&
               strip.CreatePanel(0, 0, 300, host.m_hWnd, 7);
    }
    static void Click(platform::appkit::CWnd& button)
    {
        platform::SendMessage(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(3, 3));
        platform::SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, MakePointLParam(3, 3));
    }

    RecordingSource source;
    CD2DBaseWnd host;
    CFixedPresetPanel strip{&source};
};

TEST(PresetMenuText, PrefixAndAmpersands)
{
    struct Case {
        const char* name;
        bool isDefault;
        const char* text;
    };
    for (const Case c : {Case{"Soft", true, "* Soft"}, Case{"Soft", false, "  Soft"},
                         Case{"Tom & Jerry", false, "  Tom && Jerry"}, Case{"&&", true, "* &&&&"}, Case{"", false, "  "}})
        EXPECT_EQ(PresetMenuText(c.name, c.isDefault), c.text) << c.name;
}

TEST_F(FixedPresetPanelTest, HeightAndPlacesFollowTheDpi)
{
    struct Case {
        int left; // the host's monitor
        int side, margin, gap, height;
    };
    TwoMonitors();
    for (const Case c : {Case{0, 20, 6, 4, 32}, Case{1100, 30, 9, 6, 48}}) {
        SCOPED_TRACE(c.left);
        CD2DBaseWnd frame;
        CFixedPresetPanel panel{&source};
        ASSERT_TRUE(frame.CreateWnd(WS_VISIBLE, {c.left, 0, c.left + 400, 200}, "frame", 0, 0));
        ASSERT_TRUE(panel.CreatePanel(0, 0, 300, frame.m_hWnd, 7));
        EXPECT_EQ(RectInParent(panel.m_hWnd).bottom, c.height);
        EXPECT_EQ(panel.colorIndex, 21);
        const int resetLeft = 300 - c.margin - c.side;
        EXPECT_EQ(RectInParent(panel.resetButton.m_hWnd), (RECT{resetLeft, c.margin, resetLeft + c.side, c.margin + c.side}));
        EXPECT_EQ(RectInParent(panel.manageButton.m_hWnd).right, resetLeft - c.gap);
        EXPECT_EQ(RectInParent(panel.createButton.m_hWnd).right, resetLeft - 2 * c.gap - c.side);
        const RECT apply = RectInParent(panel.applyButton.m_hWnd);
        EXPECT_EQ(apply.left, c.margin);
        EXPECT_EQ(apply.right - apply.left, 300 - 3 * c.side - 3 * c.gap - 2 * c.margin);
        EXPECT_EQ(apply.bottom - apply.top, c.side);
    }
}

TEST_F(FixedPresetPanelTest, TheMenuListsThePresetsAndAppliesByPosition)
{
    source.presets = {{MakeId(1), "p2"}, {MakeId(2), "p10"}, {MakeId(3), "R&D"}};
    source.defaultId = MakeId(2);
    ASSERT_TRUE(Make());
    EXPECT_TRUE(platform::IsWindowEnabled(strip.applyButton.m_hWnd));
    EXPECT_EQ(strip.applyButton.dropMenu, 1);

    std::vector<PopupMenuRequest> requests;
    platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest& request) {
        requests.push_back(request);
        return 2u;
    });
    Click(strip.applyButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].style & MNS_NOCHECK);
    std::vector<std::string> texts;
    for (const auto& item : requests[0].items) {
        texts.push_back(item.text);
        EXPECT_FALSE(item.checked);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"  p2", "* p10", "  R&&D"}));
    EXPECT_EQ(requests[0].items[2].id, 3u);
    ASSERT_EQ(source.applied.size(), 1u);
    EXPECT_EQ(source.applied[0], MakeId(2));

    // The position counts in the presets as they are when the item is chosen.
    source.presets.erase(source.presets.begin());
    platform::SendMessage(strip.m_hWnd, kMsgDropMenuChosen, 2, 0);
    EXPECT_EQ(source.applied.back(), MakeId(3));
    platform::SendMessage(strip.m_hWnd, kMsgDropMenuChosen, 3, 0);
    EXPECT_EQ(source.applied.size(), 2u) << "past the end: nothing";

    Click(strip.createButton);
    Click(strip.manageButton);
    Click(strip.resetButton);
    EXPECT_EQ(source.calls, "NMD");
}

TEST_F(FixedPresetPanelTest, WithoutPresetsApplyIsDisabled)
{
    ASSERT_TRUE(Make());
    EXPECT_FALSE(platform::IsWindowEnabled(strip.applyButton.m_hWnd));
    strip.EnableApply(true);
    EXPECT_TRUE(platform::IsWindowEnabled(strip.applyButton.m_hWnd));
    platform::appkit::CMenu menu;
    menu.CreatePopupMenu();
    strip.FillPresetMenu(menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

} // namespace
