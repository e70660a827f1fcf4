#include "batch/resize_dlg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "batch/save_options_model.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/system_metrics.h"
#include "uiframework/http_helpers.h"
#include "uiframework/message_box.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

using platform::appkit::CWnd;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kTab = kChild | WS_TABSTOP;

void Place(CWnd& control, int x, int y, int w, int h)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Show(CWnd& control, bool show) { platform::ShowWindow(control.m_hWnd, show ? SW_SHOW : SW_HIDE); }
bool Visible(const CWnd& control) { return platform::IsWindowVisible(control.m_hWnd); }
bool Checked(const CButtonDef& box) { return box.GetCheck() == BST_CHECKED; }

void RangeOf(ResizeField field, int unit, double& low, double& high, int& decimals)
{
    if (field == ResizeField::MegaPixels) {
        low = 0.1, high = 100.0, decimals = 1;
    } else if (field == ResizeField::Resolution) {
        low = 1.0, high = 10000.0, decimals = 0;
    } else {
        GetResizeValueRange(unit, low, high);
        decimals = unit == RESIZE_OPTIONS::Pixels ? 0 : (unit == RESIZE_OPTIONS::Percent ? 1 : 3);
    }
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string NormalizeResizeText(const std::string& text, ResizeField field, int unit)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const std::string trimmed = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    // Read leniently: the number the text starts with, 0 when it starts with none.
    const double value = std::fabs(std::strtod(trimmed.c_str(), nullptr));
    if (!(value != 0.0) || !std::isfinite(value))
        return {};
    double low = 0, high = 0;
    int decimals = 0;
    RangeOf(field, unit, low, high, decimals);
    std::string out;
    return FormatNumber(out, std::clamp(value, low, high), decimals);
}

std::string ResizeValueText(double value, ResizeField field, int unit)
{
    if (!(value > 0.0))
        return {};
    double low = 0, high = 0;
    int decimals = 0;
    RangeOf(field, unit, low, high, decimals);
    std::string out;
    return FormatNumber(out, value, decimals);
}

CResizeDlg::CResizeDlg(const RESIZE_OPTIONS& options, CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), options(options)
{
}

