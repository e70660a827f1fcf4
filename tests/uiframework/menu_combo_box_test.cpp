// The menu combo box: groups and the selection, the menu it opens, the choice it hands to
// its parent, and how it draws at 96 and 144 DPI.
#include "uiframework/menu_combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/menu.h"
#include "platform/window/combo_box.h"
#include "uiframework/dockable_panel.h"
#include "uiframework/sub_panel.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using platform::appkit::PopupMenuRequest;

// A panel that keeps the selection changes its boxes report.
class Panel : public CD2DBaseWnd {
public:
    std::vector<std::string> changes; // the box's text at each CBN_SELCHANGE

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(static_cast<std::uintptr_t>(wParam)) == CBN_SELCHANGE)
            changes.push_back(platform::GetWindowText(static_cast<HWND>(lParam)));
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

// A box whose second group can never be selected.
class PickyBox : public CMenuComboBox {
public:
    bool CanSelect(std::int64_t /*index*/, std::int64_t group) override { return group == 0; }
};

class MenuComboBoxTest : public windowtest::FrameworkWindowTest {
protected:
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        FrameworkWindowTest::TearDown();
    }
    void Open(unsigned dpi = 96)
    {
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, dpi, ""}});
        panel.colorIndex = 20;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {0, 0, 400, 700}, "panel", 0, 0));
    }
    // Presses the box with the chooser answering; the request the menu was shown with.
    static PopupMenuRequest Choose(CMenuComboBox& box, UINT answer)
    {
        PopupMenuRequest seen;
        platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest& request) {
            seen = request;
            return answer;
        });
        platform::SendMessage(box.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        platform::SendMessage(box.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return seen;
    }
    Panel panel;
};

TEST_F(MenuComboBoxTest, TheFirstStringIsSelectedAndAStringAtTheFrontKeepsTheSelection)
{
    Open();
    CMenuComboBox box;
    ASSERT_TRUE(box.Create({10, 10, 110, 12}, panel.m_hWnd, 5));
    RECT rect;
    platform::GetClientRect(box.m_hWnd, rect);
    EXPECT_EQ(rect.bottom, 10); // raised to ten pixels

    EXPECT_EQ(box.AddString("A", 0, false), 0);
    EXPECT_EQ(box.AddString("B", 0, false), 1);
    EXPECT_EQ(box.AddString("C", 0, true), 0);
    EXPECT_EQ(box.selGroup, 0);
    EXPECT_EQ(box.selIndex, 1);
    EXPECT_EQ(box.GetWindowText(), "A");
    EXPECT_EQ(panel.changes, std::vector<std::string>{"A"});

    EXPECT_EQ(box.AddString("E", 2, false), 0);
    ASSERT_EQ(box.groups.size(), 3u);
    EXPECT_TRUE(box.groups[1].empty());
    EXPECT_EQ(box.AddString("F", -1, false), -1);
    EXPECT_EQ(box.GetWindowText(), "A");

    // A group is full at 1000 strings: the next one's id would be the next group's first.
    for (int i = 1; i < CMenuComboBox::kGroupSize; ++i)
        ASSERT_EQ(box.AddString("x", 2, false), i);
    EXPECT_EQ(box.AddString("one too many", 2, false), -1);
    EXPECT_EQ(box.AddString("one too many", 2, true), -1);
    EXPECT_EQ(box.groups[2].size(), 1000u);
    EXPECT_EQ(box.selIndex, 1);
}

