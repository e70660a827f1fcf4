// The display-area bar: its row at two widths, the glyphs of its buttons, the step menu, the
// zoom buttons following the view, the enabled states, and the before button held, lost and
// double-clicked.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "display_area_fixture.h"
#include "platform/appkit/menu.h"
#include "platform/window/input.h"

namespace viewtest {
namespace {

using CVCTRL::CIDAPanel;
using CVCTRL::CIDAPushButton;
using CVCTRL::CIDARadioButton;

TEST(IdaGlyphs, LayoutIconsSitInTheirButtons)
{
    struct Case {
        int kind, width, height, unit;
        std::array<float, 4> frame;
        std::array<float, 4> divider; // all 0: none
    };
    const Case cases[] = {
        {0, 37, 30, 1, {6, 5, 30, 23}, {0, 0, 0, 0}},
        {1, 37, 30, 1, {6, 5, 30, 23}, {18, 5, 19, 23}},
        {2, 37, 30, 1, {6, 5, 30, 23}, {6, 14, 30, 15}},
        // 192 DPI: 75 × 60, o = 24, t = 18
        {1, 75, 60, 2, {13, 11, 61, 47}, {37, 11, 39, 47}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.width));
        const CIDARadioButton::ICON icon = CIDARadioButton::IconGeometry(c.kind, c.width, c.height, c.unit);
        EXPECT_EQ(std::to_array(icon.frame), c.frame);
        EXPECT_EQ(icon.hasDivider, c.kind != 0);
        EXPECT_EQ(std::to_array(icon.divider), c.divider);
    }
}

TEST(IdaGlyphs, PlusMinusAndTheStepTriangles)
{
    struct BarCase {
        int glyph, size;
        bool pressed;
        int count;
        std::array<float, 4> horizontal, vertical;
    };
    const BarCase bars[] = {
        {2, 30, false, 1, {8, 14, 22, 16}, {0, 0, 0, 0}},
        {2, 30, true, 1, {8, 15, 22, 17}, {0, 0, 0, 0}},
        {1, 30, false, 2, {8, 14, 22, 16}, {14, 8, 16, 22}},
        // 192 DPI: 4 thick, 28 long
        {1, 60, false, 2, {16, 28, 44, 32}, {28, 16, 32, 44}},
        {0, 30, false, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const BarCase& c : bars) {
        SCOPED_TRACE(std::to_string(c.glyph) + " size " + std::to_string(c.size) + (c.pressed ? " pressed" : ""));
        const CIDAPushButton::BARS got = CIDAPushButton::BarGeometry(c.glyph, c.size, c.size, c.pressed);
        ASSERT_EQ(got.count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(std::to_array(got.rects[0]), c.horizontal);
        }
        if (c.count > 1) {
            EXPECT_EQ(std::to_array(got.rects[1]), c.vertical);
        }
    }
    struct TriangleCase {
        bool pressed;
        std::array<float, 6> up, down;
    };
    const TriangleCase triangles[] = {
        {false, {7.5f, 7, 13, 12, 2, 12}, {2, 19, 13, 19, 7.5f, 24}},
        {true, {7.5f, 8, 13, 13, 2, 13}, {2, 20, 13, 20, 7.5f, 25}},
    };
    for (const TriangleCase& c : triangles) {
        const CIDAPushButton::TRIANGLES got = CIDAPushButton::TriangleGeometry(15, 30, c.pressed, 1);
        EXPECT_EQ(std::to_array(got.up), c.up) << c.pressed;
        EXPECT_EQ(std::to_array(got.down), c.down) << c.pressed;
    }
}

class IdaPanel : public DisplayAreaTest {
protected:
    CIDAPanel& Bar() { return area->m_bar; }
    CVCTRL::CImageWnd& After() { return area->m_afterView; }
    static void Click(platform::appkit::CWnd& control)
    {
        platform::SendMessage(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(2, 2));
        platform::SendMessage(control.m_hWnd, WM_LBUTTONUP, 0, MakePointLParam(2, 2));
        Pump();
    }
    static bool Enabled(const platform::appkit::CWnd& control) { return platform::IsWindowEnabled(control.m_hWnd); }
    void ShowWithSource()
    {
        CImageDataInfo* source = Image(1600, 1200, 2);
        ASSERT_EQ(area->SetImages(Image(1600, 1200, 1), source, nullptr, nullptr), 1);
        After().m_zoomCacheReady.Wait(-1);
        area->m_beforeView.m_zoomCacheReady.Wait(-1);
        Pump();
    }
};

TEST_F(IdaPanel, TheRowIsCentredInAWideBarAndShrinksTheBeforeButtonInANarrowOne)
{
    MakeArea(900, 400);
    // The label and the four text buttons need 200 pixels together.
    const int texts[5] = {50, 40, 40, 30, 40};
    struct Case {
        int width;
        int layoutLeft, beforeX, beforeWidth, zoomOutRight;
    };
    const Case cases[] = {
        {1600, 448, 565, 300, 1152},
        {500, 3, 120, 90, 497},
        // Too narrow for the before button: it has no width at all.
        {300, 3, 120, 0, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const CIDAPanel::ROW row = CIDAPanel::LayoutRow(c.width, area->GetMetrics(), texts);
        EXPECT_EQ(row.top, 3);
        EXPECT_EQ(row.height, 30);
        EXPECT_EQ(row.x[0], c.layoutLeft);
        EXPECT_EQ(row.x[1], c.layoutLeft + 37);
        EXPECT_EQ(row.x[2], c.layoutLeft + 74);
        EXPECT_EQ(row.width[0], 37);
        EXPECT_EQ(row.x[11], c.beforeX);
        EXPECT_EQ(row.width[11], c.beforeWidth);
        EXPECT_EQ(row.x[10] + row.width[10], c.zoomOutRight);
        // Right to left, each control ends where the next begins; the label keeps a gap.
        for (int i = 10; i > 4; --i)
            EXPECT_EQ(row.x[i - 1] + row.width[i - 1], row.x[i]) << i;
        EXPECT_EQ(row.x[3] + row.width[3] + 6, row.x[4]);
        EXPECT_EQ(row.width[8], 15);
        EXPECT_EQ(row.width[9], 30);
    }
    // The bar lays its children out by the same rule, every one 30 high at y = 3.
    const std::array<int, 4> zoomOut = Placement(Bar().m_zoomOutButton);
    const std::array<int, 4> single = Placement(Bar().m_singleViewButton);
    EXPECT_EQ(zoomOut[1], Placement(Bar())[1] + 3);
    EXPECT_EQ(zoomOut[3], 30);
    EXPECT_EQ(single[2], 37);
    EXPECT_EQ(single[1], zoomOut[1]);
}

// The glyphs as painted: the minus over its shadow one pixel right and down, the frame of a
// layout button, and the icon of the checked one in the bar's colour.
TEST_F(IdaPanel, GlyphsArePaintedWithTheirShadows)
{
    MakeArea(900, 400);
    ShowWithSource();
    area->SetLayout(1);
    Paint();
    const auto& entries = area->GetColorScheme()->entries;
    const std::uint32_t glyph = Rgb(entries[41]), bar = Rgb(Bar().GetBackgroundColor());
    // The shadow colour is translucent: laid over the bar.
    const CVCTRL::ColorF under = Bar().GetBackgroundColor(), over = entries[37];
    const auto mix = [&](float top, float bottom) { return top * over.a + bottom * (1 - over.a); };
    const std::uint32_t shadow = Rgb({mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 1});
    ASSERT_NE(glyph, shadow);
    struct Case {
        const char* name;
        platform::appkit::CWnd* button;
        int x, y;
        std::uint32_t color;
    };
    const Case cases[] = {
        {"minus", &Bar().m_zoomOutButton, 8, 14, glyph},
        {"minus, right end", &Bar().m_zoomOutButton, 21, 15, glyph},
        {"minus shadow", &Bar().m_zoomOutButton, 22, 16, shadow},
        {"plus, vertical bar", &Bar().m_zoomInButton, 14, 9, glyph},
        {"frame of after alone", &Bar().m_singleViewButton, 6, 12, glyph},
        {"its shadow", &Bar().m_singleViewButton, 7, 13, shadow},
        {"divider of the checked one, in the bar's colour", &Bar().m_leftRightButton, 18, 12, bar},
    };
    for (const Case& c : cases) {
        const std::array<int, 4> at = Placement(*c.button);
        const std::uint32_t shown = Pixel(at[0] + c.x, at[1] + c.y);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(shown >> shift & 0xFF), int(c.color >> shift & 0xFF), 1) << c.name;
    }
}

TEST_F(IdaPanel, TheStepMenuZoomsTheViewToTheChosenStep)
{
    MakeArea(900, 400);
    ShowWithSource();
    platform::appkit::PopupMenuRequest asked;
    platform::appkit::SetPopupMenuChooserForTesting([&](const platform::appkit::PopupMenuRequest& request) {
        asked = request;
        for (const auto& item : request.items)
            if (item.text == "10:1")
                return item.id;
        return 0u;
    });
    const int stepWidth = Placement(Bar().m_stepButton)[2];
    ASSERT_EQ(Bar().m_stepButton.GetWindowText(), "1:2");
    Click(Bar().m_selectScaleButton);
    platform::appkit::SetPopupMenuChooserForTesting({});

    ASSERT_EQ(asked.items.size(), 13u);
    EXPECT_TRUE(asked.items[6].checked); // "1:2", the first step shown
    EXPECT_EQ(asked.items[6].id, 106u);
    EXPECT_TRUE(asked.flags & TPM_BOTTOMALIGN);
    RECT button{};
    platform::GetWindowRect(Bar().m_selectScaleButton.m_hWnd, button);
    EXPECT_EQ(asked.point.x, button.left);
    EXPECT_EQ(asked.point.y, button.top);

    EXPECT_EQ(Bar().m_selectedStep, 12);
    EXPECT_TRUE(Bar().m_stepButton.GetCheck());
    EXPECT_FALSE(Bar().m_fitButton.GetCheck());
    EXPECT_EQ(Bar().m_stepButton.GetWindowText(), "10:1");
    EXPECT_EQ(After().m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(After().m_zoomStep, 12);
    // Laid out again for the new text, which needs more room than "1:2".
    const int wideWidth = Placement(Bar().m_stepButton)[2];
    EXPECT_GT(wideWidth, stepWidth);
    EXPECT_GE(wideWidth, Bar().m_stepButton.CalcTextWidth(Bar().GetMetrics(), nullptr));

    // A zoom that starts elsewhere: the step button follows without a new layout, though
    // "1:2" needs less room than the button has now.
    const int step = 6;
    After().SetZoom(CVCTRL::kZoomStepMode, &step, nullptr);
    EXPECT_EQ(Bar().m_stepButton.GetWindowText(), CVCTRL::CImageWnd::GetZoomText(CVCTRL::kZoomStepMode, 6));
    EXPECT_EQ(Bar().m_selectedStep, 6);
    EXPECT_LT(Bar().m_stepButton.CalcTextWidth(Bar().GetMetrics(), nullptr), wideWidth);
    EXPECT_EQ(Placement(Bar().m_stepButton)[2], wideWidth);
    // A menu closed without a choice changes nothing.
    platform::appkit::SetPopupMenuChooserForTesting([](const platform::appkit::PopupMenuRequest&) { return 0u; });
    Click(Bar().m_selectScaleButton);
    platform::appkit::SetPopupMenuChooserForTesting({});
    EXPECT_EQ(After().m_zoomStep, 6);
}

// Only a step sets the step button's text: beside fit, fill or one to one, after a new size or
// a new picture at fit, it is unchecked and still names the step a click selects, which the
// step menu checks.
TEST_F(IdaPanel, TheStepButtonKeepsNamingItsStepWhateverElseTheViewZoomsTo)
{
    MakeArea(900, 400);
    ShowWithSource();
    const int tenToOne = 12;
    After().SetZoom(CVCTRL::kZoomStepMode, &tenToOne, nullptr);
    ASSERT_EQ(Bar().m_stepButton.GetWindowText(), "10:1");
    struct Case {
        const char* name;
        std::function<void()> change;
        int mode;
        CVCTRL::CCheckButton* checked;
    };
    const Case cases[] = {
        {"fit", [&] { After().SetZoom(CVCTRL::kZoomFit, nullptr, nullptr); }, CVCTRL::kZoomFit, &Bar().m_fitButton},
        {"the area made smaller at fit",
         [&] {
             platform::MoveWindow(area->m_hWnd, 0, 0, 700, 300, true);
             Pump();
         },
         CVCTRL::kZoomFit, &Bar().m_fitButton},
        {"a picture of another size at fit",
         [&] {
             ASSERT_EQ(area->SetImages(Image(800, 3000, 1), Image(800, 3000, 2), nullptr, nullptr), 1);
             After().m_zoomCacheReady.Wait(-1);
             area->m_beforeView.m_zoomCacheReady.Wait(-1);
             Pump();
         },
         CVCTRL::kZoomFit, &Bar().m_fitButton},
        {"fill", [&] { After().SetZoom(CVCTRL::kZoomFill, nullptr, nullptr); }, CVCTRL::kZoomFill,
         &Bar().m_fillButton},
        {"one to one", [&] { After().SetZoom(CVCTRL::kZoomOneToOne, nullptr, nullptr); }, CVCTRL::kZoomOneToOne,
         &Bar().m_oneToOneButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ASSERT_EQ(After().m_zoomMode, c.mode);
        EXPECT_TRUE(c.checked->GetCheck());
        EXPECT_FALSE(Bar().m_stepButton.GetCheck());
        EXPECT_EQ(Bar().m_stepButton.GetWindowText(), "10:1");
        EXPECT_EQ(Bar().m_selectedStep, tenToOne);
    }
    // The step menu checks the step the button names, and a click on the button goes to it.
    std::vector<unsigned> checkedItems;
    platform::appkit::SetPopupMenuChooserForTesting([&](const platform::appkit::PopupMenuRequest& request) {
        for (const auto& item : request.items)
            if (item.checked)
                checkedItems.push_back(item.id);
        return 0u;
    });
    Click(Bar().m_selectScaleButton);
    platform::appkit::SetPopupMenuChooserForTesting({});
    EXPECT_EQ(checkedItems, std::vector<unsigned>{100u + tenToOne});
    Click(Bar().m_stepButton);
    EXPECT_EQ(After().m_zoomMode, CVCTRL::kZoomStepMode);
    EXPECT_EQ(After().m_zoomStep, tenToOne);
    EXPECT_TRUE(Bar().m_stepButton.GetCheck());
    EXPECT_EQ(Bar().m_stepButton.GetWindowText(), "10:1");
}

TEST_F(IdaPanel, ButtonsZoomTheViewAndChangeTheLayout)
{
    MakeArea(900, 400);
    ShowWithSource();
    struct Case {
        const char* name;
        platform::appkit::CWnd* control;
        int mode;   // the view's zoom mode afterwards, -1 not checked
        int layout; // the area's layout afterwards
    };
    const Case cases[] = {
        {"1:1", &Bar().m_oneToOneButton, CVCTRL::kZoomOneToOne, 0},
        {"fill", &Bar().m_fillButton, CVCTRL::kZoomFill, 0},
        {"side by side", &Bar().m_leftRightButton, -1, 1},
        {"fit", &Bar().m_fitButton, CVCTRL::kZoomFit, 1},
        {"step (1:2)", &Bar().m_stepButton, CVCTRL::kZoomStepMode, 1},
        {"zoom in (from 1:2 to 1:1)", &Bar().m_zoomInButton, CVCTRL::kZoomOneToOne, 1},
        {"stacked", &Bar().m_topBottomButton, -1, 2},
        {"after alone", &Bar().m_singleViewButton, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(*c.control);
        if (c.mode >= 0) {
            EXPECT_EQ(After().m_zoomMode, c.mode);
        }
        EXPECT_EQ(area->m_layout, c.layout);
    }
    EXPECT_TRUE(Bar().m_oneToOneButton.GetCheck());
    Click(Bar().m_zoomOutButton);
    EXPECT_EQ(After().m_zoomStep, 6);
    EXPECT_TRUE(Bar().m_stepButton.GetCheck());
    // The view's zoom checks the matching button.
    After().SetZoom(CVCTRL::kZoomFill, nullptr, nullptr);
    EXPECT_TRUE(Bar().m_fillButton.GetCheck());
    EXPECT_FALSE(Bar().m_stepButton.GetCheck());
}

TEST_F(IdaPanel, EnabledStatesFollowThePreviewSourceAndTheLock)
{
    MakeArea(900, 400);
    std::array<platform::appkit::CWnd*, 3> layoutButtons{&Bar().m_singleViewButton, &Bar().m_leftRightButton,
                                                          &Bar().m_topBottomButton};
    ASSERT_EQ(area->SetImages(Image(400, 300), nullptr, nullptr, nullptr), 1);
    for (auto* button : layoutButtons)
        EXPECT_FALSE(Enabled(*button));
    EXPECT_FALSE(Enabled(Bar().m_showBeforeButton));
    EXPECT_TRUE(Enabled(Bar().m_fitButton));

    // A tool that takes the view over disables the zoom and layout controls; giving it back
    // enables the layout buttons even without a preview source, not the before button.
    std::vector<std::string> log;
    RecordingTool tool(log, "t", 0);
    tool.m_takeOverView = 1;
    After().AddTool(&tool);
    for (auto* control : std::initializer_list<platform::appkit::CWnd*>{
             &Bar().m_fitButton, &Bar().m_stepButton, &Bar().m_selectScaleButton, &Bar().m_zoomOutButton})
        EXPECT_FALSE(Enabled(*control));
    EXPECT_TRUE(Enabled(Bar().m_zoomLabel));
    After().RemoveTool(&tool);
    for (auto* button : layoutButtons)
        EXPECT_TRUE(Enabled(*button));
    EXPECT_TRUE(Enabled(Bar().m_fitButton));
    EXPECT_FALSE(Enabled(Bar().m_showBeforeButton));

    ShowWithSource();
    for (auto* button : layoutButtons)
        EXPECT_TRUE(Enabled(*button));
    EXPECT_TRUE(Enabled(Bar().m_showBeforeButton));
}

TEST_F(IdaPanel, TheBeforeButtonShowsTheOriginalExactlyWhileHeld)
{
    MakeArea(900, 400);
    ShowWithSource();
    CVCTRL::CShowBeforeButton& before = Bar().m_showBeforeButton;
    const HWND button = before.m_hWnd;

    // Press and release.
    platform::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(5, 5));
    EXPECT_EQ(After().m_showOriginal.load(), 1);
    EXPECT_EQ(before.pressState, 1);
    EXPECT_EQ(platform::GetCapture(), button);
    platform::SendMessage(button, WM_LBUTTONUP, 0, MakePointLParam(5, 5));
    Pump();
    EXPECT_EQ(After().m_showOriginal.load(), 0);
    EXPECT_EQ(before.pressState, 0);
    EXPECT_NE(platform::GetCapture(), button);

    // Held while another window takes the pointer (a switch to another program).
    platform::SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(5, 5));
    ASSERT_EQ(After().m_showOriginal.load(), 1);
    platform::SetCapture(host.m_hWnd);
    Pump();
    EXPECT_EQ(After().m_showOriginal.load(), 0);
    EXPECT_EQ(before.pressState, 0);
    platform::ReleaseCapture();

    // The second press of a double click only reaches the base button.
    platform::SendMessage(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MakePointLParam(5, 5));
    EXPECT_EQ(After().m_showOriginal.load(), 0);
    platform::SendMessage(button, WM_LBUTTONUP, 0, MakePointLParam(5, 5));
    Pump();

    // The space key in the after view: the button looks pressed until the key is released.
    platform::SendMessage(After().m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(After().m_showOriginal.load(), 1);
    EXPECT_EQ(before.pressState, 1);
    platform::SendMessage(After().m_hWnd, WM_KEYUP, VK_SPACE, 1);
    Pump();
    EXPECT_EQ(before.pressState, 0);
}

} // namespace
} // namespace viewtest