CResizeDlg::~CResizeDlg()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CResizeDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, DialogText("IDS_BATCHDLG_RESIZE_OPTIONS"));
    const RECT r{0, 0, 10, 10};
    fitLabel.Create(DialogText("IDS_BATCHDLG_RESIZE_TO_FIT"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    modeList.Create(kTab | CBS_DROPDOWNLIST, r, this, kModeId);
    const char* labelKeys[5] = {"IDS_WIDTH_SHORT", "IDS_HEIGHT_SHORT", "IDS_BATCHDLG_LONG_EDGE",
                                "IDS_BATCHDLG_SHORT_EDGE", "IDS_BATCHDLG_MEGA_PIXELS"};
    for (std::size_t i = 0; i < valueEdits.size(); ++i) {
        valueLabels[i].Create(DialogText(labelKeys[i]), kChild | (i == 1 ? SS_CENTER : SS_LEFT) | SS_CENTERIMAGE, r,
                              this);
        valueEdits[i].Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kWidthId + int(i));
        valueEdits[i].LimitText(7);
    }
    unitList.Create(kTab | CBS_DROPDOWNLIST, r, this, kUnitId);
    setResolution.Create(DialogText("IDS_SAVEOPTIONSDLG_RESOLUTION"), kTab | BS_AUTOCHECKBOX, r, this, kSetResolutionId);
    resolutionEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kResolutionId);
    resolutionEdit.digitsOnly = true;
    resolutionEdit.LimitText(5);
    resolutionUnitList.Create(kTab | CBS_DROPDOWNLIST, r, this, kResolutionUnitId);
    keepAspect.Create(DialogText("IDS_SAVEOPTIONSDLG_KEEP_ASPECT_RATIO"), kTab | BS_AUTOCHECKBOX, r, this,
                      kKeepAspectId);
    dontEnlarge.Create(DialogText("IDS_BATCHDLG_DONT_ENLARGE"), kTab | BS_AUTOCHECKBOX, r, this, kDontEnlargeId);
    okButton.Create(DialogText("IDS_OK"), kTab | BS_DEFPUSHBUTTON, r, this, IDOK);
    cancelButton.Create(DialogText("IDS_CANCEL"), kTab | BS_PUSHBUTTON, r, this, IDCANCEL);
    SendMessage(DM_SETDEFID, IDOK);

    modeList.AddString(FillText("%s & %s", {DialogText("IDS_WIDTH"), DialogText("IDS_HEIGHT")}));
    modeList.AddString(DialogText("IDS_BATCHDLG_LONG_EDGE"));
    modeList.AddString(DialogText("IDS_BATCHDLG_SHORT_EDGE"));
    modeList.AddString(DialogText("IDS_BATCHDLG_MEGA_PIXELS"));
    for (const char* key : {"IDS_UNIT_PIXELS", "IDS_UNIT_INCH", "IDS_UNIT_CM_SHORT"})
        unitList.AddString(DialogText(key));
    unitList.AddString("%");
    resolutionUnitList.AddString(FillText("%s / %s", {DialogText("IDS_UNIT_PIXELS"), DialogText("IDS_UNIT_INCH")}));
    resolutionUnitList.AddString(FillText("%s / %s", {DialogText("IDS_UNIT_PIXELS"), DialogText("IDS_UNIT_CM")}));
    ApplyUIFont(this);
    for (CComboBoxDef* list : {&modeList, &unitList, &resolutionUnitList})
        FitComboDropWidth(list);

    const int mode = std::clamp(options.mode, 0, 3);
    modeList.SetCurSel(mode);
    unitList.SetCurSel(std::clamp(options.unit, 0, 3));
    setResolution.SetCheck(options.setResolution ? BST_CHECKED : BST_UNCHECKED);
    platform::EnableWindow(resolutionEdit.m_hWnd, options.setResolution);
    platform::EnableWindow(resolutionUnitList.m_hWnd, options.setResolution);
    resolutionUnitList.SetCurSel(options.resolutionUnit == 8 ? 0 : 1);
    const int unit = unitList.GetCurSel();
    switch (mode) {
    case RESIZE_OPTIONS::WidthHeight:
        valueEdits[0].SetWindowText(ResizeValueText(options.value1, ResizeField::Value, unit));
        valueEdits[1].SetWindowText(ResizeValueText(options.value2, ResizeField::Value, unit));
        break;
    case RESIZE_OPTIONS::LongEdge:
    case RESIZE_OPTIONS::ShortEdge:
        valueEdits[std::size_t(mode + 1)].SetWindowText(ResizeValueText(options.value1, ResizeField::Value, unit));
        break;
    default: valueEdits[4].SetWindowText(ResizeValueText(options.value1, ResizeField::MegaPixels, unit)); break;
    }
    resolutionEdit.SetWindowText(ResizeValueText(options.resolution, ResizeField::Resolution, 0));
    keepAspect.SetCheck(options.keepAspect ? BST_CHECKED : BST_UNCHECKED);
    dontEnlarge.SetCheck(options.dontEnlarge ? BST_CHECKED : BST_UNCHECKED);
    ShowModeRows(mode);
    RelayoutNow();
    CenterWindow();
    return 0; // the focus is the mode's first edit
}

