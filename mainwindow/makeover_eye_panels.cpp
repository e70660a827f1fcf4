// The eye and eyebrow panels: sliders shared by the two sides of a frontal face through the
// both, left and right buttons, or writing the plain fields of a profile face.
#include <algorithm>
#include <string>

#include "app/morvane_app.h"
#include "foundation/dictionary.h"
#include "mainwindow/makeover_panels.h"
#include "platform/window/window.h"
#include "uiframework/panel_geometry.h"

namespace {

using V = MAKEOVER_VALUES;
using enum SliderTrack;

constexpr const char* kSideKeys[] = {"IDS_BOTH", "IDS_LEFT", "IDS_RIGHT"};

constexpr MakeoverRow kEye[] = {
    MakeoverSidedSlider(1004, "IDS_SHARPEN", &V::eye_sharpen, &V::eye_sharpen_l, &V::eye_sharpen_r, 0, 100, 5, 31),
    MakeoverSidedSlider(1006, "IDS_IRIS", &V::iris, &V::iris_l, &V::iris_r, -100, 100, 5, 32, DarkToLight),
    MakeoverSidedSlider(1008, "IDS_SATURATION", &V::eye_sat, &V::eye_sat_l, &V::eye_sat_r, -100, 100, 5, 33,
                        Saturation),
    MakeoverSidedSlider(1010, "IDS_WHITES", &V::whites, &V::whites_l, &V::whites_r, 0, 100, 5, 34),
    MakeoverSplit(),
    // The iris-colour row with the colorize check box comes here.
    MakeoverSidedSlider(1012, "IDS_COLOR", &V::eye_color, &V::eye_color_l, &V::eye_color_r, 0, 360, 10, 36, Hue),
    MakeoverSidedSlider(1014, "IDS_OPACITY", &V::eye_color_sat, &V::eye_color_sat_l, &V::eye_color_sat_r, 0, 100, 5,
                        37),
    MakeoverSplit(),
};
constexpr std::size_t kIrisColorRowAt = 5;
constexpr std::size_t kEyeColorRow = 5;
constexpr std::size_t kEyeColorSatRow = 6;

constexpr MakeoverRow kEyebrow[] = {
    MakeoverSidedSlider(1003, "IDS_SHARPEN", &V::eyebrow_sharpen, &V::eyebrow_sharpen_l, &V::eyebrow_sharpen_r, 0,
                        100, 5, 39),
    MakeoverSidedSlider(1005, "IDS_DARKEN", &V::eyebrow_darken, &V::eyebrow_darken_l, &V::eyebrow_darken_r, 0,
                        100, 5, 40),
    MakeoverSplit(),
};

} // namespace

// ---- both, left and right

CMakeoverSidedPanel::CMakeoverSidedPanel(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode,
                                         std::span<const MakeoverRow> table, const MakeoverHeight& frontalHeight,
                                         const MakeoverHeight& profileHeight)
    : CFaceTypeSliderSubPanel(&record, &changeCode), live(record), rows(table), frontalHeight_(frontalHeight),
      profileHeight_(profileHeight)
{
}

bool CMakeoverSidedPanel::Create(int x, int y, int width, HWND parent)
{
    // Built for the face it is shown with: its height and controls agree from the start.
    profile = CurrentFaceIsProfile() ? 1 : 0;
    return CFaceTypeSliderSubPanel::Create(x, y, width, parent);
}

int CMakeoverSidedPanel::GetHeight(const CVCTRL::UI_METRICS* metrics)
{
    return (profile ? profileHeight_ : frontalHeight_).Pixels(metrics);
}

void CMakeoverSidedPanel::StoreValue(CVCTRL::CSlider* slider)
{
    rows.Store(slider, live.values, Side(), changeCode);
}

MakeoverSide CMakeoverSidedPanel::Side()
{
    if (profile)
        return MakeoverSide::Plain;
    if (sideButtons[1].m_hWnd && sideButtons[1].checked)
        return MakeoverSide::Left;
    if (sideButtons[2].m_hWnd && sideButtons[2].checked)
        return MakeoverSide::Right;
    return MakeoverSide::Both;
}

bool CMakeoverSidedPanel::CreateSideButtons()
{
    return profile || CreateMakeoverRadios(sideButtons, kSideKeys, m_hWnd, kMakeoverBothId);
}

int CMakeoverSidedPanel::LayoutSideButtons(const CVCTRL::UI_METRICS* metrics)
{
    return profile ? metrics->margin : LayoutMakeoverRadios(sideButtons, metrics);
}

LRESULT CMakeoverSidedPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam)
        for (const CVCTRL::CTextRadioButton& button : sideButtons)
            if (button.m_hWnd && static_cast<HWND>(lParam) == button.m_hWnd) {
                // The sliders show the chosen side.
                LoadValues();
                return 0;
            }
    return CFaceTypeSliderSubPanel::WindowProc(message, wParam, lParam);
}

// ---- eye

const MakeoverHeight CMakeoverAdjustPanel_Eye::kFrontalHeight{9, 7, 6, 2};
const MakeoverHeight CMakeoverAdjustPanel_Eye::kProfileHeight{8, 6, 6, 2};

CMakeoverAdjustPanel_Eye::CMakeoverAdjustPanel_Eye(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode)
    : CMakeoverSidedPanel(record, changeCode, kEye, kFrontalHeight, kProfileHeight)
{
}

CMakeoverAdjustPanel_Eye::CMakeoverAdjustPanel_Eye(CMVMorvaneApp& app)
    : CMakeoverAdjustPanel_Eye(app.m_makeover, app.m_makeoverControl)
{
}