TEST_F(MenuComboBoxTest, TheMenuSeparatesGroupsChecksTheSelectionAndShowsAmpersands)
{
    Open();
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> groups;
        std::vector<platform::appkit::PopupMenuItem> items;
    };
    const Case cases[] = {
        {"two groups, one separator",
         {{"Salt & pepper", "Fit"}, {"100%"}},
         {{1, "Salt && pepper", false, true},
          {2, "Fit", false, false},
          {0, "", true, false},
          {1001, "100%", false, false}}},
        {"an empty group between keeps both separators",
         {{"A"}, {}, {"B"}},
         {{1, "A", false, true}, {0, "", true, false}, {0, "", true, false}, {2001, "B", false, false}}},
    };
    for (const Case& c : cases) {
        CMenuComboBox box;
        ASSERT_TRUE(box.Create({10, 10, 110, 30}, panel.m_hWnd, 5));
        for (std::size_t g = 0; g < c.groups.size(); ++g) {
            if (c.groups[g].empty())
                box.groups.resize(g + 1);
            for (const std::string& s : c.groups[g])
                box.AddString(s, static_cast<int>(g), false);
        }
        const PopupMenuRequest request = Choose(box, 0);
        EXPECT_EQ(request.items, c.items) << c.name;
        EXPECT_EQ(platform::appkit::MenuItemLabel(request.items[0].text), c.groups[0][0]) << c.name;
        EXPECT_EQ(request.owner, box.m_hWnd) << c.name;
        box.DestroyWindow();
    }
}

TEST_F(MenuComboBoxTest, AChoiceBecomesTheSelectionAndIsToldOnceUnlessNothingChangesOrTheBoxIsSilent)
{
    Open();
    struct Case {
        const char* name;
        UINT answer;
        bool silent;
        std::int64_t group, index;
        std::string text;
        std::size_t changes;
    };
    const Case cases[] = {
        {"another string", 2, false, 0, 1, "Fit", 1},
        {"the selection again", 1, false, 0, 0, "25%", 0},
        {"silently", 2, true, 0, 1, "Fit", 0},
        {"the menu closed", 0, false, 0, 0, "25%", 0},
        {"a group the box may not select", 1001, false, 0, 0, "25%", 0},
    };
    for (const Case& c : cases) {
        PickyBox box;
        ASSERT_TRUE(box.Create({10, 10, 110, 30}, panel.m_hWnd, 5));
        box.AddString("25%", 0, false);
        box.AddString("Fit", 0, false);
        box.AddString("100%", 1, false);
        panel.changes.clear();
        box.silent = c.silent;
        Choose(box, c.answer);
        EXPECT_EQ(box.selGroup, c.group) << c.name;
        EXPECT_EQ(box.selIndex, c.index) << c.name;
        EXPECT_EQ(box.GetWindowText(), c.text) << c.name;
        EXPECT_EQ(panel.changes.size(), c.changes) << c.name;
        EXPECT_EQ(box.menu, nullptr) << c.name;
        box.DestroyWindow();
    }
}

TEST_F(MenuComboBoxTest, InTheLowerHalfOfTheScreenTheMenuOpensUpwards)
{
    Open();
    struct Case {
        int top;
        UINT flags;
        bool atTop;
    };
    const Case cases[] = {
        {100, TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_RIGHTALIGN, false},
        {384, TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_RIGHTALIGN, false}, // half of 768 is not below it
        {385, TPM_VERNEGANIMATION | TPM_VERPOSANIMATION | TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, true},
    };
    for (const Case& c : cases) {
        CMenuComboBox box;
        ASSERT_TRUE(box.Create({10, c.top, 110, c.top + 20}, panel.m_hWnd, 5));
        box.AddString("A", 0, false);
        const PopupMenuRequest request = Choose(box, 0);
        EXPECT_EQ(request.flags, c.flags) << c.top;
        EXPECT_EQ(request.point.x, 110) << c.top;
        EXPECT_EQ(request.point.y, c.atTop ? c.top : c.top + 20) << c.top;
        box.DestroyWindow();
    }
    CMenuComboBox empty;
    ASSERT_TRUE(empty.Create({10, 10, 110, 30}, panel.m_hWnd, 6));
    bool shown = false;
    platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest&) {
        shown = true;
        return 0u;
    });
    platform::SendMessage(empty.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(shown);
}

