#include "mainwindow/reshape_adjust_panels.h"

#include "platform/window/window.h"

namespace {

using V = RESHAPE_VALUES;

// Every reshape slider: -100 to 100, page 5, no track, double-click default 0.
constexpr RESHAPE_ROW Row(std::intptr_t control, const char* key, RESHAPE_ROW::Field field, std::int32_t code,
                          RESHAPE_ROW::Field left = nullptr, RESHAPE_ROW::Field right = nullptr,
                          bool frontalOnly = false)
{
    RESHAPE_ROW row;
    row.control = control;
    row.textKey = key;
    row.minimum = -100;
    row.maximum = 100;
    row.page = 5;
    row.field = field;
    row.left = left;
    row.right = right;
    row.changeCode = code;
    row.frontalOnly = frontalOnly;
    return row;
}

constexpr RESHAPE_ROW kEyeRows[] = {
    Row(1003, "IDS_EYE", &V::enlarge, kReshapeEyeSize, &V::enlarge_l, &V::enlarge_r),
    Row(1005, "IDS_EYE_CORNER", &V::corner_lift, kReshapeEyeCorner, &V::corner_lift_l, &V::corner_lift_r),
};
constexpr RESHAPE_ROW kNoseRows[] = {
    Row(1000, "IDS_RESHAPEADJUSTPANEL_TEXT_SLIMNOSE", &V::slim_nose, kReshapeSlimNose),
    Row(1002, "IDS_RESHAPEADJUSTPANEL_TEXT_SLIMTIP", &V::slim_tip, kReshapeSlimTip),
};
constexpr RESHAPE_ROW kMouthRows[] = {
    Row(1000, "IDS_RESHAPEADJUSTPANEL_TEXT_SMILE", &V::smile, kReshapeSmile),
};
constexpr RESHAPE_ROW kFaceRows[] = {
    Row(1000, "IDS_RESHAPEADJUSTPANEL_TEXT_SLIMFACE", &V::slim_face, kReshapeSlimFace, nullptr, nullptr, true),
    Row(1002, "IDS_RESHAPEADJUSTPANEL_TEXT_SLIMCHIN", &V::slim_jaw, kReshapeSlimJaw),
};

constexpr std::intptr_t kFirstSideCommand = 1000;
constexpr const char* kSideKeys[] = {"IDS_BOTH", "IDS_LEFT", "IDS_RIGHT"};

} // namespace

std::span<const RESHAPE_ROW> ReshapeEyeRows() { return kEyeRows; }
std::span<const RESHAPE_ROW> ReshapeNoseRows() { return kNoseRows; }
std::span<const RESHAPE_ROW> ReshapeMouthRows() { return kMouthRows; }
std::span<const RESHAPE_ROW> ReshapeFaceRows() { return kFaceRows; }

template <class Base, std::size_t RowCount>
TReshapeTablePanel<Base, RowCount>::TReshapeTablePanel(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode,
                                                       std::span<const RESHAPE_ROW> rows, std::int32_t resetCode,
                                                       bool sideButtons)
    : Base(live, changeCode), live(live), rows(rows), resetCode(resetCode), sideButtons(sideButtons)
{
}

template <class Base, std::size_t RowCount>
bool TReshapeTablePanel<Base, RowCount>::ProfileForNewWindow()
{
    if constexpr (kFaceType)
        return this->CurrentFaceIsProfile();
    return false;
}

template <class Base, std::size_t RowCount>
bool TReshapeTablePanel<Base, RowCount>::BuiltForProfile()
{
    if constexpr (kFaceType)
        return this->m_hWnd ? this->profile != 0 : ProfileForNewWindow();
    return false;
}

template <class Base, std::size_t RowCount>
SLIDER_ROW_CONTROLS* TReshapeTablePanel<Base, RowCount>::RowControls(std::size_t row)
{
    if (row >= rows.size() || row >= RowCount || !controls[row].slider.m_hWnd)
        return nullptr;
    return &controls[row];
}

template <class Base, std::size_t RowCount>
FaceSide TReshapeTablePanel<Base, RowCount>::Side()
{
    if (!sides[1].m_hWnd)
        return FaceSide::Both;
    if (sides[1].checked)
        return FaceSide::Left;
    if (sides[2].checked)
        return FaceSide::Right;
    return FaceSide::Both;
}

template <class Base, std::size_t RowCount>
int TReshapeTablePanel<Base, RowCount>::GetHeight(const CVCTRL::UI_METRICS* m)
{
    const bool profile = BuiltForProfile();
    int sliderRows = 0;
    for (const RESHAPE_ROW& row : rows)
        sliderRows += row.ShownFor(profile) ? 1 : 0;
    const int buttonRows = sideButtons && !profile ? 1 : 0;
    // Side buttons, slider rows and Reset; a gap under every row but the last slider row;
    // margins above, around the split line and below.
    const int rowCount = buttonRows + sliderRows + 1;
    const int gaps = buttonRows + (sliderRows > 0 ? sliderRows - 1 : 0);
    return rowCount * m->rowHeight + gaps * m->gap + 4 * m->margin + m->lineWidth;
}

