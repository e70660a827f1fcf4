#include "mainwindow/redeye_panel.h"

namespace {

constexpr MAKEOVER_ROW MakeDarkenRow()
{
    MAKEOVER_ROW row;
    row.control = 1000;
    row.textKey = "IDS_DARKEN";
    row.minimum = 0;
    row.maximum = 100;
    row.page = 5;
    row.hasTrack = true;
    row.track = SliderTrack::LightToDark;
    row.field = &MAKEOVER_VALUES::redeye_darken;
    row.changeCode = kRedeyeDarken;
    return row;
}

constexpr MAKEOVER_ROW kRows[] = {MakeDarkenRow()};

} // namespace

std::span<const MAKEOVER_ROW> RedeyeRows() { return kRows; }

CMVRedeyePanel::CMVRedeyePanel(ADJUST_PARAM_MAKEOVER* live, std::int32_t* changeCode)
    : CSliderSubPanel(live, changeCode), live(live)
{
    // Reset rightmost, Apply left of it (the base already holds Reset).
    footerCommands = {CVCTRL::kCmdApply, CVCTRL::kCmdReset};
}

int CMVRedeyePanel::GetHeight(const CVCTRL::UI_METRICS* m)
{
    // The slider row and the footer row, margins above, around the split line and below.
    return 2 * m->rowHeight + 4 * m->margin + m->lineWidth;
}

bool CMVRedeyePanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CSliderSubPanel::OnInitWindow(metrics, scheme))
        return false;
    std::intptr_t nextId = kRows[0].control;
    if (!CreateTableRow(kRows[0], darken, m_hWnd, nextId) || !line.Create(0, m_hWnd))
        return false;
    LoadValues();
    return true;
}

void CMVRedeyePanel::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    CSliderSubPanel::OnLayout(width, height, m);
    const int top = CVCTRL::LayoutSliderRow(&darken.label, &darken.slider, &darken.edit, m->margin, width);
    CVCTRL::LayoutRightAlignedRow(&applyButton, &resetButton, &separators[0], LayoutSplit(line, top),
                                  width - m->margin);
}

void CMVRedeyePanel::LoadValues()
{
    if (live && darken.slider.m_hWnd)
        darken.slider.SetValue(kRows[0].Load(live->values, false, FaceSide::Both));
}

void CMVRedeyePanel::StoreValue(CVCTRL::CSlider* slider)
{
    if (!live || slider != &darken.slider)
        return;
    kRows[0].Store(live->values, slider->value, false, FaceSide::Both);
    SetChangeCode(kRows[0].changeCode);
}

bool CMVRedeyePanel::ResetValues()
{
    if (!live || kRows[0].IsZero(live->values))
        return false;
    life_lock held(live->lock);
    kRows[0].Zero(live->values);
    SetChangeCode(kRedeyeReset);
    return true;
}
