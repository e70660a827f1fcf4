#include "batch/save_options_dlg.h"

#include <algorithm>
#include <initializer_list>

#include "imageprocess/color_profile.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/system_metrics.h"
#include "uiframework/message_box.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

namespace cp = ImageProcess::ColorProfile;
using platform::appkit::CWnd;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kTab = kChild | WS_TABSTOP;
constexpr int kRemoveBits[3] = {2, 4, 8};

void Place(CWnd& control, int x, int y, int w, int h)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, x, y, std::max(0, w), std::max(0, h), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Show(CWnd& control, bool show)
{
    if (control.m_hWnd)
        platform::ShowWindow(control.m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd& control, bool enable)
{
    if (control.m_hWnd)
        platform::EnableWindow(control.m_hWnd, enable);
}

// Writes the text unless the edit already holds that number.
void PutNumber(CDialogEdit& edit, const SaveOptionsModel& model, const std::string& value)
{
    if (!model.EditHolds(edit.GetWindowText(), value))
        edit.SetWindowText(value);
}

} // namespace

CSaveOptionsDlgEx::CSaveOptionsDlgEx(CWnd* parent) : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent)
{
    SetOptions(SAVE_OPTIONS{});
}

CSaveOptionsDlgEx::~CSaveOptionsDlgEx()
{
    // The window goes while this object can still answer its last messages.
    if (m_hWnd && platform::IsWindow(m_hWnd))
        platform::DestroyWindow(m_hWnd);
}