TEST_F(MenuComboBoxTest, TheDoubleArrowTakesTheTextColourOfTheBoxsState)
{
    struct Case {
        unsigned dpi;
        int arrowWidth;
    };
    for (const Case c : {Case{96, 8}, Case{144, 13}}) {
        Panel own;
        platform::SetMonitors({{"ONE", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, c.dpi, ""}});
        own.colorIndex = 20;
        ASSERT_TRUE(own.CreateWnd(WS_VISIBLE, {0, 0, 400, 300}, "panel", 0, 0));
        CMenuComboBox box;
        ASSERT_TRUE(box.Create({10, 10, 110, 40}, own.m_hWnd, 5));
        EXPECT_EQ(box.GetArrowWidth(own.GetMetrics()), c.arrowWidth) << c.dpi;
        Pump();
        const COLOR_SCHEME* scheme = own.GetColorScheme();
        // The middle of the upper arrow, one row above its base.
        const int s = c.dpi == 96 ? 1 : 2, a = box.arrowSize, d = c.dpi == 96 ? 3 : 5, aw = 2 * a + 1;
        const int x = 10 + 100 - s - aw + aw / 2, y = 10 + (30 - (2 * a + d)) / 2 + s + a - 1;
        auto arrow = [&] { return Pixel(own.m_hWnd, x, y) & 0xFFFFFF; };
        EXPECT_EQ(arrow(), windowtest::Rgb(scheme->entries[41])) << c.dpi;
        box.SetHighlight(true);
        EXPECT_EQ(arrow(), windowtest::Rgb(scheme->entries[42])) << c.dpi;
        box.SetHighlight(false);
        platform::EnableWindow(box.m_hWnd, false);
        Pump();
        EXPECT_EQ(arrow(), windowtest::Rgb(scheme->entries[43])) << c.dpi;
        // Left of the right-aligned text the box shows its own background.
        EXPECT_EQ(Pixel(own.m_hWnd, 12, 25) & 0xFFFFFF, windowtest::Rgb(scheme->entries[20])) << c.dpi;
        own.DestroyWindow();
    }
}

TEST_F(MenuComboBoxTest, AnAutoFittedBoxFollowsItsTextFromItsAnchor)
{
    Open();
    CMenuComboBox box;
    ASSERT_TRUE(box.Create({100, 10, 300, 30}, panel.m_hWnd, 5));
    box.AddString("Fit", 0, false);
    box.AddString("A much longer choice than that", 0, false);
    box.SetAutoFit(false); // the right edge stays
    RECT shortRect;
    platform::GetWindowRect(box.m_hWnd, shortRect);
    EXPECT_EQ(shortRect.right, 300);
    EXPECT_LT(shortRect.right - shortRect.left, 60);
    Choose(box, 2);
    RECT longRect;
    platform::GetWindowRect(box.m_hWnd, longRect);
    EXPECT_EQ(longRect.right, 300);
    EXPECT_GT(longRect.right - longRect.left, shortRect.right - shortRect.left + 60);
    EXPECT_EQ(longRect.right - longRect.left, box.CalcTextWidth(panel.GetMetrics(), nullptr));
}

TEST_F(MenuComboBoxTest, InsideASubPanelOrADockedPanelTheBoxTakesThatPanelsFace)
{
    Open();
    CSubPanel sub;
    ASSERT_TRUE(sub.Create(0, 0, 300, panel.m_hWnd));
    CDockablePanel docked;
    ASSERT_TRUE(docked.Create(panel.m_hWnd, 0, true));
    Panel plain; // any other window: the box keeps the face it would have had
    plain.colorIndex = 18;
    ASSERT_TRUE(plain.CreateWnd(WS_VISIBLE | WS_CHILD, {0, 300, 300, 400}, "plain", panel.m_hWnd, 0));
    const struct {
        HWND parent;
        std::int64_t face;
    } cases[] = {{sub.m_hWnd, 20}, {docked.m_hWnd, 19}, {plain.m_hWnd, 18}};
    for (const auto& c : cases) {
        CMenuComboBox box;
        ASSERT_TRUE(box.Create({10, 10, 110, 30}, c.parent, 5));
        EXPECT_EQ(box.colorIndex, c.face);
    }
}

} // namespace
