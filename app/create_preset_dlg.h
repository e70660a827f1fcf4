// The dialog that asks which groups of values a new or updated adjustment preset carries:
// five check boxes (skin details, skin colour and face contour on the left; facial features
// and reshape on the right) with OK and Cancel. The caller sets `mask` (0x37 at first) and
// `updateMode` (the update title), runs it, and on IDOK reads the ticked groups from `mask`;
// a bit without a box (0x08) is dropped then.
#pragma once

#include <array>
#include <cstdint>

#include "uiframework/base_dialog.h"

struct CREATE_PRESET_BOX {
    int id;
    const char* captionKey;
    std::uint32_t group;
};
// In the order the boxes are made: the left column's three, then the right column's two.
const std::array<CREATE_PRESET_BOX, 5>& CreatePresetBoxes();

// Where the controls go, in client coordinates, for the fitted widths of the boxes (in the
// order of CreatePresetBoxes).
struct CREATE_PRESET_LAYOUT {
    int clientWidth = 0;
    int clientHeight = 0;
    std::array<RECT, 5> boxes{};
    RECT ok{};
    RECT cancel{};
};
CREATE_PRESET_LAYOUT LayoutCreatePreset(const CVCTRL::UI_METRICS& metrics, const std::array<int, 5>& fittedWidths);

class CCreatePresetDlg : public CVCTRL::CBaseDialog {
public:
    explicit CCreatePresetDlg(platform::appkit::CWnd* parent = nullptr);
    ~CCreatePresetDlg() override;

    std::int32_t mask = 0x37;
    bool updateMode = false;

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const CVCTRL::UI_METRICS* metrics) override;

    std::array<CVCTRL::CButtonDef, 5> boxes;
    CVCTRL::CButtonDef okButton;
    CVCTRL::CButtonDef cancelButton;
};
