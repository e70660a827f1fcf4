// The panel of the red-eye tool on the make-over page: one slider for how strongly red eyes
// are darkened (written into the live make-over record with its change code at every move),
// an Apply button that only closes the panel, since every change is stored as it is made,
// and Reset.
#pragma once

#include <cstdint>
#include <span>

#include "mainwindow/field_slider_rows.h"

using MAKEOVER_ROW = FIELD_SLIDER_ROW<MAKEOVER_VALUES>;

// The red-eye panel's change codes in the make-over change code.
enum REDEYE_CHANGE_CODE : std::int32_t {
    kRedeyeDarken = 1,
    kRedeyeReset = 2,
};

// The panel's one row.
std::span<const MAKEOVER_ROW> RedeyeRows();

class CMVRedeyePanel : public CSliderSubPanel {
public:
    // live: the application's live make-over record; changeCode: the code kept beside it.
    CMVRedeyePanel(ADJUST_PARAM_MAKEOVER* live, std::int32_t* changeCode);

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void LoadValues() override;
    void StoreValue(CVCTRL::CSlider* slider) override;
    bool ResetValues() override;

    ADJUST_PARAM_MAKEOVER* live;
    SLIDER_ROW_CONTROLS darken;
    CVCTRL::CSplitLine line;
};