int CSaveOptionsDlgEx::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    formatGuard_ = sizeGuard_ = prefixGuard_ = suffixGuard_ = metadataGuard_ = true;
    platform::SetWindowText(m_hWnd, DialogText("IDS_SAVEOPTIONSDLG_TITLE"));
    const RECT r{0, 0, 10, 10};
    const bool colors = !model.hideColorSettings;

    formatLabel.Create(DialogText("IDS_FORMAT"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    formatList.Create(kTab | CBS_DROPDOWNLIST, r, this, kFormatId);
    qualityLabel.Create(DialogText("IDS_QUALITY"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    qualitySlider.Create(0, 0, 10, m_hWnd, kQualitySliderId);
    qualityEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kQualityEditId);
    qualityEdit.digitsOnly = true;
    qualityEdit.LimitText(3);
    compressionLabel.Create(DialogText("IDS_COMPRESSION"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    compressionList.Create(kTab | CBS_DROPDOWNLIST, r, this, kCompressionId);
    if (colors) {
        colorSpaceLabel.Create(DialogText("IDS_COLORSPACE"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
        colorSpaceList.Create(kTab | CBS_DROPDOWNLIST, r, this, kColorSpaceId);
        bitDepthLabel.Create(DialogText("IDS_BITDEPTH"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
        bitDepthList.Create(kTab | CBS_DROPDOWNLIST, r, this, kBitDepthId);
    }

    const std::string prefixText = DialogText("IDS_SAVEOPTIONSDLG_PREFIX");
    const std::string suffixText = DialogText("IDS_SAVEOPTIONSDLG_SUFFIX");
    prefixLabel.Create(prefixText, kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    prefixEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kPrefixId);
    suffixLabel.Create(suffixText, kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    suffixEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kSuffixId);
    exampleLabel.Create(DialogText("IDS_EXAMPLE"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    example.Create(kChild | WS_BORDER | ES_AUTOHSCROLL, r, this, 0);
    example.readOnly = true;

    sizeLabel.Create(DialogText("IDS_SAVEOPTIONSDLG_SIZE"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    widthEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kWidthId);
    timesLabel.Create("\xC3\x97", kChild | SS_CENTER | SS_CENTERIMAGE, r, this);
    heightEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kHeightId);
    sizeUnitList.Create(kTab | CBS_DROPDOWNLIST, r, this, kSizeUnitId);
    resolutionLabel.Create(DialogText("IDS_SAVEOPTIONSDLG_RESOLUTION"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    resolutionEdit.Create(kTab | WS_BORDER | ES_AUTOHSCROLL, r, this, kResolutionId);
    resolutionUnitList.Create(kTab | CBS_DROPDOWNLIST, r, this, kResolutionUnitId);
    if (model.sizeCalculator) {
        outputSizeLabel.Create(DialogText("IDS_SAVEOPTIONSDLG_OUTPUT_SIZE"), kChild | SS_LEFT | SS_CENTERIMAGE, r,
                               this);
        outputSize.Create(kChild | WS_BORDER | ES_AUTOHSCROLL, r, this, 0);
        outputSize.readOnly = true;
    }
    keepAspect.Create(DialogText("IDS_SAVEOPTIONSDLG_KEEP_ASPECT_RATIO"), kTab | BS_AUTOCHECKBOX, r, this,
                      kKeepAspectId);

    const std::string removeFormat = DialogText("IDS_SAVEOPTIONSDLG_REMOVE_INFORMATION");
    const char* infoKeys[3] = {"IDS_SAVEOPTIONSDLG_INFO_CAMERA", "IDS_SAVEOPTIONSDLG_INFO_COPYRIGHT",
                               "IDS_SAVEOPTIONSDLG_INFO_LOCATION"};
    for (int i = 0; i < 3; ++i)
        removeBoxes[std::size_t(i)].Create(FillText(removeFormat, {DialogText(infoKeys[i])}), kTab | BS_AUTOCHECKBOX, r,
                                           this, kRemoveCameraId + i);
    removeBoxes[3].Create(DialogText("IDS_SAVEOPTIONSDLG_REMOVE_ALL"), kTab | BS_AUTOCHECKBOX, r, this, kRemoveAllId);

    saveButton.Create(DialogText("IDS_SAVE"), kTab | BS_DEFPUSHBUTTON, r, this, kSaveId);
    copyButton.Create(DialogText("IDS_SAVEOPTIONSDLG_SAVE_AS_COPY"), kTab | BS_PUSHBUTTON, r, this, kSaveAsCopyId);
    cancelButton.Create(DialogText("IDS_CANCEL"), kTab | BS_PUSHBUTTON, r, this, IDCANCEL);
    // The frames last, so that they lie under the controls they hold.
    formatGroup.Create(DialogText("IDS_FORMAT"), r, this, 0);
    nameGroup.Create(prefixText + " && " + suffixText, r, this, 0);
    sizeGroup.Create("", r, this, 0);
    metadataGroup.Create(DialogText("IDS_SAVEOPTIONSDLG_GROUP_METADATA"), r, this, 0);
    SendMessage(DM_SETDEFID, kSaveId);
    ApplyUIFont(this);

    model.ChooseInitialProfile();
    for (const char* name : {"JPEG", "TIFF", "PNG", "Bitmap"})
        formatList.AddString(name);
    qualitySlider.SetRange(1, 100, 1);
    compressionList.AddString(DialogText("IDS_NONE"));
    compressionList.AddString("LZW");
    compressionList.AddString("ZIP");
    if (colors) {
        for (const cp::ProfileList* list : {&cp::StandardProfiles, &cp::SystemProfiles})
            for (const cp::Profile& profile : *list)
                colorSpaceList.AddString(profile.GetDescription());
        int selected = -1;
        for (int i = 0; i < colorSpaceList.GetCount() && selected < 0; ++i) {
            std::string item;
            if (colorSpaceList.GetLBText(i, item) && !model.colorSpace.empty() && item.rfind(model.colorSpace, 0) == 0)
                selected = i;
        }
        colorSpaceList.SetCurSel(selected);
        const std::string channel = DialogText("IDS_BIT_CHANNEL");
        bitDepthList.AddString("8 " + channel);
        bitDepthList.AddString("16 " + channel);
        bitDepthList.SetCurSel(model.options.sixteenBit ? 1 : 0);
    }
    sizeUnitList.AddString(DialogText("IDS_UNIT_PIXELS"));
    sizeUnitList.AddString(DialogText("IDS_UNIT_INCH_SHORT"));
    sizeUnitList.AddString(DialogText("IDS_UNIT_CM_SHORT"));
    model.sizeUnit = SaveOptionsModel::UnitPixels;
    resolutionUnitList.AddString(FillText("%s / %s", {DialogText("IDS_UNIT_PIXELS"), DialogText("IDS_UNIT_INCH")}));
    resolutionUnitList.AddString(FillText("%s / %s", {DialogText("IDS_UNIT_PIXELS"), DialogText("IDS_UNIT_CM")}));
    model.keepAspect = true;

    for (CComboBoxDef* list : {&formatList, &compressionList, &colorSpaceList, &bitDepthList, &sizeUnitList,
                               &resolutionUnitList})
        if (list->m_hWnd)
            FitComboDropWidth(list);
    RelayoutNow();
    CenterWindow();

    formatGuard_ = sizeGuard_ = prefixGuard_ = suffixGuard_ = metadataGuard_ = false;
    UpdateFormatGroup(0);
    prefixGuard_ = suffixGuard_ = true;
    prefixEdit.SetWindowText(model.options.prefix);
    suffixEdit.SetWindowText(model.options.suffix);
    prefixGuard_ = suffixGuard_ = false;
    UpdateExample();
    UpdateSizeGroup(0);
    UpdateMetadataGroup();
    return 1;
}

void CSaveOptionsDlgEx::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!cancelButton.m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int margin = m->dialogMargin, gap = m->gap, row = m->controlHeight, check = m->textHeight;
    const bool colors = colorSpaceList.m_hWnd != 0, calculator = outputSize.m_hWnd != 0;

    int labelColumn = 0;
    for (CStaticDef* label : {&formatLabel, &qualityLabel, &compressionLabel, &colorSpaceLabel, &bitDepthLabel,
                              &prefixLabel, &suffixLabel, &exampleLabel, &sizeLabel, &resolutionLabel,
                              &outputSizeLabel})
        if (label->m_hWnd)
            labelColumn = std::max(labelColumn, CalcTextWidth(label, nullptr, nullptr, 0));
    const int editWidth = CalcTextWidth(&widthEdit, "0000000000", nullptr, 0);
    const int column = 3 * margin + 2 * gap + labelColumn + 3 * editWidth;
    const int titleRoom = check + gap; // a group's title line above its first row
    const int checkPadding = platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1;

    // Rows of a group and where its box ends.
    const auto groupHeight = [&](int rows, int rowHeight) { return titleRoom + rows * rowHeight + (rows - 1) * gap + margin; };
    const int formatRows = colors ? 4 : 2;
    const int formatHeight = groupHeight(formatRows, row);
    const int nameHeight = groupHeight(3, row);
    const int sizeHeight = titleRoom + (calculator ? 3 : 2) * (row + gap) + check + margin;
    const int metadataHeight = groupHeight(4, check);
    const int leftBottom = margin + formatHeight + margin + nameHeight;
    const int rightBottom = margin + sizeHeight + margin + metadataHeight;
    const int buttonTop = std::max(leftBottom, rightBottom) + margin;

    int buttonWidth = m->wideButtonWidth;
    for (CButtonDef* button : {&saveButton, &copyButton, &cancelButton})
        buttonWidth = std::max(buttonWidth, CalcTextWidth(button, nullptr, nullptr, gap));
    const int width = 3 * margin + 2 * column;
    const int height = buttonTop + row + margin;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return; // the resize brings the layout back here
    }

    // Left column.
    const int left = margin, inner = left + margin, controlX = inner + labelColumn + gap;
    const int innerRight = left + column - margin;
    Place(formatGroup, left, margin, column, formatHeight);
    int y = margin + titleRoom;
    Place(formatLabel, inner, y, labelColumn, row);
    Place(formatList, controlX, y, editWidth, row);
    y += row + gap;
    Place(qualityLabel, inner, y, labelColumn, row);
    Place(compressionLabel, inner, y, labelColumn, row);
    Place(qualityEdit, innerRight - editWidth, y, editWidth, row);
    const int sliderWidth = innerRight - editWidth - gap - controlX;
    Place(qualitySlider, controlX, y + (row - m->ScaleY(16)) / 2, sliderWidth, m->ScaleY(16));
    Place(compressionList, controlX, y, editWidth, row);
    if (colors) {
        y += row + gap;
        Place(colorSpaceLabel, inner, y, labelColumn, row);
        Place(colorSpaceList, controlX, y, sliderWidth, row);
        y += row + gap;
        Place(bitDepthLabel, inner, y, labelColumn, row);
        Place(bitDepthList, controlX, y, sliderWidth, row);
    }
    const int nameTop = margin + formatHeight + margin;
    Place(nameGroup, left, nameTop, column, nameHeight);
    y = nameTop + titleRoom;
    for (auto [label, field] : {std::pair<CStaticDef*, CDialogEdit*>{&prefixLabel, &prefixEdit},
                                {&suffixLabel, &suffixEdit}, {&exampleLabel, &example}}) {
        Place(*label, inner, y, labelColumn, row);
        Place(*field, controlX, y, innerRight - controlX, row);
        y += row + gap;
    }

    // Right column.
    const int right = 2 * margin + column, rInner = right + margin, rControlX = rInner + labelColumn + gap;
    const int rInnerRight = right + column - margin;
    Place(sizeGroup, right, margin, column, sizeHeight);
    y = margin + titleRoom;
    Place(sizeLabel, rInner, y, labelColumn, row);
    Place(widthEdit, rControlX, y, editWidth, row);
    const int timesWidth = std::max(check, CalcTextWidth(&timesLabel, nullptr, nullptr, 0));
    Place(timesLabel, rControlX + editWidth, y, timesWidth, row);
    const int heightX = rControlX + editWidth + timesWidth;
    Place(heightEdit, heightX, y, editWidth, row);
    Place(sizeUnitList, heightX + editWidth + gap, y, rInnerRight - (heightX + editWidth + gap), row);
    y += row + gap;
    Place(resolutionLabel, rInner, y, labelColumn, row);
    Place(resolutionEdit, rControlX, y, editWidth, row);
    Place(resolutionUnitList, rControlX + editWidth + gap, y, rInnerRight - (rControlX + editWidth + gap), row);
    if (calculator) {
        y += row + gap;
        Place(outputSizeLabel, rInner, y, labelColumn, row);
        Place(outputSize, rControlX, y, rInnerRight - rControlX, row);
    }
    y += row + gap;
    Place(keepAspect, rInner, y, rInnerRight - rInner, check);
    FitWndToText(&keepAspect, checkPadding, true);
    const int metadataTop = margin + sizeHeight + margin;
    Place(metadataGroup, right, metadataTop, column, metadataHeight);
    y = metadataTop + titleRoom;
    for (CButtonDef& box : removeBoxes) {
        Place(box, rInner, y, rInnerRight - rInner, check);
        y += check + gap;
    }

    // Save, Save as copy, Cancel at the bottom right.
    int x = width - margin - buttonWidth;
    for (CButtonDef* button : {&cancelButton, &copyButton, &saveButton}) {
        Place(*button, x, buttonTop, buttonWidth, row);
        x -= buttonWidth + gap;
    }
}

void CSaveOptionsDlgEx::UpdateFormatGroup(int cause)
{
    formatGuard_ = true;
    const int format = model.FormatIndex();
    if (cause != kFormatId)
        formatList.SetCurSel(format);
    model.SetQuality(model.options.quality);
    if (cause != kQualitySliderId)
        qualitySlider.SetValue(model.options.quality);
    if (cause != kQualityEditId)
        qualityEdit.SetWindowText(std::to_string(model.options.quality));
    model.SetCompression(model.options.compression);
    compressionList.SetCurSel(model.options.compression);
    if (colorSpaceList.m_hWnd) {
        Enable(colorSpaceList, model.ColorSpaceEnabled());
        Enable(bitDepthList, model.BitDepthEnabled());
    }
    if (cause == kFormatId)
        UpdateExample();
    const bool metadata = model.MetadataEnabled();
    const bool quality = model.QualityRowShown(), compression = model.CompressionRowShown();
    Enable(qualitySlider, quality);
    Enable(qualityEdit, quality);
    Enable(compressionList, compression);
    for (CWnd* control : std::initializer_list<CWnd*>{&qualityLabel, &qualitySlider, &qualityEdit})
        Show(*control, quality);
    Show(compressionLabel, compression);
    Show(compressionList, compression);
    for (int i = 0; i < 3; ++i)
        Enable(removeBoxes[std::size_t(i)], metadata && !model.options.removeAllMetadata);
    Enable(removeBoxes[3], metadata);
    formatGuard_ = false;
}

void CSaveOptionsDlgEx::UpdateExample()
{
    example.SetWindowText(model.ExampleName(DialogText("IDS_SAVEOPTIONSDLG_FILENAME")));
}

void CSaveOptionsDlgEx::UpdateSizeGroup(int cause)
{
    sizeGuard_ = true;
    platform::SetWindowText(sizeGroup.m_hWnd, model.SizingCaption());
    if (outputSize.m_hWnd)
        outputSize.SetWindowText(model.OutputSizeText());
    sizeUnitList.SetCurSel(model.SizeUnitIndex());
    const bool pixels = model.sizeUnit == SaveOptionsModel::UnitPixels;
    widthEdit.digitsOnly = heightEdit.digitsOnly = pixels;
    if (cause != kWidthId)
        PutNumber(widthEdit, model, model.WidthText());
    if (cause != kHeightId)
        PutNumber(heightEdit, model, model.HeightText());
    if (cause != kResolutionId)
        PutNumber(resolutionEdit, model, model.ResolutionText());
    resolutionUnitList.SetCurSel(model.ResolutionUnitIndex());
    keepAspect.SetCheck(model.keepAspect ? BST_CHECKED : BST_UNCHECKED);
    const bool save = model.SaveEnabled();
    Enable(saveButton, save);
    const int defaultId = save ? kSaveId : kSaveAsCopyId;
    SendMessage(DM_SETDEFID, static_cast<WPARAM>(defaultId));
    sizeGuard_ = false;
}

void CSaveOptionsDlgEx::UpdateMetadataGroup()
{
    metadataGuard_ = true;
    removeBoxes[3].SetCheck(model.options.removeAllMetadata ? BST_CHECKED : BST_UNCHECKED);
    const bool metadata = model.MetadataEnabled();
    for (int i = 0; i < 3; ++i) {
        CButtonDef& box = removeBoxes[std::size_t(i)];
        if (metadata)
            Enable(box, !model.options.removeAllMetadata);
        box.SetCheck((model.options.removeMetadata & kRemoveBits[i]) ? BST_CHECKED : BST_UNCHECKED);
    }
    metadataGuard_ = false;
}

void CSaveOptionsDlgEx::OnCommand(int id, int code)
{
    switch (id) {
    case kFormatId:
        if (code == CBN_SELCHANGE && !formatGuard_) {
            model.SetFormatIndex(formatList.GetCurSel());
            UpdateFormatGroup(kFormatId);
        }
        break;
    case kQualityEditId:
        if (code == EN_CHANGE && !formatGuard_ && model.TypeQuality(qualityEdit.GetWindowText()))
            UpdateFormatGroup(kQualityEditId);
        if (code == EN_KILLFOCUS)
            ShowQualityInForce();
        break;
    case kCompressionId:
        if (code == CBN_SELCHANGE && !formatGuard_) {
            model.SetCompression(compressionList.GetCurSel());
            UpdateFormatGroup(kCompressionId);
        }
        break;
    case kColorSpaceId:
        if (code == CBN_SELCHANGE && !formatGuard_) {
            std::string name;
            if (colorSpaceList.GetLBText(colorSpaceList.GetCurSel(), name))
                model.SelectColorSpace(name);
        }
        break;
    case kBitDepthId:
        if (code == CBN_SELCHANGE && !formatGuard_)
            model.options.sixteenBit = bitDepthList.GetCurSel() == 1;
        break;
    case kPrefixId:
        if (code == EN_CHANGE && !prefixGuard_) {
            model.options.prefix = prefixEdit.GetWindowText();
            UpdateExample();
        }
        break;
    case kSuffixId:
        if (code == EN_CHANGE && !suffixGuard_) {
            model.options.suffix = suffixEdit.GetWindowText();
            UpdateExample();
        }
        break;
    case kSizeUnitId:
        if (code == CBN_SELCHANGE && !sizeGuard_) {
            model.SetSizeUnitIndex(sizeUnitList.GetCurSel());
            UpdateSizeGroup(kSizeUnitId);
        }
        break;
    case kResolutionUnitId:
        if (code == CBN_SELCHANGE && !sizeGuard_) {
            model.SetResolutionUnitIndex(resolutionUnitList.GetCurSel());
            UpdateSizeGroup(kResolutionUnitId);
        }
        break;
    case kWidthId:
        if (code == EN_CHANGE && !sizeGuard_ && model.TypeWidth(widthEdit.GetWindowText()))
            UpdateSizeGroup(kWidthId);
        break;
    case kHeightId:
        if (code == EN_CHANGE && !sizeGuard_ && model.TypeHeight(heightEdit.GetWindowText()))
            UpdateSizeGroup(kHeightId);
        break;
    case kResolutionId:
        if (code == EN_CHANGE && !sizeGuard_ && model.TypeResolution(resolutionEdit.GetWindowText()))
            UpdateSizeGroup(kResolutionId);
        break;
    case kKeepAspectId:
        if (code == BN_CLICKED && !sizeGuard_) {
            model.SetKeepAspect(keepAspect.GetCheck() == BST_CHECKED);
            if (model.keepAspect)
                UpdateSizeGroup(kKeepAspectId);
        }
        break;
    case kRemoveCameraId:
    case kRemoveCopyrightId:
    case kRemoveLocationId:
        if (code == BN_CLICKED && !metadataGuard_)
            model.SetRemoveBit(kRemoveBits[id - kRemoveCameraId],
                               removeBoxes[std::size_t(id - kRemoveCameraId)].GetCheck() == BST_CHECKED);
        break;
    case kRemoveAllId:
        if (code == BN_CLICKED && !metadataGuard_) {
            model.options.removeAllMetadata = removeBoxes[3].GetCheck() == BST_CHECKED;
            for (int i = 0; i < 3; ++i)
                Enable(removeBoxes[std::size_t(i)], !model.options.removeAllMetadata);
        }
        break;
    case kSaveId:
    case kSaveAsCopyId:
        if (code == BN_CLICKED)
            EndWith(id);
        break;
    default: break;
    }
}

void CSaveOptionsDlgEx::ShowQualityInForce()
{
    // "555" typed or pasted saves at 100, so the edit says 100; an emptied edit the quality kept.
    const std::string inForce = std::to_string(model.options.quality);
    if (qualityEdit.m_hWnd && qualityEdit.GetWindowText() != inForce)
        qualityEdit.SetWindowText(inForce);
}

void CSaveOptionsDlgEx::EndWith(int result)
{
    ShowQualityInForce(); // Enter leaves the focus where it is
    const SaveOptionsModel::Check check = model.Validate();
    if (check == SaveOptionsModel::CheckPassed) {
        CDialogEdit* unshown = nullptr;
        switch (model.FindUnshownValue(widthEdit.GetWindowText(), heightEdit.GetWindowText(),
                                       resolutionEdit.GetWindowText())) {
        case SaveOptionsModel::UnshownWidth: unshown = &widthEdit; break;
        case SaveOptionsModel::UnshownHeight: unshown = &heightEdit; break;
        case SaveOptionsModel::UnshownResolution: unshown = &resolutionEdit; break;
        case SaveOptionsModel::UnshownNone: EndDialog(result); return;
        }
        // The typed text stays, selected, so that the next number typed replaces it.
        ShowRefusal(DialogText(SaveOptionsModel::IsNumberAboveZero(unshown->GetWindowText())
                                   ? "IDS_MSG_SAVE_SIZE_TOO_LARGE"
                                   : "IDS_MSG_SAVE_SIZE_NOT_A_NUMBER"));
        platform::SetFocus(unshown->m_hWnd);
        unshown->SetSel(0, -1);
        return;
    }
    if (check == SaveOptionsModel::CheckSize) {
        ShowRefusal(DialogText("IDS_MSG_SAVE_SIZE_TOO_LARGE"));
        platform::SetFocus(widthEdit.m_hWnd);
        return;
    }
    const bool prefix = check == SaveOptionsModel::CheckPrefix;
    ShowRefusal(FillText(DialogText("IDS_MSG_ILLEGAL_CHARS"),
                         {DialogText(prefix ? "IDS_SAVEOPTIONSDLG_PREFIX" : "IDS_SAVEOPTIONSDLG_SUFFIX"),
                          SaveOptionsModel::kIllegalCharacters}));
    platform::SetFocus(prefix ? prefixEdit.m_hWnd : suffixEdit.m_hWnd);
}

void CSaveOptionsDlgEx::ShowRefusal(const std::string& text) { ShowMessageBox(text, MB_ICONINFORMATION, nullptr); }

void CSaveOptionsDlgEx::OnOK() { EndWith(platform::IsWindowEnabled(saveButton.m_hWnd) ? kSaveId : kSaveAsCopyId); }

LRESULT CSaveOptionsDlgEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) >= kFormatId && LOWORD(wParam) <= kSaveAsCopyId) {
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
    }
    if (message == WM_HSCROLL && qualitySlider.m_hWnd && static_cast<HWND>(lParam) == qualitySlider.m_hWnd) {
        if (!formatGuard_) {
            model.options.quality = qualitySlider.value;
            UpdateFormatGroup(kQualitySliderId);
        }
        return 0;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

int RunSaveOptionsDialog(CWnd* parent, SAVE_OPTIONS& options, std::string& colorSpace)
{
    CSaveOptionsDlgEx dialog(parent);
    dialog.SetOptions(options);
    dialog.model.colorSpace = colorSpace;
    const int result = static_cast<int>(dialog.DoModal());
    if (result != CSaveOptionsDlgEx::kSaveId && result != CSaveOptionsDlgEx::kSaveAsCopyId)
        return IDCANCEL;
    options = dialog.model.options;
    colorSpace = dialog.model.colorSpace;
    return result;
}

} // namespace CVCTRL
