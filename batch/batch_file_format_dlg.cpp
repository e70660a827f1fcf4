#include "batch/batch_file_format_dlg.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/dictionary.h"
#include "imageprocess/color_profile.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

namespace {

namespace cp = ImageProcess::ColorProfile;
using platform::appkit::CWnd;

constexpr UINT kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

void Place(CWnd& control, int x, int y, int w, int h)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, x, y, std::max(w, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Enable(CWnd& control, bool on)
{
    if (control.m_hWnd)
        platform::EnableWindow(control.m_hWnd, on);
}

void Show(CWnd& control, bool on)
{
    if (control.m_hWnd)
        platform::ShowWindow(control.m_hWnd, on ? SW_SHOW : SW_HIDE);
}

const cp::Profile* FindProfile(const std::string& name)
{
    if (name.empty())
        return nullptr;
    for (cp::ProfileList* list : {&cp::StandardProfiles, &cp::SystemProfiles})
        for (cp::Profile& profile : *list)
            if (name == profile.GetDescription())
                return &profile;
    return nullptr;
}

} // namespace

CBatchFileFormatDlg::CBatchFileFormatDlg(const BATCH_FILE_FORMAT& record, bool hide, CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), format(record), hideColors(hide)
{
}

int CBatchFileFormatDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, Text("IDS_BATCHDLG_OUTPUT_FORMATG"));
    const RECT r{0, 0, 10, 10};
    const UINT list = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    qualityLabel.Create(Text("IDS_QUALITY"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    qualitySlider.Create(0, 0, 10, m_hWnd, kQualitySlider);
    qualitySlider.SetRange(1, 100, 1);
    qualityEdit.Create(kChild | WS_TABSTOP | WS_BORDER, r, this, kQualityEdit);
    qualityEdit.digitsOnly = true;
    qualityEdit.LimitText(3);
    compressionLabel.Create(Text("IDS_COMPRESSION"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    compressionList.Create(list, r, this, kCompression);
    compressionList.AddString(Text("IDS_NONE"));
    compressionList.AddString("LZW");
    compressionList.AddString("ZIP");
    Enable(qualitySlider, false);
    Enable(qualityEdit, false);
    Enable(compressionList, false);
    if (!hideColors) {
        colorSpaceLabel.Create(Text("IDS_COLORSPACE"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
        colorSpaceList.Create(list, r, this, kColorSpace);
        bitDepthLabel.Create(Text("IDS_BITDEPTH"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
        bitDepthList.Create(list, r, this, kBitDepth);
    }
    const char* infos[3] = {"IDS_SAVEOPTIONSDLG_INFO_CAMERA", "IDS_SAVEOPTIONSDLG_INFO_COPYRIGHT",
                            "IDS_SAVEOPTIONSDLG_INFO_LOCATION"};
    for (int i = 0; i < 3; ++i)
        removeChecks[i].Create(
            localization::FormatText(Text("IDS_SAVEOPTIONSDLG_REMOVE_INFORMATION").c_str(), {Text(infos[i])}),
            kChild | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, kRemoveCamera + i);
    removeChecks[3].Create(Text("IDS_SAVEOPTIONSDLG_REMOVE_ALL"), kChild | WS_TABSTOP | BS_AUTOCHECKBOX, r, this,
                           kRemoveAll);
    // The frames after their controls, so that they lie beneath them.
    formatGroup.Create(Text("IDS_BATCHDLG_OUTPUT_FORMATG"), r, this, 0xFFFF);
    metadataGroup.Create(Text("IDS_SAVEOPTIONSDLG_GROUP_METADATA"), r, this, 0xFFFF);
    okButton.Create(Text("IDS_OK"), kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    cancelButton.Create(Text("IDS_CANCEL"), kChild | WS_TABSTOP | BS_PUSHBUTTON, r, this, IDCANCEL);
    SendMessage(DM_SETDEFID, IDOK, 0);
    ApplyUIFont(this);

    const int type = format.file_type;
    if (type == BATCH_FILE_JPEG) {
        Enable(qualitySlider, true);
        Enable(qualityEdit, true);
        Enable(bitDepthList, false);
    } else if (type == BATCH_FILE_TIFF) {
        Show(qualityLabel, false);
        Show(qualitySlider, false);
        Show(qualityEdit, false);
        Enable(compressionList, true);
    } else if (type == BATCH_FILE_BMP && !hideColors) {
        Enable(colorSpaceList, false);
        Enable(bitDepthList, false);
    }
    if (type != BATCH_FILE_TIFF) {
        Show(compressionLabel, false);
        Show(compressionList, false);
    }
    const bool noMetadata = type == BATCH_FILE_PNG || type == BATCH_FILE_BMP;
    if (noMetadata)
        for (auto& check : removeChecks)
            Enable(check, false);
    qualitySlider.SetValue(format.quality);
    qualityEdit.SetWindowText(std::to_string(static_cast<std::uint32_t>(qualitySlider.value)));
    compressionList.SetCurSel(std::clamp(format.compression, 0, 2));

    if (cp::StandardProfiles.empty() || cp::SystemProfiles.empty()) {
        if (cp::StandardProfiles.empty())
            cp::LoadStandardProfiles();
        if (cp::SystemProfiles.empty())
            cp::EnumSystemProfiles(nullptr);
    }
    if (!hideColors) {
        for (const cp::ProfileList* profiles : {&cp::StandardProfiles, &cp::SystemProfiles})
            for (const cp::Profile& profile : *profiles)
                colorSpaceList.AddString(profile.GetDescription());
        const cp::Profile* profile = format.profile ? format.profile : FindProfile(format.color_space);
        if (!profile)
            profile = &cp::GetStandardProfile(format.sixteenBit ? 3 : 0);
        format.color_space = profile->GetDescription();
        for (int i = 0; i < colorSpaceList.GetCount(); ++i) {
            std::string item;
            if (colorSpaceList.GetLBText(i, item) && item.rfind(format.color_space, 0) == 0) {
                colorSpaceList.SetCurSel(i);
                break;
            }
        }
        FitComboDropWidth(&colorSpaceList);
        const std::string channel = Text("IDS_BIT_CHANNEL");
        bitDepthList.AddString("8 " + channel);
        bitDepthList.AddString("16 " + channel);
        bitDepthList.SetCurSel(format.sixteenBit ? 1 : 0);
    }
    const int bits[3] = {2, 4, 8};
    for (int i = 0; i < 3; ++i)
        removeChecks[i].SetCheck((format.remove_metadata & bits[i]) ? BST_CHECKED : BST_UNCHECKED);
    removeChecks[3].SetCheck(format.remove_all_metadata ? BST_CHECKED : BST_UNCHECKED);
    OnRemoveAllClicked();
    RelayoutNow();
    CenterWindow();
    return 1;
}

void CBatchFileFormatDlg::OnRemoveAllClicked()
{
    if (format.file_type == BATCH_FILE_PNG || format.file_type == BATCH_FILE_BMP)
        return;
    const bool all = removeChecks[3].GetCheck() == BST_CHECKED;
    for (int i = 0; i < 3; ++i)
        Enable(removeChecks[i], !all);
}

void CBatchFileFormatDlg::OnQualityTyped()
{
    const std::string text = qualityEdit.GetWindowText();
    const int typed = std::atoi(text.c_str());
    qualitySlider.SetValue(std::clamp(typed, 1, 100));
}

void CBatchFileFormatDlg::OnOK()
{
    format.quality = qualitySlider.value;
    format.compression = std::max(0, compressionList.GetCurSel());
    if (hideColors) {
        format.sixteenBit = false;
        format.profile = &cp::GetStandardProfile(0);
        format.color_space = format.profile->GetDescription();
    } else {
        std::string name;
        if (colorSpaceList.GetCurSel() >= 0)
            colorSpaceList.GetLBText(colorSpaceList.GetCurSel(), name);
        if (const cp::Profile* profile = FindProfile(name)) {
            format.profile = profile;
            format.color_space = profile->GetDescription();
        }
        format.sixteenBit = bitDepthList.GetCurSel() == 1;
    }
    if (!bitDepthList.m_hWnd || !platform::IsWindowEnabled(bitDepthList.m_hWnd))
        format.sixteenBit = false;
    const int bits[3] = {2, 4, 8};
    format.remove_metadata = 0;
    for (int i = 0; i < 3; ++i)
        if (removeChecks[i].GetCheck() == BST_CHECKED)
            format.remove_metadata |= bits[i];
    format.remove_all_metadata = removeChecks[3].GetCheck() == BST_CHECKED;
    EndDialog(IDOK);
}

void CBatchFileFormatDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!m || !cancelButton.m_hWnd)
        return;
    const int margin = m->dialogMargin, gap = m->gap, h = m->controlHeight, t = m->textHeight;
    const int button = m->wideButtonWidth;
    const int check = platform::GetSystemMetrics(SM_CXMENUCHECK) + gap;
    int labels = 0;
    for (CWnd* label : std::initializer_list<CWnd*>{&qualityLabel, &compressionLabel, &colorSpaceLabel, &bitDepthLabel})
        if (label->m_hWnd)
            labels = std::max(labels, CalcTextWidth(label, nullptr, nullptr, 0));
    int checks = 3 * button + 2 * gap;
    for (auto& c : removeChecks)
        checks = std::max(checks, CalcTextWidth(&c, nullptr, nullptr, 0) + check);
    const int content = checks + 2 * margin;
    const int rows = hideColors ? 1 : 3;
    const int formatHeight = t + gap + rows * (h + gap) + margin;
    const int metadataHeight = t + gap + 4 * t + margin;
    const int width = content + 2 * margin;
    const int height = margin + formatHeight + gap + metadataHeight + margin + h + margin;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return;
    }
    const int inner = 2 * margin, innerRight = width - 2 * margin;
    int y = margin;
    Place(formatGroup, margin, y, content, formatHeight);
    int row = y + t + gap;
    const int fieldLeft = inner + labels + gap;
    Place(qualityLabel, inner, row, labels, h);
    Place(qualityEdit, innerRight - 2 * h, row, 2 * h, h);
    Place(qualitySlider, fieldLeft, row, innerRight - 2 * h - gap - fieldLeft, h);
    Place(compressionLabel, inner, row, labels, h);
    Place(compressionList, fieldLeft, row, button, h);
    if (!hideColors) {
        row += h + gap;
        Place(colorSpaceLabel, inner, row, labels, h);
        Place(colorSpaceList, fieldLeft, row, innerRight - fieldLeft, h);
        row += h + gap;
        Place(bitDepthLabel, inner, row, labels, h);
        Place(bitDepthList, fieldLeft, row, innerRight - fieldLeft, h);
    }
    y += formatHeight + gap;
    Place(metadataGroup, margin, y, content, metadataHeight);
    for (int i = 0; i < 4; ++i)
        Place(removeChecks[i], inner, y + t + gap + i * t, innerRight - inner, t);
    y += metadataHeight + margin;
    Place(cancelButton, width - margin - button, y, button, h);
    Place(okButton, width - margin - 2 * button - gap, y, button, h);
}

LRESULT CBatchFileFormatDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL:
        if (static_cast<HWND>(lParam) == qualitySlider.m_hWnd) {
            qualityEdit.SetWindowText(std::to_string(qualitySlider.value));
            return 0;
        }
        break;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kQualityEdit && code == EN_CHANGE) {
            OnQualityTyped();
            return 0;
        }
        if (id == kQualityEdit && code == EN_KILLFOCUS) {
            qualityEdit.SetWindowText(std::to_string(qualitySlider.value));
            return 0;
        }
        if (id == kRemoveAll && code == BN_CLICKED) {
            OnRemoveAllClicked();
            return 0;
        }
        break;
    }
    default: break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
