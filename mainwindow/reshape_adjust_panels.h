// The four slider panels of the reshape step: eye, nose, mouth and face. Each writes fields
// of the application's live reshape record with the reshape change code beside it. The eye
// panel has side buttons for a frontal face (both eyes, left, right) and writes the plain
// fields for a profile face; the face panel leaves the slim-face row out for a profile face.
// Both are rebuilt when the current face's type changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "mainwindow/field_slider_rows.h"
#include "uiframework/check_button.h"

using RESHAPE_ROW = FIELD_SLIDER_ROW<RESHAPE_VALUES>;

// Reshape change codes.
enum RESHAPE_CHANGE_CODE : std::int32_t {
    kReshapeEyeReset = 1,
    kReshapeEyeSize = 2,
    kReshapeEyeCorner = 3,
    kReshapeNoseReset = 4,
    kReshapeSlimNose = 5,
    kReshapeSlimTip = 6,
    kReshapeMouthReset = 7,
    kReshapeSmile = 8,
    kReshapeFaceReset = 9,
    kReshapeSlimFace = 10,
    kReshapeSlimJaw = 11,
};

// The rows of each panel, top to bottom.
std::span<const RESHAPE_ROW> ReshapeEyeRows();
std::span<const RESHAPE_ROW> ReshapeNoseRows();
std::span<const RESHAPE_ROW> ReshapeMouthRows();
std::span<const RESHAPE_ROW> ReshapeFaceRows();

// What the four panels share: the rows of the table, the reset of every field they write,
// and the column layout (side buttons, rows, split line, Reset). Base is CSliderSubPanel or
// CFaceTypeSliderSubPanel.
template <class Base, std::size_t RowCount>
class TReshapeTablePanel : public Base {
public:
    static constexpr bool kFaceType = std::is_base_of_v<CFaceTypeSliderSubPanel, Base>;

    TReshapeTablePanel(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode, std::span<const RESHAPE_ROW> rows,
                       std::int32_t resetCode, bool sideButtons);

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void LoadValues() override;
    void StoreValue(CVCTRL::CSlider* slider) override;
    bool ResetValues() override;

    // The row's controls, or null when the row was not made (profile face).
    SLIDER_ROW_CONTROLS* RowControls(std::size_t row);
    // The side the buttons select (both without buttons).
    FaceSide Side();
    // Whether the panel is built for a profile face.
    bool BuiltForProfile();

    ADJUST_PARAM_RESHAPE* live;
    std::span<const RESHAPE_ROW> rows;
    std::int32_t resetCode;
    bool sideButtons;
    std::array<SLIDER_ROW_CONTROLS, RowCount> controls;
    // Both, left, right (commands 1000 to 1002); made for a frontal face when the panel has
    // them. Drawn as segments: the chosen one filled, each padded so the words stay apart.
    std::array<CVCTRL::CTextRadioButton, 3> sides{{{true, true}, {true, true}, {true, true}}};
    CVCTRL::CSplitLine line;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Whether the rows and buttons for a profile face are to be made now.
    bool ProfileForNewWindow();
    bool HasSideButtons() { return sideButtons && !BuiltForProfile(); }
};

class CReshapeAdjustPanel_Eye : public TReshapeTablePanel<CFaceTypeSliderSubPanel, 2> {
public:
    CReshapeAdjustPanel_Eye(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode);
};

class CReshapeAdjustPanel_Nose : public TReshapeTablePanel<CSliderSubPanel, 2> {
public:
    CReshapeAdjustPanel_Nose(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode);
};

class CReshapeAdjustPanel_Mouth : public TReshapeTablePanel<CSliderSubPanel, 1> {
public:
    CReshapeAdjustPanel_Mouth(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode);
};

class CReshapeAdjustPanel_Face : public TReshapeTablePanel<CFaceTypeSliderSubPanel, 2> {
public:
    CReshapeAdjustPanel_Face(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode);
};
