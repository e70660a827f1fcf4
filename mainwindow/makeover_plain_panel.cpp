// The base of the make-over panels whose one table writes plain fields.
#include "mainwindow/makeover_panels.h"

CMakeoverPlainPanel::CMakeoverPlainPanel(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode,
                                         std::span<const MakeoverRow> table)
    : CSliderSubPanel(&record, &changeCode), live(record), rows(table)
{
}

bool CMakeoverPlainPanel::OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!CSliderSubPanel::OnInitWindow(metrics, scheme) || !rows.Create(m_hWnd))
        return false;
    LoadValues();
    return true;
}

void CMakeoverPlainPanel::OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics)
{
    CSliderSubPanel::OnLayout(width, height, metrics);
    LayoutResetButton(rows.Layout(*this, metrics->margin, width), width);
}

void CMakeoverPlainPanel::LoadValues() { rows.Load(live.values, MakeoverSide::Plain); }

void CMakeoverPlainPanel::StoreValue(CVCTRL::CSlider* slider)
{
    rows.Store(slider, live.values, MakeoverSide::Plain, changeCode);
}