bool CMakeoverAdjustPanel_Eye::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CMakeoverSidedPanel::OnInitWindow(metrics, scheme) || !CreateSideButtons() || !rows.Create(m_hWnd))
        return false;
    const localization::dictionary& texts = localization::GetDictionary();
    constexpr UINT kHeadingStyle = 0x4200;
    if (!irisColorHeading.Create(texts.GetText("IDS_IRIS_COLOR"), kHeadingStyle, {-100, 0, 0, 0}, m_hWnd, 0) ||
        !colorize.Create(texts.GetText("IDS_MAKEOVERADJUSTPANEL_EYE_COLORIZE"), {-100, 0, 0, 0}, m_hWnd,
                         kMakeoverColorizeId))
        return false;
    LoadValues();
    return true;
}

void CMakeoverAdjustPanel_Eye::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    CMakeoverSidedPanel::OnLayout(width, height, m);
    int top = rows.Layout(*this, 0, kIrisColorRowAt, LayoutSideButtons(m), width);
    // The iris-colour row: the heading from the slider column, the check box at the right
    // margin, fitted to its text.
    const int right = width - m->margin;
    if (colorize.m_hWnd) {
        platform::MoveWindow(colorize.m_hWnd, right - m->buttonWidth, top, m->buttonWidth, m->rowHeight, false);
        colorize.FitToText(m, false, 0, width - 2 * m->margin);
    }
    const RECT box = CVCTRL::RectInParent(colorize.m_hWnd);
    const int headingLeft = m->margin + m->labelWidth + 2 * m->gap;
    if (irisColorHeading.m_hWnd)
        platform::MoveWindow(irisColorHeading.m_hWnd, headingLeft, top,
                             std::max(0, int(box.left) - m->gap - headingLeft), m->rowHeight, true);
    top += m->rowHeight + m->gap;
    top = rows.Layout(*this, kIrisColorRowAt, rows.Table().size(), top, width);
    LayoutResetButton(top, width);
}

void CMakeoverAdjustPanel_Eye::LoadValues()
{
    // Not while the window is being made: the rebuilt window loads itself.
    if (created && UpdateFaceType())
        return;
    const MakeoverSide side = Side();
    rows.Load(live.values, side);
    colorize.SetCheck(live.values.eye_colorize);
    const char* key = live.values.eye_colorize ? "IDS_SATURATION" : "IDS_OPACITY";
    CVCTRL::CLabel& label = rows.Label(kEyeColorSatRow);
    const std::string text = localization::GetDictionary().GetText(key);
    if (label.m_hWnd && platform::GetWindowText(label.m_hWnd) != text) {
        platform::SetWindowText(label.m_hWnd, text);
        platform::InvalidateRect(label.m_hWnd, nullptr, false);
    }
    // The colour's strength means nothing without a colour; a negative colour (out of the
    // range) leaves the row as it is.
    const std::int32_t color = rows.Slider(kEyeColorRow).value;
    if (color >= 0)
        rows.EnableRow(kEyeColorSatRow, color > 0);
}

bool CMakeoverAdjustPanel_Eye::ResetValues()
{
    life_lock held(live.lock);
    if (live.values.IsEyeDefault())
        return false;
    rows.ResetToDefaults(live.values);
    live.values.eye_colorize = V{}.eye_colorize;
    SetChangeCode(kMakeoverResetEye);
    return true;
}

void CMakeoverAdjustPanel_Eye::OnColorize()
{
    {
        life_lock held(live.lock);
        live.values.eye_colorize = colorize.GetCheck();
        SetChangeCode(kMakeoverEyeColorize);
    }
    PushUndoStep();
    Refresh(true);
}

LRESULT CMakeoverAdjustPanel_Eye::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam && colorize.m_hWnd && static_cast<HWND>(lParam) == colorize.m_hWnd) {
        if (created)
            OnColorize();
        return 0;
    }
    return CMakeoverSidedPanel::WindowProc(message, wParam, lParam);
}

// ---- eyebrow

const MakeoverHeight CMakeoverAdjustPanel_Eyebrow::kFrontalHeight{4, 2, 4, 1};
const MakeoverHeight CMakeoverAdjustPanel_Eyebrow::kProfileHeight{3, 1, 4, 1};

CMakeoverAdjustPanel_Eyebrow::CMakeoverAdjustPanel_Eyebrow(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode)
    : CMakeoverSidedPanel(record, changeCode, kEyebrow, kFrontalHeight, kProfileHeight)
{
}

CMakeoverAdjustPanel_Eyebrow::CMakeoverAdjustPanel_Eyebrow(CMVMorvaneApp& app)
    : CMakeoverAdjustPanel_Eyebrow(app.m_makeover, app.m_makeoverControl)
{
}

bool CMakeoverAdjustPanel_Eyebrow::OnInitWindow(const CVCTRL::UI_METRICS* metrics,
                                                const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CMakeoverSidedPanel::OnInitWindow(metrics, scheme) || !CreateSideButtons() || !rows.Create(m_hWnd))
        return false;
    LoadValues();
    return true;
}

void CMakeoverAdjustPanel_Eyebrow::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    CMakeoverSidedPanel::OnLayout(width, height, m);
    LayoutResetButton(rows.Layout(*this, LayoutSideButtons(m), width), width);
}

void CMakeoverAdjustPanel_Eyebrow::LoadValues()
{
    if (created && UpdateFaceType())
        return;
    rows.Load(live.values, Side());
}

bool CMakeoverAdjustPanel_Eyebrow::ResetValues()
{
    life_lock held(live.lock);
    if (rows.AtDefaults(live.values))
        return false;
    rows.ResetToDefaults(live.values);
    SetChangeCode(kMakeoverResetEyebrow);
    return true;
}
