#include "app/create_preset_dlg.h"

#include <algorithm>

#include "app/adjust_param.h"
#include "foundation/dictionary.h"
#include "platform/window/system_metrics.h"
#include "uiframework/text_fit.h"

namespace {

const char* Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

} // namespace

const std::array<CREATE_PRESET_BOX, 5>& CreatePresetBoxes()
{
    static const std::array<CREATE_PRESET_BOX, 5> boxes = {{
        {1000, "IDS_MAKEOVERADJUSTPANEL_SKIN_DETAILS_TITLE", ADJUST_GROUP_SKIN_DETAILS},
        {1001, "IDS_MAKEOVERADJUSTPANEL_SKIN_COLOR_TITLE", ADJUST_GROUP_SKIN_COLOR},
        {1002, "IDS_MAKEOVERADJUSTPANEL_FACE_CONTOUR_TITLE", ADJUST_GROUP_FACE_CONTOUR},
        {1003, "IDS_FACIAL_FEATURES", ADJUST_GROUP_FACIAL_FEATURES},
        {1004, "IDS_STEP_RESHAPE", ADJUST_GROUP_RESHAPE},
    }};
    return boxes;
}

CREATE_PRESET_LAYOUT LayoutCreatePreset(const CVCTRL::UI_METRICS& m, const std::array<int, 5>& fitted)
{
    const int margin = m.dialogMargin, gap = m.smallGap, button = m.wideButtonWidth;
    const int control = m.controlHeight, text = m.textHeight;
    const int left = std::max({button, fitted[0], fitted[1], fitted[2]});
    const int right = std::max({button, fitted[3], fitted[4]});
    CREATE_PRESET_LAYOUT layout;
    layout.clientWidth = 2 * margin + left + right + control;
    layout.clientHeight = control + 3 * text + 3 * margin + 2 * gap;
    const auto rowTop = [&](int row) { return margin + row * (text + gap); };
    for (int i = 0; i < 3; ++i)
        layout.boxes[static_cast<std::size_t>(i)] = {margin, rowTop(i), margin + left, rowTop(i) + text};
    const int rightX = margin + left + control;
    for (int i = 0; i < 2; ++i)
        layout.boxes[static_cast<std::size_t>(3 + i)] = {rightX, rowTop(i), rightX + right, rowTop(i) + text};
    const int buttonTop = 2 * margin + 2 * (text + gap) + text;
    const int cancelRight = layout.clientWidth - margin;
    layout.cancel = {cancelRight - button, buttonTop, cancelRight, buttonTop + control};
    const int okRight = layout.cancel.left - gap;
    layout.ok = {okRight - button, buttonTop, okRight, buttonTop + control};
    return layout;
}

CCreatePresetDlg::CCreatePresetDlg(platform::appkit::CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent)
{
}

CCreatePresetDlg::~CCreatePresetDlg()
{
    // The window goes while this object can still answer its last messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CCreatePresetDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, Text(updateMode ? "IDS_UPDATE_PRESET" : "IDS_CREATE_PRESET"));
    const RECT start{0, 0, 1, 1};
    constexpr UINT kShared = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const CREATE_PRESET_BOX& box = CreatePresetBoxes()[i];
        boxes[i].Create(Text(box.captionKey), kShared | BS_AUTOCHECKBOX, start, this, box.id);
        boxes[i].SetCheck((static_cast<std::uint32_t>(mask) & box.group) ? BST_CHECKED : BST_UNCHECKED);
    }
    okButton.Create(Text("IDS_OK"), kShared | BS_DEFPUSHBUTTON, start, this, IDOK);
    cancelButton.Create(Text("IDS_CANCEL"), kShared | BS_PUSHBUTTON, start, this, IDCANCEL);
    SendMessage(DM_SETDEFID, IDOK);
    CVCTRL::ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    return 1;
}

void CCreatePresetDlg::OnLayout(int cx, int cy, const CVCTRL::UI_METRICS* metrics)
{
    if (!cancelButton.m_hWnd || !metrics)
        return;
    if (dpiChanging)
        CVCTRL::ApplyUIFont(this);
    // A box's text starts after its check mark.
    const int padding = platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1;
    std::array<int, 5> fitted{};
    for (std::size_t i = 0; i < boxes.size(); ++i)
        fitted[i] = CVCTRL::CalcTextWidth(&boxes[i], nullptr, nullptr, padding);
    const CREATE_PRESET_LAYOUT layout = LayoutCreatePreset(*metrics, fitted);
    if (cx != layout.clientWidth || cy != layout.clientHeight) {
        CVCTRL::SetDialogClientSize(this, layout.clientWidth, layout.clientHeight);
        return; // the resize brings the layout back here
    }
    const auto place = [](HWND window, const RECT& r) {
        platform::SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (std::size_t i = 0; i < boxes.size(); ++i)
        place(boxes[i].m_hWnd, layout.boxes[i]);
    place(okButton.m_hWnd, layout.ok);
    place(cancelButton.m_hWnd, layout.cancel);
}

void CCreatePresetDlg::OnOK()
{
    std::uint32_t ticked = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].GetCheck() == BST_CHECKED)
            ticked |= CreatePresetBoxes()[i].group;
    mask = static_cast<std::int32_t>(ticked);
    EndDialog(IDOK);
}