void CResizeDlg::ShowModeRows(int mode)
{
    for (std::size_t i = 0; i < valueEdits.size(); ++i) {
        Show(valueLabels[i], false);
        Show(valueEdits[i], false);
    }
    Show(unitList, false);
    platform::EnableWindow(keepAspect.m_hWnd, true);
    std::vector<std::size_t> shown;
    switch (mode) {
    case RESIZE_OPTIONS::WidthHeight:
        shown = {0, 1};
        platform::EnableWindow(keepAspect.m_hWnd, false);
        break;
    case RESIZE_OPTIONS::LongEdge: shown = {2}; break;
    case RESIZE_OPTIONS::ShortEdge: shown = {3}; break;
    default:
        shown = {4};
        platform::EnableWindow(keepAspect.m_hWnd, false);
        break;
    }
    for (std::size_t i : shown) {
        Show(valueLabels[i], true);
        Show(valueEdits[i], true);
    }
    Show(unitList, mode != RESIZE_OPTIONS::MegaPixels);
    RelayoutNow(); // the unit list moves behind the last visible edit
    platform::SetFocus(valueEdits[shown.front()].m_hWnd);
    UpdateDontEnlarge();
}

void CResizeDlg::UpdateDontEnlarge()
{
    const bool percent = unitList.GetCurSel() == RESIZE_OPTIONS::Percent && modeList.GetCurSel() != RESIZE_OPTIONS::MegaPixels;
    platform::EnableWindow(dontEnlarge.m_hWnd, !percent);
}

void CResizeDlg::Normalize(int id)
{
    CDialogEdit& edit = id == kResolutionId ? resolutionEdit : valueEdits[std::size_t(id - kWidthId)];
    const ResizeField field = id == kResolutionId ? ResizeField::Resolution
                                                  : (id == kMegaPixelsId ? ResizeField::MegaPixels : ResizeField::Value);
    const std::string text = edit.GetWindowText();
    const std::string normal = NormalizeResizeText(text, field, unitList.GetCurSel());
    if (normal != text)
        edit.SetWindowText(normal);
}

void CResizeDlg::NormalizeAll()
{
    for (int id = kWidthId; id <= kResolutionId; ++id)
        Normalize(id);
}

void CResizeDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!cancelButton.m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int margin = m->dialogMargin, gap = m->gap, row = m->controlHeight, check = m->textHeight;
    const int checkPadding = platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1;
    int labelColumn = std::max(CalcTextWidth(&fitLabel, nullptr, nullptr, 0),
                               CalcTextWidth(&setResolution, nullptr, nullptr, checkPadding));
    for (std::size_t i : {0u, 2u, 3u})
        labelColumn = std::max(labelColumn, CalcTextWidth(&valueLabels[i], nullptr, nullptr, 0));
    const int editWidth = margin + CalcTextWidth(&valueEdits[0], "000.000", nullptr, 0);
    const int unitWidth = 2 * editWidth;
    const int x0 = margin + labelColumn + gap;
    const int width = x0 + 2 * editWidth + row + 3 * gap + unitWidth + margin;
    const int height = 2 * margin + 5 * row + 4 * gap + margin + row;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return;
    }
    const int right = width - margin;
    int y = margin;
    Place(fitLabel, margin, y, labelColumn, row);
    Place(modeList, x0, y, right - x0, row);
    y += row + gap;
    // The value row: the first label in the label column, the edits after it.
    int x = x0;
    for (std::size_t i = 0; i < valueEdits.size(); ++i) {
        if (!Visible(valueEdits[i]))
            continue;
        if (i == 1) {
            Place(valueLabels[1], x, y, row, row);
            x += row + gap;
        } else if (i != 4) {
            Place(valueLabels[i], margin, y, labelColumn, row);
        }
        Place(valueEdits[i], x, y, editWidth, row);
        x += editWidth + gap;
        if (i == 4)
            Place(valueLabels[4], x, y, right - x, row); // the megapixel label follows its edit
    }
    Place(unitList, x, y, right - x, row);
    y += row + gap;
    Place(setResolution, margin, y + (row - check) / 2, labelColumn, check);
    Place(resolutionEdit, x0, y, editWidth, row);
    Place(resolutionUnitList, x0 + editWidth + gap, y, right - (x0 + editWidth + gap), row);
    y += row + gap;
    Place(keepAspect, margin, y, right - margin, check);
    FitWndToText(&keepAspect, checkPadding, true);
    y += row + gap;
    Place(dontEnlarge, margin, y, right - margin, check);
    FitWndToText(&dontEnlarge, checkPadding, true);
    const int buttonWidth = m->wideButtonWidth, buttonTop = height - margin - row;
    Place(cancelButton, right - buttonWidth, buttonTop, buttonWidth, row);
    Place(okButton, right - 2 * buttonWidth - gap, buttonTop, buttonWidth, row);
}

