#include "uiframework/value_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/input.h"
#include "tests/uiframework/row_panel.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using Panel = windowtest::RowPanel;

// A linked control that counts the values it hears.
struct Listener : IConnectedCtrl {
    int OnConnectedNotify(IConnectedCtrl* /*sender*/, int code, void* data) override
    {
        if (code == kConnectedValueChanged)
            heard.push_back(*static_cast<std::int32_t*>(data));
        return 0;
    }
    void SetHighlight(bool on) override { lit.push_back(on); }
    std::vector<int> heard;
    std::vector<bool> lit;
};

class ValueEditTest : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        panel.colorIndex = 18;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {10, 10, 410, 110}, "panel", 0, 0));
        ASSERT_TRUE(edit.Create(20, 20, 35, panel.m_hWnd, 9));
        platform::MoveWindow(edit.m_hWnd, 20, 20, 35, 16, true);
        IConnectedCtrl::Connect(&edit, &listener, true);
        Pump();
        panel.notices.clear();
    }
    void Range(int minimum, int maximum, int decimals, int value)
    {
        edit.minimum = minimum;
        edit.maximum = maximum;
        edit.decimals = decimals;
        edit.scale = decimals ? 10.0 : 1.0;
        edit.value = value;
        edit.UpdateText();
    }
    std::string Shown() const { return edit.editCtrl.GetWindowText(); }
    void Type(const std::string& keys)
    {
        for (char c : keys)
            edit.editCtrl.SendMessage(WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    Panel panel;
    CValueEdit edit;
    Listener listener;
};

TEST_F(ValueEditTest, ShowsTheValueWithASignWhenTheRangeGoesBelowZero)
{
    struct Case {
        int minimum, maximum, decimals, value;
        const char* shown;
    };
    const Case cases[] = {
        {-100, 100, 0, 25, "+25"}, {-100, 100, 0, -25, "-25"}, {-100, 100, 0, 0, "0"},
        {0, 100, 0, 25, "25"},     {0, 1000, 1, 125, "12.5"},  {-1000, 1000, 1, -5, "-0.5"},
    };
    for (const Case& c : cases) {
        listener.heard.clear();
        Range(c.minimum, c.maximum, c.decimals, c.value);
        EXPECT_EQ(Shown(), c.shown) << c.value;
        EXPECT_EQ(listener.heard, std::vector<int>{c.value}) << "the linked controls hear the value once";
    }
    EXPECT_TRUE(panel.notices.empty()) << "showing a value is no change by the user";
}

TEST_F(ValueEditTest, TypedTextChangesTheValueOnlyWhenItReadsAsANumber)
{
    struct Case {
        int decimals;
        const char* typed;
        int value; // from a start of 40
    };
    const Case cases[] = {
        {1, "12.55", 126},     {0, "1.2.3", 40}, {0, "5-", 40},     {0, "1a", 40},       {0, "", 40},
        {0, "-", 0},           {0, "+7", 7},     {0, "-35", -35},   {0, "1e2", 40},      {1, ".5", 5},
        {0, "999999999", 1000}, {1, "999999999", 1000},             {0, "-99999999", -1000}, {0, " 5", 40},
    };
    for (const Case& c : cases) {
        Range(-1000, 1000, c.decimals, 40);
        listener.heard.clear();
        panel.notices.clear();
        edit.editCtrl.SetWindowText(c.typed); // as if typed at once
        EXPECT_EQ(edit.value, c.value) << c.typed;
        EXPECT_EQ(Shown(), c.typed) << "the text is not rewritten while typing";
        const bool read = c.value != 40;
        EXPECT_EQ(listener.heard.size(), read ? 1u : 0u) << c.typed;
        EXPECT_EQ(panel.notices, read ? std::vector<UINT>{kValueEditChanged} : std::vector<UINT>{}) << c.typed;
    }
}

TEST_F(ValueEditTest, KeysAndTheWheelStepWithoutCrossingZero)
{
    Range(-100, 100, 0, 3);
    edit.step = 5;
    const auto wheel = [&](int delta) {
        edit.editCtrl.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, 0);
    };
    wheel(-120);
    EXPECT_EQ(edit.value, 0);
    wheel(-120);
    EXPECT_EQ(edit.value, -5);
    edit.editCtrl.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(edit.value, -4);
    EXPECT_EQ(Shown(), "-4");
    Range(-100, 100, 0, 98);
    wheel(120);
    EXPECT_EQ(edit.value, 100) << "clamped to the maximum";
    edit.editCtrl.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(edit.value, 99);
    EXPECT_EQ(Shown(), "+99");
    EXPECT_EQ(panel.notices, std::vector<UINT>(5, kValueEditChanged));
}