template <class Base, std::size_t RowCount>
bool TReshapeTablePanel<Base, RowCount>::OnInitWindow(const CVCTRL::UI_METRICS* metrics,
                                                      const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!Base::OnInitWindow(metrics, scheme))
        return false;
    const bool profile = ProfileForNewWindow();
    if constexpr (kFaceType)
        this->profile = profile ? 1 : 0;
    localization::dictionary& texts = localization::GetDictionary();
    if (sideButtons && !profile) {
        for (std::size_t i = 0; i < sides.size(); ++i) {
            const char* text = texts.GetText(kSideKeys[i]);
            if (!sides[i].Create(text ? text : kSideKeys[i], RECT{0, 0, 1, metrics->rowHeight}, this->m_hWnd,
                                 kFirstSideCommand + std::intptr_t(i)))
                return false;
        }
        platform::SetWindowLongPtr(sides[0].m_hWnd, GWL_STYLE,
                                   platform::GetWindowLongPtr(sides[0].m_hWnd, GWL_STYLE) | WS_GROUP);
        sides[0].SetCheck(true);
    }
    std::intptr_t nextId = sideButtons ? kFirstSideCommand + 3 : kFirstSideCommand;
    for (std::size_t i = 0; i < rows.size() && i < RowCount; ++i)
        if (rows[i].ShownFor(profile) && !CreateTableRow(rows[i], controls[i], this->m_hWnd, nextId))
            return false;
    if (!line.Create(0, this->m_hWnd))
        return false;
    LoadValues();
    return true;
}

template <class Base, std::size_t RowCount>
void TReshapeTablePanel<Base, RowCount>::OnLayout(int width, int height, const CVCTRL::UI_METRICS* m)
{
    Base::OnLayout(width, height, m);
    int top = m->margin;
    if (sides[0].m_hWnd) {
        int left = m->margin + m->labelWidth + 2 * m->gap;
        for (CVCTRL::CTextRadioButton& side : sides)
            left = CVCTRL::LayoutTextAndCheck(&side, nullptr, top, left);
        top += m->rowHeight + m->gap;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (SLIDER_ROW_CONTROLS* row = RowControls(i))
            top = CVCTRL::LayoutSliderRow(&row->label, &row->slider, &row->edit, top, width);
    this->LayoutResetButton(this->LayoutSplit(line, top), width);
}

template <class Base, std::size_t RowCount>
void TReshapeTablePanel<Base, RowCount>::LoadValues()
{
    if constexpr (kFaceType) {
        // A rebuilt window loaded its rows while it was made.
        if (this->UpdateFaceType())
            return;
    }
    if (!live)
        return;
    const bool profile = BuiltForProfile();
    const FaceSide side = Side();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (SLIDER_ROW_CONTROLS* row = RowControls(i))
            row->slider.SetValue(rows[i].Load(live->values, profile, side));
}

template <class Base, std::size_t RowCount>
void TReshapeTablePanel<Base, RowCount>::StoreValue(CVCTRL::CSlider* slider)
{
    if (!live || !slider)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SLIDER_ROW_CONTROLS* row = RowControls(i);
        if (!row || &row->slider != slider)
            continue;
        rows[i].Store(live->values, slider->value, BuiltForProfile(), Side());
        this->SetChangeCode(rows[i].changeCode);
        return;
    }
}

template <class Base, std::size_t RowCount>
bool TReshapeTablePanel<Base, RowCount>::ResetValues()
{
    if (!live)
        return false;
    // Every field of the panel, the frontal-only ones too: a profile face's reset clears them.
    bool allZero = true;
    for (const RESHAPE_ROW& row : rows)
        allZero = allZero && row.IsZero(live->values);
    if (allZero)
        return false;
    // The preview thread copies the record under its lock.
    life_lock held(live->lock);
    for (const RESHAPE_ROW& row : rows)
        row.Zero(live->values);
    this->SetChangeCode(resetCode);
    return true;
}

template <class Base, std::size_t RowCount>
LRESULT TReshapeTablePanel<Base, RowCount>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && sides[0].m_hWnd) {
        const auto id = std::intptr_t(LOWORD(wParam));
        if (id >= kFirstSideCommand && id < kFirstSideCommand + 3 &&
            static_cast<HWND>(lParam) == sides[std::size_t(id - kFirstSideCommand)].m_hWnd) {
            // The sliders show the chosen side.
            this->Refresh(false);
            return 0;
        }
    }
    return Base::WindowProc(message, wParam, lParam);
}

template class TReshapeTablePanel<CFaceTypeSliderSubPanel, 2>;
template class TReshapeTablePanel<CSliderSubPanel, 2>;
template class TReshapeTablePanel<CSliderSubPanel, 1>;

CReshapeAdjustPanel_Eye::CReshapeAdjustPanel_Eye(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode)
    : TReshapeTablePanel(live, changeCode, kEyeRows, kReshapeEyeReset, true)
{
}

CReshapeAdjustPanel_Nose::CReshapeAdjustPanel_Nose(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode)
    : TReshapeTablePanel(live, changeCode, kNoseRows, kReshapeNoseReset, false)
{
}

CReshapeAdjustPanel_Mouth::CReshapeAdjustPanel_Mouth(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode)
    : TReshapeTablePanel(live, changeCode, kMouthRows, kReshapeMouthReset, false)
{
}

CReshapeAdjustPanel_Face::CReshapeAdjustPanel_Face(ADJUST_PARAM_RESHAPE* live, std::int32_t* changeCode)
    : TReshapeTablePanel(live, changeCode, kFaceRows, kReshapeFaceReset, false)
{
}