void CResizeDlg::ShowPleaseInput(const std::string& text) { ShowMessageBox(text, MB_ICONINFORMATION, nullptr); }

void CResizeDlg::OnOK()
{
    platform::SetFocus(okButton.m_hWnd);
    NormalizeAll();
    const int mode = modeList.GetCurSel();
    const auto empty = [](const CDialogEdit& edit) { return edit.GetWindowText().empty(); };
    CDialogEdit* missing = nullptr;
    std::string field;
    const std::vector<std::size_t> needed = mode == RESIZE_OPTIONS::WidthHeight ? std::vector<std::size_t>{0, 1}
                                            : mode == RESIZE_OPTIONS::LongEdge  ? std::vector<std::size_t>{2}
                                            : mode == RESIZE_OPTIONS::ShortEdge ? std::vector<std::size_t>{3}
                                                                                : std::vector<std::size_t>{4};
    for (std::size_t i : needed)
        if (!missing && empty(valueEdits[i])) {
            missing = &valueEdits[i];
            field = DialogText("IDS_SIZE");
        }
    // The resolution is checked last and names the field when both are missing.
    if (Checked(setResolution) && empty(resolutionEdit)) {
        missing = &resolutionEdit;
        field = DialogText("IDS_SAVEOPTIONSDLG_RESOLUTION");
    }
    if (missing) {
        ShowPleaseInput(FillText(DialogText("IDS_MSG_PLEASE_INPUT"), {Lower(field)}));
        platform::SetFocus(missing->m_hWnd);
        return;
    }
    options.value1 = options.value2 = 0.0;
    options.mode = mode;
    options.unit = unitList.GetCurSel();
    options.resolutionUnit = resolutionUnitList.GetCurSel() == 1 ? 4 : 8;
    const auto number = [](const CDialogEdit& edit) { return std::strtod(edit.GetWindowText().c_str(), nullptr); };
    options.value1 = number(valueEdits[needed.front()]);
    if (mode == RESIZE_OPTIONS::WidthHeight)
        options.value2 = number(valueEdits[1]);
    options.setResolution = Checked(setResolution);
    if (options.setResolution)
        options.resolution = number(resolutionEdit);
    options.keepAspect = Checked(keepAspect);
    options.dontEnlarge = Checked(dontEnlarge);
    EndDialog(IDOK);
}

LRESULT CResizeDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kWidthId && id <= kResolutionId && code == EN_KILLFOCUS) {
            Normalize(id);
            return 0;
        }
        if (id == kModeId && code == CBN_SELCHANGE) {
            ShowModeRows(modeList.GetCurSel());
            NormalizeAll();
            return 0;
        }
        if (id == kUnitId && code == CBN_SELCHANGE) {
            options.unit = unitList.GetCurSel();
            NormalizeAll();
            UpdateDontEnlarge();
            return 0;
        }
        if (id == kSetResolutionId && code == BN_CLICKED) {
            platform::EnableWindow(resolutionEdit.m_hWnd, Checked(setResolution));
            platform::EnableWindow(resolutionUnitList.m_hWnd, Checked(setResolution));
            return 0;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

bool RunResizeDialog(CWnd* parent, RESIZE_OPTIONS& options)
{
    CResizeDlg dialog(options, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    options = dialog.options;
    return true;
}

} // namespace CVCTRL