TEST_F(ValueEditTest, EnterHandsTheFocusOnAndTheTextIsFormattedAgain)
{
    Range(-100, 100, 0, 40);
    edit.editCtrl.SendMessage(WM_LBUTTONDOWN, 0, MakePointLParam(5, 5));
    ASSERT_EQ(platform::GetFocus(), edit.editCtrl.m_hWnd);
    EXPECT_EQ(edit.colorIndex, 28) << "the frame shows the focus colour";
    int start = -1, end = -1;
    edit.editCtrl.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3) << "the first click selects the whole text";
    Type("1234567890");
    EXPECT_EQ(Shown(), "123456789") << "at most nine characters";
    EXPECT_EQ(edit.value, 100);
    edit.editCtrl.SendMessage(WM_CHAR, VK_BACK, 0);
    for (int i = 0; i < 8; ++i)
        edit.editCtrl.SendMessage(WM_CHAR, VK_BACK, 0);
    Type("7");
    EXPECT_EQ(edit.value, 7);
    EXPECT_EQ(Shown(), "7");
    Type("\r");
    EXPECT_EQ(panel.focusBacks, 1);
    EXPECT_EQ(platform::GetFocus(), panel.m_hWnd);
    EXPECT_EQ(Shown(), "+7");
    EXPECT_EQ(edit.colorIndex, 18);
    ASSERT_FALSE(panel.notices.empty());
    EXPECT_EQ(panel.notices.front(), kValueEditFocused);
    EXPECT_EQ(panel.notices.back(), kValueEditLeft);
}

TEST_F(ValueEditTest, TheInnerEditTakesItsColoursFromTheBox)
{
    Range(-100, 100, 0, 0);
    const COLOR_SCHEME* scheme = panel.GetColorScheme();
    const auto inner = [&] {
        Pump();
        return Pixel(panel.m_hWnd, 22, 22) & 0xFFFFFF; // inside the edit, left of the text
    };
    EXPECT_EQ(inner(), windowtest::Rgb(scheme->entries[18]));
    const auto pointTo = [](HWND window, int x, int y) {
        POINT at{x, y};
        platform::ClientToScreen(window, at);
        static std::int64_t time = 1000;
        platform::InputPointer(platform::PointerButton::None, false, at, time += 1000);
        Pump();
    };
    pointTo(edit.editCtrl.m_hWnd, 3, 3);
    EXPECT_TRUE(edit.highlight);
    EXPECT_EQ(listener.lit, std::vector<bool>{true}) << "the row lights up with the box";
    EXPECT_EQ(inner(), windowtest::Rgb(scheme->entries[22]));
    platform::SetFocus(edit.editCtrl.m_hWnd);
    EXPECT_EQ(inner(), windowtest::Rgb(scheme->entries[23]));
    platform::SetFocus(panel.m_hWnd);
    pointTo(panel.m_hWnd, 200, 80);
    EXPECT_EQ(listener.lit, (std::vector<bool>{true, false}));
    EXPECT_EQ(inner(), windowtest::Rgb(scheme->entries[18]));
}

} // namespace
