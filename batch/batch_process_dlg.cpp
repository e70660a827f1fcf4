#include "batch/batch_process_dlg.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "foundation/dictionary.h"
#include "foundation/shell.h"
#include "foundation/xml_file.h"
#include "app/presets_manage_dlg.h"
#include "batch/batch_file_format_dlg.h"
#include "batch/metadata_edit_dlg.h"
#include "batch/resize_dlg.h"
#include "platform/appkit/file_dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/shell/launch.h"
#include "platform/window/backend.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window.h"
#include "uiframework/file_types.h"
#include "uiframework/message_box.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/text_fit.h"
#include "uiframework/ui_metrics.h"
#include "uiframework/work_area.h"

namespace CVCTRL {

namespace fs = std::filesystem;
using platform::appkit::CWnd;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// The bold font of the UI metrics (9-point bold).
constexpr int kBoldFont = 6;
// The characters a name pattern may not hold (the asterisk stands for the old name).
constexpr const char* kIllegal = "\\/:?\"<>|";

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

std::string Format(const char* key, std::initializer_list<std::string_view> args)
{
    return localization::FormatText(Text(key).c_str(), args);
}

void Place(CWnd& control, int x, int y, int w, int h)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, x, y, std::max(w, 0), std::max(h, 0), SWP_NOZORDER | SWP_NOACTIVATE);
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

bool Visible(CWnd& control) { return control.m_hWnd && (control.GetStyle() & WS_VISIBLE); }

void Check(platform::appkit::CButton& button, bool on) { button.SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(const platform::appkit::CButton& button) { return button.GetCheck() == BST_CHECKED; }

std::string DateExample(int index, const std::tm& today)
{
    static const char* const separators[3] = {"", "-", "_"};
    const char* s = separators[index % 3];
    char text[64];
    if (index < 3)
        std::snprintf(text, sizeof text, "%d%s%.2d%s%.2d", today.tm_year + 1900, s, today.tm_mon + 1, s, today.tm_mday);
    else
        std::snprintf(text, sizeof text, "%.2d%s%.2d%s%d", today.tm_mon + 1, s, today.tm_mday, s, today.tm_year + 1900);
    return text;
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

std::uint32_t BatchWorker(MULTITASK_WORKER_PARAM* param)
{
    auto* run = static_cast<BATCH_RUN*>(param->data);
    RunBatchWorker(*run);
    return 0;
}

} // namespace

// ---- presets manager ----

bool CBatchPresetsManager::ApplyPreset(const UniqueID& id)
{
    if (!dialog || applying)
        return false;
    applying = 1;
    bool result = false;
    if (id == NullUniqueID()) {
        dialog->ApplyPreset(nullptr);
    } else if (CAdjustmentPreset* preset = FindPreset(id)) {
        result = dialog->ApplyPreset(preset);
    }
    applying = 0;
    return result;
}

bool CBatchPresetsManager::EditPreset(CAdjustmentPreset& preset)
{
    if (!dialog)
        return false;
    dialog->StoreToPreset(preset);
    return true;
}

// ---- the overwrite question ----

CBatchOverwriteOptionDlg::CBatchOverwriteOptionDlg(CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent)
{
}

SIZE CBatchOverwriteOptionDlg::LayoutSize(const UI_METRICS& m)
{
    const int h = m.controlHeight, margin = m.dialogMargin;
    return {25 * h + 2 * margin, 4 * margin + m.textHeight + 13 * h};
}

int CBatchOverwriteOptionDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, Text("IDS_BATCH_OVERWRITE_OPTION_DLG_TITLE"));
    const RECT start{0, 0, 10, 10};
    question.Create(Text("IDS_BATCH_OVERWRITE_OPTION_DLG_QUESTION"), kChild | SS_LEFT, start, this);
    list.Create(kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, start, this,
                kListId);
    list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "");
    const char* keys[4] = {"IDS_BATCHDLG_OVERWRITE_RENAME", "IDS_BATCH_OVERWRITE_OPTION_DLG_OVERWRITE",
                           "IDS_BATCHDLG_OVERWRITE_SKIP", "IDS_CANCEL"};
    const int ids[4] = {kRename, kOverwrite, kSkip, IDCANCEL};
    for (int i = 0; i < 4; ++i)
        buttons[i].Create(Text(keys[i]), kChild | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), start,
                          this, ids[i]);
    SendMessage(DM_SETDEFID, kRename, 0);
    ApplyUIFont(this);
    for (std::size_t i = 0; i < paths.size(); ++i)
        list.InsertItem(static_cast<int>(i), paths[i]);
    RelayoutNow();
    CenterWindow();
    return 1;
}

void CBatchOverwriteOptionDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!m || !buttons[3].m_hWnd)
        return;
    const SIZE size = LayoutSize(*m);
    if (cx != size.cx || cy != size.cy) {
        SetDialogClientSize(this, size.cx, size.cy);
        return;
    }
    const int h = m->controlHeight, margin = m->dialogMargin, t = m->textHeight, g = m->gap;
    Place(question, margin, margin, 25 * h, t);
    Place(list, margin, t + 2 * margin, 25 * h, 12 * h);
    list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    int right = 25 * h + margin;
    for (int i = 3; i >= 0; --i) {
        const int w = std::max(m->wideButtonWidth, CalcTextWidth(&buttons[i], nullptr, nullptr, g));
        Place(buttons[i], right - w, t + 12 * h + 3 * margin, w, h);
        right -= w + g;
    }
}

LRESULT CBatchOverwriteOptionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id >= kRename && id <= kSkip) {
            choice = id - kRename + 1;
            EndDialog(id);
            return 0;
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

// ---- the dialog ----

CBatchProcessDlg::CBatchProcessDlg()
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, nullptr), params(std::make_unique<CBatchParams>())
{
    ask = [](const std::string& text, UINT flags) { return ShowMessageBox(text, flags, nullptr); };
    showFolder = [](const std::string& folder) { ShowInExplorer(folder, true); };
    resizeDialog = [this](RESIZE_OPTIONS& options) { return RunResizeDialog(this, options); };
    metadataDialog = [this](ImageFile::MetadataModifyItems& items) { return RunMetadataEditDialog(this, items); };
    formatDialog = [this](BATCH_FILE_FORMAT& format, bool restricted) {
        CBatchFileFormatDlg dialog(format, restricted, this);
        if (dialog.DoModal() != IDOK)
            return false;
        format = dialog.format;
        return true;
    };
    overwriteDialog = [this](const std::vector<std::string>& existing, int& choice) {
        CBatchOverwriteOptionDlg dialog(this);
        dialog.paths = existing;
        const int result = static_cast<int>(dialog.DoModal());
        choice = dialog.choice;
        return result;
    };
}

CBatchProcessDlg::~CBatchProcessDlg() = default;

std::intptr_t CBatchProcessDlg::RunModal(const std::vector<std::string>* files)
{
    if (files && !files->empty()) {
        initialCopy = *files;
        initialFiles = &initialCopy;
        inputList.RemoveAll();
    } else {
        initialFiles = nullptr;
    }
    return DoModal();
}

void CBatchProcessDlg::StoreToPreset(CAdjustmentPreset& preset)
{
    if (CBatchParams* target = PresetParams(&preset))
        params->CopyTo(*target);
}

CBatchParams* CBatchProcessDlg::PresetParams(CAdjustmentPreset* /*preset*/) { return nullptr; }

bool CBatchProcessDlg::ApplyPreset(CAdjustmentPreset* preset)
{
    CBatchParams* source = preset ? PresetParams(preset) : nullptr;
    if (!source)
        return false;
    params->Assign(*source);
    if (outputRestricted) {
        params->output.format.sixteenBit = false;
        params->output.format.profile = &ImageProcess::ColorProfile::GetStandardProfile(0);
        params->output.format.color_space = params->output.format.profile->GetDescription();
    }
    ApplyFeatureBits();
    if (m_hWnd) {
        InitCtrls();
        PushPatternHistory();
        std::string shown;
        const int selected = presetList.GetCurSel();
        if (selected > 0)
            presetList.GetLBText(selected, shown);
        if (shown != preset->name)
            for (int i = 1; i < presetList.GetCount(); ++i) {
                std::string item;
                presetList.GetLBText(i, item);
                if (item == preset->name) {
                    presetList.SetCurSel(i);
                    break;
                }
            }
    }
    return true;
}

void CBatchProcessDlg::SaveSettings(TiXmlElement* element)
{
    if (!element)
        return;
    auto info = std::make_unique<TiXmlElement>("wnd_info");
    info->LinkEndChild(NewXmlTextElement(placementMaximized ? "1" : "0", "maximized").release());
    info->LinkEndChild(NewXmlIntElement(placementLeft, "x").release());
    info->LinkEndChild(NewXmlIntElement(placementTop, "y").release());
    info->LinkEndChild(NewXmlIntElement(placementWidth, "width").release());
    info->LinkEndChild(NewXmlIntElement(placementHeight, "height").release());
    element->LinkEndChild(info.release());
    params->ToXml(element, false);
}

bool CBatchProcessDlg::LoadSettings(const TiXmlElement* element)
{
    placementMaximized = placementLeft = placementTop = placementWidth = placementHeight = 0;
    if (!element)
        return false;
    if (const TiXmlElement* info = element->FirstChildElement("wnd_info")) {
        placementMaximized = GetXmlElementBool(info->FirstChildElement("maximized"), placementMaximized != 0);
        placementLeft = GetXmlElementInt(info->FirstChildElement("x"), placementLeft, -65535, 65535);
        placementTop = GetXmlElementInt(info->FirstChildElement("y"), placementTop, -65535, 65535);
        placementWidth = GetXmlElementInt(info->FirstChildElement("width"), placementWidth, -65535, 65535);
        placementHeight = GetXmlElementInt(info->FirstChildElement("height"), placementHeight, -65535, 65535);
    }
    params->FromXml(element, false);
    return true;
}

void CBatchProcessDlg::ApplyFeatureBits()
{
    const std::uint8_t features = GetBatchFeatures();
    if (features & BATCH_FEATURE_NO_MODE)
        params->mode = BATCH_MODE_EDIT;
    if (features & BATCH_FEATURE_NO_BASIC_EDIT) {
        params->basic_edit.rotateFlip = false;
        params->basic_edit.resizeEnabled = false;
    }
    if (features & BATCH_FEATURE_NO_METADATA)
        params->metadataEnabled = false;
}

int CBatchProcessDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowLongPtr(m_hWnd, GWL_STYLE, platform::GetWindowLongPtr(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
    platform::SetWindowText(m_hWnd, Text("IDS_BATCH"));
    ApplyFeatureBits();
    run.inputs.clear();
    run.outputs.clear();
    columnWidth = context.metrics ? context.metrics->ScaleX(300) : 300;

    const RECT r{0, 0, 10, 10};
    const UINT list = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const UINT push = kChild | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;
    const UINT check = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
    presetLabel.Create(Text("IDS_BATCHDLG_BATCH_PRESET"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    presetList.Create(list, r, this, kPresetList);
    newPresetButton.Create("\xE2\x9C\x9A", push, r, this, kNewPreset);
    managePresetsButton.Create("\xE2\x98\xBC", push, r, this, kManagePresets);
    toolTip.AddTool(&newPresetButton, Text("IDS_PRESETSPANEL_TOOLTIP_CREATE") + kEllipsis);
    toolTip.AddTool(&managePresetsButton, Text("IDS_MANAGE_PRESETS") + kEllipsis);
    FillPresetList(nullptr);
    CreateExtraControls();

    const char* modeKeys[3] = {"IDS_BATCHDLG_BATCH_CONVERSION", "IDS_BATCHDLG_BATCH_RENAME",
                               "IDS_BATCHDLG_BATCH_EDITING"};
    for (int i = 0; i < 3; ++i)
        modeButtons[i].Create(Text(modeKeys[i]), kChild | WS_TABSTOP | BS_CHECKBOX | (i == 0 ? WS_GROUP : 0), r, this,
                              kModeConvert + i);

    formatList.Create(list | WS_GROUP, r, this, kOutputFormat);
    formatItems.clear();
    struct FormatEntry {
        std::uint8_t bit;
        const char* pattern;
        const char* key;
        int type;
    } formats[] = {{0x01, "JPG(*.jpg) - %s", "IDS_FILE_FORMAT_NAME_JPEG", BATCH_FILE_JPEG},
                   {0x02, "TIFF(*.tif) - %s", "IDS_FILE_FORMAT_NAME_TIFF", BATCH_FILE_TIFF},
                   {0x08, "PNG(*.png) - %s", "IDS_FILE_FORMAT_NAME_PNG", BATCH_FILE_PNG},
                   {0x10, "BMP(*.bmp) - %s", "IDS_FILE_FORMAT_NAME_BMP", BATCH_FILE_BMP}};
    for (const FormatEntry& f : formats)
        if (outputFormats & f.bit) {
            formatList.AddString(localization::FormatText(f.pattern, {Text(f.key)}));
            formatItems.push_back(f.type);
        }
    optionsButton.Create(Text("IDS_BATCHDLG_OPTIONS") + kEllipsis, push, r, this, kFormatOptions);

    tip1.Create("*\t= " + Text("IDS_BATCHDLG_FILENAME_TIP1"), kChild | SS_LEFT, r, this);
    tip2.Create("#\t= " + Text("IDS_BATCHDLG_FILENAME_TIP2"), kChild | SS_LEFT, r, this);
    patternBox.Create(kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, r, this, kPattern);
    patternBox.LimitText(30);
    startNumberEdit.Create(kChild | WS_TABSTOP | WS_BORDER, r, this, kStartNumber);
    startNumberEdit.LimitText(6);
    helpPatternButton.Create("?", push, r, this, kPatternHelp);
    exampleLabel.Create(Text("IDS_EXAMPLE") + ": ", kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    exampleBox.Create("", kChild | SS_LEFT | SS_CENTERIMAGE, r, this, kExample);

    rotateCheck.Create("", check, r, this, kRotateFlip);
    rotateList.Create(list, r, this, kRotate);
    for (const char* key : {"IDS_ROTATE_NONE", "IDS_ROTATEL", "IDS_ROTATER", "IDS_ROTATE180"})
        rotateList.AddString(Text(key));
    plusLabel.Create("+", kChild | SS_CENTER | SS_CENTERIMAGE, r, this);
    flipList.Create(list, r, this, kFlip);
    for (const char* key : {"IDS_FLIP_NONE", "IDS_FLIPH", "IDS_FLIPV"})
        flipList.AddString(Text(key));
    resizeCheck.Create("", check, r, this, kResize);
    resizeButton.Create(params->basic_edit.resize.Describe(), push, r, this, kResizeOptions);
    toolTip.AddTool(&resizeButton, Text("IDS_BATCHDLG_RESIZE_OPTIONS"));

    metadataCheck.Create("", check, r, this, kMetadata);
    metadataButton.Create(Text("IDS_BATCHDLG_EDIT_METADATA"), push, r, this, kEditMetadata);

    folderEdit.Create(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, kFolder);
    browseButton.Create(Text("IDS_BROWSE") + kEllipsis, push, r, this, kBrowse);
    toSourceCheck.Create(Text("IDS_BATCHDLG_OUTPUT_TO_SOURCE_FOLDER"), check, r, this, kToSource);
    dateCheck.Create(Text("IDS_BATCHDLG_CREATE_SUBFOLDER_BY_DATE"), check, r, this, kDateFolder);
    dateList.Create(list, r, this, kDateFormat);
    const std::tm today = LocalNow();
    for (int i = 0; i < 6; ++i)
        dateList.AddString(DateExample(i, today));

    overwriteList.Create(list, r, this, kOverwrite);
    overwriteList.AddString(Text("IDS_BATCHDLG_OVERWRITE_ASK"));
    overwriteList.AddString(Text("IDS_BATCHDLG_OVERWRITE_RENAME") + " " +
                            Format("IDS_BATCHDLG_OVERWRITE_RENAME_LIKE", {"(1), (2)"}));
    overwriteList.AddString(Text("IDS_BATCHDLG_OVERWRITE_OVERWRITE"));
    overwriteList.AddString(Text("IDS_BATCHDLG_OVERWRITE_SKIP"));

    showFolderCheck.Create(Text("IDS_BATCHDLG_SHOW_OUTPUT_FOLDER"), check | WS_GROUP, r, this, kShowFolder);
    removeProcessedCheck.Create(Text("IDS_BATCHDLG_REMOVE_PROCESSED"), check, r, this, kRemoveProcessed);

    startButton.Create(Text("IDS_BATCHDLG_START_BATCH"), push, r, this, kStart);
    cancelButton.Create(Text("IDS_CANCEL"), push, r, this, IDCANCEL);
    helpButton.Create("?", push, r, this, kHelpId);

    inputTypeLabel.Create(Text("IDS_BATCHDLG_FILE_TYPE") + ":", kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    inputTypeList.Create(list, r, this, kInputType);
    inputTypeItems.clear();
    {
        std::string all;
        GetFileFormatExtensions(all, inputFormats);
        if (!all.empty() && all.back() == ';')
            all.pop_back();
        inputTypeList.AddString(Text("IDS_FILE_FORMAT_NAME_ALL_SUPPORT") + " (" + all + ")");
        inputTypeItems.push_back(0);
        const char* names[6] = {"IDS_FILE_FORMAT_NAME_JPEG", "IDS_FILE_FORMAT_NAME_TIFF", "IDS_FILE_FORMAT_NAME_HEIF",
                                "IDS_FILE_FORMAT_NAME_PNG",  "IDS_FILE_FORMAT_NAME_BMP",  "IDS_FILE_FORMAT_NAME_CAMERARAW"};
        for (int kind = 0; kind < 6; ++kind)
            if (inputFormats & (1u << kind)) {
                std::string patterns;
                GetFileFormatExtensions(patterns, 1u << kind);
                if (!patterns.empty() && patterns.back() == ';')
                    patterns.pop_back();
                inputTypeList.AddString(Text(names[kind]) + " (" + patterns + ")");
                inputTypeItems.push_back(kind + 1);
            }
    }
    sortLabel.Create(Text("IDS_SORT") + ":", kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    sortList.Create(list, r, this, kSort);
    sortList.AddString(Text("IDS_NO_SORT"));
    sortList.AddString(Text("IDS_NAME"));
    sortList.AddString(Text("IDS_DATE") + " & " + Text("IDS_TIME"));
    sortList.AddString(Text("IDS_SIZE"));
    sortList.AddString(Text("IDS_TYPE"));
    ascendingButton.Create("\xE2\x96\xB3", kChild | WS_TABSTOP | BS_CHECKBOX | WS_GROUP, r, this, kAscending);
    descendingButton.Create("\xE2\x96\xBD", kChild | WS_TABSTOP | BS_CHECKBOX, r, this, kDescending);
    toolTip.AddTool(&ascendingButton, Text("IDS_ASCENDING"));
    toolTip.AddTool(&descendingButton, Text("IDS_DESCENDING"));
    thumbLabel.Create(Text("IDS_THUMBNAIL") + ":", kChild | SS_RIGHT | SS_CENTERIMAGE, r, this);
    thumbList.Create(list, r, this, kThumbSize);
    for (const char* key : {"IDS_SMALL", "IDS_MEDIUM", "IDS_LARGE"})
        thumbList.AddString(Text(key));
    addFolderButton.Create(Text("IDS_BATCHDLG_ADD_FOLDER"), push | WS_GROUP, r, this, kAddFolder);
    addFilesButton.Create(Text("IDS_BATCHDLG_ADD_FILE"), push, r, this, kAddFiles);
    removeButton.Create(Text("IDS_REMOVE"), push, r, this, kRemove);
    removeAllButton.Create(Text("IDS_REMOVE_ALL"), push, r, this, kRemoveAll);
    inputList.ask = ask;
    inputList.Create({0, 0, 100, 100}, m_hWnd, kInputList);
    statusLine.Create("", kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    highQualityCheck.Create(Text("IDS_BATCHDLG_HIGH_QUALITY_PREVIEW"), check, r, this, kHighQuality);

    // The group frames come after their controls, so that they lie beneath them.
    presetGroup.Create("", r, this, 0xFFFF);
    modeGroup.Create(Text("IDS_MODE"), r, this, 0xFFFF);
    formatGroup.Create(Text("IDS_BATCHDLG_OUTPUT_FORMATG"), r, this, 0xFFFF);
    nameGroup.Create(Text("IDS_BATCHDLG_OUTPUT_FILENAME"), r, this, 0xFFFF);
    basicGroup.Create(localization::FormatText("%s && %s && %s", {Text("IDS_ROTATE"), Text("IDS_FLIP"),
                                                                   Text("IDS_RESIZE")}),
                      r, this, 0xFFFF);
    metadataGroup.Create(Text("IDS_METADATA"), r, this, 0xFFFF);
    folderGroup.Create(Text("IDS_BATCHDLG_OUTPUT_FOLDER"), r, this, 0xFFFF);
    overwriteGroup.Create(Text("IDS_BATCHDLG_OVERWRITE_OPTIONS"), r, this, 0xFFFF);
    optionsGroup.Create(Text("IDS_BATCHDLG_OPTIONS"), r, this, 0xFFFF);
    const std::uint8_t features = GetBatchFeatures();
    if (features & BATCH_FEATURE_NO_MODE) {
        Show(modeGroup, false);
        for (auto& b : modeButtons)
            Show(b, false);
    }
    if (features & BATCH_FEATURE_NO_BASIC_EDIT)
        for (CWnd* w : std::initializer_list<CWnd*>{&basicGroup, &rotateCheck, &rotateList, &plusLabel, &flipList,
                                                    &resizeCheck, &resizeButton})
            Show(*w, false);
    if (features & BATCH_FEATURE_NO_METADATA)
        for (CWnd* w : std::initializer_list<CWnd*>{&metadataGroup, &metadataCheck, &metadataButton})
            Show(*w, false);
    for (const std::string& entry : params->output.filename_list)
        patternBox.AddString(entry);

    OnControlsCreated();
    InitCtrls();

    ApplyUIFont(this);
    if (const UI_METRICS* m = context.metrics)
        for (CWnd* w : std::initializer_list<CWnd*>{&newPresetButton, &managePresetsButton, &startButton,
                                                    &cancelButton, &helpButton})
            w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m->fonts[kBoldFont]), 1);
    for (CComboBoxDef* c : {&formatList, &rotateList, &flipList, &inputTypeList, &sortList})
        FitComboDropWidth(c);
    platform::SetFocus(patternBox.m_hWnd);
    if (context.metrics)
        SetDialogClientSize(this, context.metrics->ScaleX(1040), context.metrics->ScaleY(720));
    RelayoutNow();
    RestoreWindowSize();
    if (initialFiles) {
        inputList.AddPaths(*initialFiles);
        initialFiles = nullptr;
    }
    return 0;
}

void CBatchProcessDlg::InitCtrls()
{
    SendMessage(DM_SETDEFID, 0, 0);
    const auto at = std::find(formatItems.begin(), formatItems.end(), params->output.format.file_type);
    formatList.SetCurSel(at == formatItems.end() ? -1 : static_cast<int>(at - formatItems.begin()));
    OnOutputFormatChanged();
    patternBox.SetWindowText(params->output.filename);
    SetPattern(params->output.filename);
    startNumberEdit.SetWindowText(std::to_string(static_cast<std::uint32_t>(params->output.num_start)));
    Check(rotateCheck, params->basic_edit.rotateFlip);
    rotateList.SetCurSel(params->basic_edit.rotate);
    flipList.SetCurSel(params->basic_edit.flip);
    Enable(rotateList, params->basic_edit.rotateFlip);
    Enable(flipList, params->basic_edit.rotateFlip);
    Check(resizeCheck, params->basic_edit.resizeEnabled);
    platform::SetWindowText(resizeButton.m_hWnd, params->basic_edit.resize.Describe());
    Enable(resizeButton, params->basic_edit.resizeEnabled);
    Check(metadataCheck, params->metadataEnabled);
    Enable(metadataButton, params->metadataEnabled);
    folderEdit.SetWindowText(params->output.folder);
    SetToSourceFolder(params->output.to_source_folder);
    dateList.SetCurSel(3 * (params->output.date_ymd ? 0 : 1) + std::clamp(params->output.date_sep, 0, 2));
    Check(dateCheck, params->output.create_date_subfolder);
    Enable(dateList, params->output.create_date_subfolder);
    SetCustomMarker();
    overwriteList.SetCurSel(params->overwrite_option);
    Check(showFolderCheck, params->show_folder_after_batch);
    Check(removeProcessedCheck, params->remove_processed);
    const auto type = std::find(inputTypeItems.begin(), inputTypeItems.end(), params->input_file_type);
    inputTypeList.SetCurSel(type == inputTypeItems.end() ? 0 : static_cast<int>(type - inputTypeItems.begin()));
    UpdateInputFilter();
    SetSort(params->sort);
    Check(ascendingButton, params->ascending);
    Check(descendingButton, !params->ascending);
    thumbList.SetCurSel(params->thumb_type);
    if (params->thumb_type != inputList.sizeIndex) {
        inputList.SetThumbSizeIndex(params->thumb_type);
        inputList.RecalcLayout();
    }
    inputList.SetPreviewEffect(params->preview_effect);
    inputList.SetThumbQuality(params->thumb_quality);
    Check(highQualityCheck, params->thumb_quality);
    UpdateInputStatus();
    const int mode = params->mode;
    for (int i = 0; i < 3; ++i)
        Check(modeButtons[i], i == (mode == 1 ? 1 : (mode == 2 ? 2 : 0)));
    SetMode(mode);
}

void CBatchProcessDlg::SetCustomMarker()
{
    if (!Applying() && presetList.m_hWnd)
        presetList.SetCurSel(0);
}

void CBatchProcessDlg::FillPresetList(const UniqueID* id)
{
    if (!presetList.m_hWnd)
        return;
    presetList.ResetContent();
    presetList.AddString(localization::FormatText("<%s>", {Text("IDS_CUSTOM")}));
    int selected = 0;
    if (presetsManager && presetsManager->presets) {
        std::vector<CAdjustmentPreset*> sorted;
        presetsManager->presets->GetSortedList(sorted);
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            presetList.AddString(sorted[i]->name);
            if (id && sorted[i]->id == *id)
                selected = static_cast<int>(i) + 1;
        }
    }
    presetList.SetCurSel(selected);
}

void CBatchProcessDlg::SetMode(int mode)
{
    params->mode = mode;
    if (mode == BATCH_MODE_RENAME) {
        Enable(formatList, false);
        Enable(optionsButton, false);
        Enable(metadataCheck, true);
        Enable(metadataButton, Checked(metadataCheck));
    } else {
        Enable(formatList, true);
        OnOutputFormatChanged();
    }
    const bool edit = mode == BATCH_MODE_EDIT;
    for (CWnd* w : std::initializer_list<CWnd*>{&rotateCheck, &rotateList, &flipList, &resizeCheck, &resizeButton})
        Enable(*w, edit);
    if (edit) {
        Enable(rotateList, params->basic_edit.rotateFlip);
        Enable(flipList, params->basic_edit.rotateFlip);
        Enable(resizeButton, params->basic_edit.resizeEnabled);
    }
    SetCustomMarker();
}

void CBatchProcessDlg::OnOutputFormatChanged()
{
    const int mode = params->mode;
    const int selected = formatList.GetCurSel();
    // A stored type the list does not offer takes the first listed format.
    if (selected >= 0 && selected < static_cast<int>(formatItems.size()))
        params->output.format.file_type = formatItems[static_cast<std::size_t>(selected)];
    else if (!formatItems.empty() && formatList.m_hWnd) {
        formatList.SetCurSel(0);
        params->output.format.file_type = formatItems.front();
    }
    const int type = params->output.format.file_type;
    if (type == BATCH_FILE_PNG || type == BATCH_FILE_BMP) {
        Enable(optionsButton, outputRestricted == 0);
        if (mode != BATCH_MODE_RENAME) {
            Enable(metadataCheck, false);
            Enable(metadataButton, false);
        }
    } else {
        Enable(optionsButton, true);
        if (mode != BATCH_MODE_RENAME) {
            Enable(metadataCheck, true);
            Enable(metadataButton, true);
        }
    }
    UpdateExample();
    SetCustomMarker();
}

std::string CBatchProcessDlg::GetExtension(int fileType) { return CVCTRL::GetExtension(fileType); }

std::string CBatchProcessDlg::MakeOutputName(const std::string& oldName, std::uint32_t counter, std::uint32_t year,
                                             std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                                             std::uint32_t minute, std::uint32_t second, bool& illegal) const
{
    return CVCTRL::MakeOutputName(params->output.filename, oldName, counter, year, month, day, hour, minute, second,
                                  illegal);
}

void CBatchProcessDlg::UpdateExample()
{
    if (!exampleBox.m_hWnd)
        return;
    const std::tm now = LocalNow();
    bool illegal = false;
    const std::string name =
        MakeOutputName("OLDNAME", static_cast<std::uint32_t>(params->output.num_start), now.tm_year + 1900,
                       now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, illegal);
    std::string shown;
    if (illegal || params->output.filename.find_first_of(kIllegal) != std::string::npos)
        shown = std::string("Illegal characters: ") + kIllegal;
    else if (!name.empty())
        shown = name + GetExtension(params->output.format.file_type);
    platform::SetWindowText(exampleBox.m_hWnd, shown);
}

void CBatchProcessDlg::SetPattern(const std::string& text)
{
    params->output.filename = text;
    Enable(startNumberEdit, text.find('#') != std::string::npos);
    UpdateExample();
    UpdateStart();
}

void CBatchProcessDlg::OnPatternChanged(bool selectionChange)
{
    const int selected = selectionChange ? patternBox.GetCurSel() : -1;
    std::string text;
    if (selected >= 0) {
        patternBox.GetLBText(selected, text);
        if (selected > 0) {
            patternBox.DeleteString(selected);
            patternBox.InsertString(0, text);
            patternBox.SetCurSel(0);
        }
    } else {
        text = patternBox.GetWindowText();
    }
    SetPattern(text);
    SetCustomMarker();
}

void CBatchProcessDlg::PushPatternHistory()
{
    const std::string& pattern = params->output.filename;
    if (!patternBox.m_hWnd) {
        auto& list = params->output.filename_list;
        const auto found = std::find(list.begin(), list.end(), pattern);
        if (found == list.begin() && found != list.end())
            return;
        if (found != list.end())
            list.erase(found);
        list.insert(list.begin(), pattern);
        if (list.size() > static_cast<std::size_t>(kHistoryLimit))
            list.resize(kHistoryLimit);
        return;
    }
    const int count = patternBox.GetCount();
    for (int i = 0; i < count; ++i) {
        std::string item;
        patternBox.GetLBText(i, item);
        if (item == pattern) {
            if (i > 0) {
                patternBox.DeleteString(i);
                patternBox.InsertString(0, pattern);
                patternBox.SetCurSel(0);
            }
            return;
        }
    }
    patternBox.InsertString(0, pattern);
    if (count >= kHistoryLimit)
        patternBox.DeleteString(kHistoryLimit);
}

void CBatchProcessDlg::SetToSourceFolder(bool on)
{
    Check(toSourceCheck, on);
    Enable(folderEdit, !on);
    Enable(browseButton, !on);
    UpdateStart();
}

void CBatchProcessDlg::UpdateStart()
{
    if (startButton.m_hWnd)
        Enable(startButton, CanStart());
}

bool CBatchProcessDlg::CanStart()
{
    const std::string& pattern = params->output.filename;
    return !pattern.empty() && pattern.find_first_of(kIllegal) == std::string::npos &&
           (params->output.to_source_folder || !params->output.folder.empty()) && inputList.GetCount() > 0;
}

void CBatchProcessDlg::UpdateInputFilter()
{
    const int type = params->input_file_type;
    inputFilter = type >= 1 && type <= 6 ? static_cast<std::uint8_t>(1u << (type - 1)) : 0xFF;
}

void CBatchProcessDlg::SetSort(int sort)
{
    params->sort = sort;
    sortList.SetCurSel(sort);
    Enable(ascendingButton, sort != 0);
    Enable(descendingButton, sort != 0);
    inputList.Sort(sort >= 0 && sort <= 4 ? sort : 0, params->ascending);
}

void CBatchProcessDlg::UpdateInputStatus()
{
    if (!statusLine.m_hWnd)
        return;
    const int count = inputList.GetCount(), selected = inputList.GetSelectedCount();
    platform::SetWindowText(statusLine.m_hWnd, Format("IDS_BATCHDLG_INPUT_FILE_STATUS",
                                                      {std::to_string(count), std::to_string(selected)}));
    Enable(removeButton, selected > 0);
    Enable(removeAllButton, count > 0);
}

void CBatchProcessDlg::OnAddFolder()
{
    const auto chosen =
        platform::appkit::ShowFolderDialog(m_hWnd, params->last_input_folder, Text("IDS_BATCHDLG_ADD_FOLDER"));
    if (!chosen || chosen->empty())
        return;
    std::string folder = *chosen;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    params->last_input_folder = folder;
    if (inputList.AddFolder(folder, inputFilter) >= 0)
        ReportLeftOut();
    platform::SetFocus(inputList.m_hWnd);
}

void CBatchProcessDlg::OnAddFiles()
{
    UpdateInputFilter();
    std::vector<std::string> files;
    const std::string& start = params->last_input_folder;
    if (ShowOpenImagesDialog(files, inputFilter, start.empty() ? nullptr : start.c_str()) <= 0 || files.empty())
        return;
    params->last_input_folder = fs::path(files.front()).parent_path().string() + "/";
    inputList.AddFiles(files);
    ReportLeftOut();
    platform::SetFocus(inputList.m_hWnd);
}

void CBatchProcessDlg::ReportLeftOut()
{
    const CFileThumbList::ADDITION& addition = inputList.LastAddition();
    if (addition.leftOut.empty())
        return;
    // Names alone when the files share one folder, as they do from one folder or one choice.
    const fs::path folder = fs::path(addition.leftOut.front().path).parent_path();
    const bool oneFolder = std::all_of(addition.leftOut.begin(), addition.leftOut.end(), [&](const auto& file) {
        return fs::path(file.path).parent_path() == folder;
    });
    constexpr std::size_t kLinesShown = 10;
    std::string text = Format("IDS_BATCHDLG_FILES_NOT_ADDED",
                              {std::to_string(addition.offered), std::to_string(addition.added),
                               std::to_string(addition.leftOut.size())});
    text += "\n";
    for (std::size_t i = 0; i < addition.leftOut.size() && i < kLinesShown; ++i) {
        const auto& file = addition.leftOut[i];
        text += "\n" + (oneFolder ? fs::path(file.path).filename().string() : file.path) + ": " + file.reason;
    }
    if (addition.leftOut.size() > kLinesShown)
        text += "\n" + Format("IDS_BATCHDLG_FILES_NOT_ADDED_MORE", {std::to_string(addition.leftOut.size() - kLinesShown)});
    ask(text, MB_OK | MB_ICONINFORMATION);
}

std::string CBatchProcessDlg::Folder() const { return params->output.folder; }

std::vector<BATCH_PHOTO> CBatchProcessDlg::ListPhotos()
{
    std::vector<BATCH_PHOTO> photos;
    life_lock hold(inputList.ItemsLock());
    for (const auto* item : inputList.Items()) {
        BATCH_PHOTO photo;
        photo.path = item->path;
        photo.year = item->captureTime.local.year;
        photo.month = item->captureTime.local.month;
        photo.day = item->captureTime.local.day;
        photo.hour = item->captureTime.local.hour;
        photo.minute = item->captureTime.local.minute;
        photo.second = item->captureTime.local.second;
        photo.width = item->fileData.width;
        photo.height = item->fileData.height;
        photos.push_back(std::move(photo));
    }
    return photos;
}

int CBatchProcessDlg::OverwriteQuestion(const std::vector<std::string>& existing)
{
    int choice = 0;
    const int result = overwriteDialog(existing, choice);
    return result == IDCANCEL ? 0 : choice;
}

void CBatchProcessDlg::OnStartBatch()
{
    if (!CanStart())
        return;
    // 1. The output folder, cleaned, and made on request.
    if (!params->output.to_source_folder) {
        const std::string cleaned = CleanOutputFolder(params->output.folder);
        if (cleaned != params->output.folder) {
            params->output.folder = cleaned;
            folderEdit.SetWindowText(cleaned);
        }
        std::error_code error;
        if (!fs::is_directory(cleaned, error)) {
            bool made = false;
            if (ask(Text("IDS_MSG_OUTPUT_FOLDER_NOT_EXIST"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                made = CreateFolder(cleaned.c_str());
                if (!made)
                    ask(Text("IDS_MSG_CREATE_OUTPUT_FOLDER_FAIL"), MB_OK | MB_ICONINFORMATION);
            }
            if (!made) {
                platform::SetFocus(folderEdit.m_hWnd);
                return;
            }
        }
    }
    platform::appkit::BeginWaitCursor();
    // 3-5. The items.
    run = BATCH_RUN{};
    run.params = params.get();
    run.processor = processor;
    BuildBatchItems(*params, ListPhotos(), run.inputs, run.outputs);

    // 6. One question about the targets that exist before the run.
    const std::int32_t storedOverwrite = params->overwrite_option;
    if (storedOverwrite == BATCH_OVERWRITE_ASK) {
        const std::vector<std::string> existing = ListExistingTargets(run.outputs);
        if (!existing.empty()) {
            const int choice = OverwriteQuestion(existing);
            if (choice == 0) {
                platform::appkit::EndWaitCursor();
                return;
            }
            params->overwrite_option = choice;
        }
    }

    // 7. The passes, then what the user should know of photos written all the same.
    std::vector<std::string> notices;
    {
        CMultiTaskProgressDlg progress(params->mode != BATCH_MODE_RENAME, true, true, this);
        CProgressDlgAdapter adapter(progress);
        run.progress = &adapter;
        if (params->remove_processed) {
            const HWND self = m_hWnd;
            run.itemProcessed = [self](const std::string& path) {
                auto* text = new std::string(path);
                if (!platform::PostMessage(self, WM_BATCH_ITEM_PROCESSED, 0, reinterpret_cast<LPARAM>(text)))
                    delete text;
            };
        }
        while (progress.Run(Text("IDS_BATCHDLG_PROCESSING"), &BatchWorker, &run) == CMultiTaskProgressDlg::kRetry) {
        }
        TellBatchNotices(run);
        run.progress = nullptr;
        notices = adapter.Notices();
    }
    // An end of the session stopped the run after the photo it was writing: nothing more is
    // told, copied or shown.
    const bool sessionEnding = platform::SessionEnding();
    if (!notices.empty() && !sessionEnding) {
        std::string text;
        for (const std::string& notice : notices)
            text += (text.empty() ? "" : "\n\n") + notice;
        ask(text, MB_OK | MB_ICONINFORMATION);
    }
    // 8. The stored setting keeps "ask".
    params->overwrite_option = storedOverwrite;
    // Marks posted by the worker arrive before the list acts on them.
    platform::appkit::PumpPendingMessages();
    // 9. The program's after-run steps.
    if (!sessionEnding)
        OnBatchFinished();
    // 10. The folders written, each once.
    if (!sessionEnding && params->show_folder_after_batch && !run.foldersWritten.empty() && showFolder) {
        if (params->output.to_source_folder) {
            for (const auto& [folder, item] : run.foldersWritten)
                showFolder(folder);
        } else {
            showFolder(TrimFolder(CleanOutputFolder(params->output.folder)));
        }
    }
    // 11. Written photos leave the list.
    if (params->remove_processed)
        inputList.RemoveMarked();
    // 12, 13.
    run.inputs.clear();
    run.outputs.clear();
    run.foldersWritten.clear();
    run.noFaceInputs.clear();
    PushPatternHistory();
    UpdateInputStatus();
    UpdateStart();
    platform::appkit::EndWaitCursor();
}

int CBatchProcessDlg::MinimumHeight(const UI_METRICS& m)
{
    std::vector<CWnd*> items{&formatGroup, &nameGroup, &folderGroup, &overwriteGroup, &optionsGroup};
    if (Visible(modeGroup))
        items.push_back(&modeGroup);
    if (Visible(basicGroup))
        items.push_back(&basicGroup);
    if (Visible(metadataGroup))
        items.push_back(&metadataGroup);
    CollectSectionWindows(items);
    int height = 2 * m.controlHeight; // the bottom row
    for (CWnd* w : items) {
        RECT r{};
        platform::GetWindowRect(w->m_hWnd, r);
        height += r.bottom - r.top;
    }
    const int n = static_cast<int>(items.size()) + 1;
    return 2 * m.dialogMargin + height + (n - 2) * m.gap;
}

void CBatchProcessDlg::OnLayout(int width, int height, const UI_METRICS* m)
{
    if (!m || !inputList.m_hWnd)
        return;
    if (dpiChanging) {
        ApplyUIFont(this);
        for (CWnd* w : std::initializer_list<CWnd*>{&newPresetButton, &managePresetsButton, &startButton,
                                                    &cancelButton, &helpButton})
            w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m->fonts[kBoldFont]), 1);
        for (CComboBoxDef* c : {&formatList, &rotateList, &flipList, &inputTypeList, &sortList})
            FitComboDropWidth(c);
    }
    columnWidth = m->ScaleX(300);
    const int margin = m->dialogMargin, gap = m->gap, h = m->controlHeight, t = m->textHeight;
    const int groupTop = t + gap;      // from a group box's top to its first row
    const int groupBottom = margin;    // below its last row
    const int left = margin, right = margin + columnWidth;
    const int inner = left + margin, innerRight = right - margin;
    int y = margin;

    // The preset row.
    {
        const int rowTop = y + margin;
        const int labelWidth = FitWndToText(&presetLabel, 0, true);
        Place(presetLabel, inner, rowTop, labelWidth, h);
        Place(managePresetsButton, innerRight - h, rowTop, h, h);
        Place(newPresetButton, innerRight - 2 * h - gap, rowTop, h, h);
        Place(presetList, inner + labelWidth + gap, rowTop, innerRight - 2 * h - 2 * gap - (inner + labelWidth + gap),
              h);
        Place(presetGroup, left, y, columnWidth, h + 2 * margin);
        y += h + 2 * margin + gap;
    }
    // The mode group (its place is taken by the program's section when it is hidden).
    {
        const int top = y;
        const int half = (innerRight - inner - gap) / 2;
        Place(modeButtons[0], inner, top + groupTop, half, h);
        Place(modeButtons[1], inner + half + gap, top + groupTop, half, h);
        Place(modeButtons[2], inner, top + groupTop + h, half, h);
        Place(modeGroup, left, top, columnWidth, groupTop + 2 * h + groupBottom);
        const int extra = LayoutExtraSection(width, height, m);
        if (Visible(modeGroup))
            y = top + groupTop + 2 * h + groupBottom + gap;
        if (extra >= 1)
            y = extra + gap;
    }
    // Output format.
    {
        const int top = y;
        const int buttonWidth = std::max(m->wideButtonWidth, CalcTextWidth(&optionsButton, nullptr, nullptr, gap));
        Place(optionsButton, innerRight - buttonWidth, top + groupTop, buttonWidth, h);
        Place(formatList, inner, top + groupTop, innerRight - buttonWidth - gap - inner, h);
        Place(formatGroup, left, top, columnWidth, groupTop + h + groupBottom);
        y = top + groupTop + h + groupBottom + gap;
    }
    // File name.
    {
        const int top = y;
        Place(helpPatternButton, innerRight - h, top + groupTop, h, h);
        Place(tip1, inner, top + groupTop, innerRight - h - gap - inner, t);
        Place(tip2, inner, top + groupTop + t, innerRight - h - gap - inner, t);
        const int row = top + groupTop + 2 * t + gap;
        Place(startNumberEdit, innerRight - 2 * h, row, 2 * h, h);
        Place(patternBox, inner, row, innerRight - 2 * h - gap - inner, h);
        const int labelWidth = FitWndToText(&exampleLabel, 0, true);
        Place(exampleLabel, inner, row + h + gap, labelWidth, h);
        Place(exampleBox, inner + labelWidth, row + h + gap, innerRight - inner - labelWidth, h);
        const int bottom = row + 2 * h + gap + groupBottom;
        Place(nameGroup, left, top, columnWidth, bottom - top);
        y = bottom + gap;
    }
    if (Visible(basicGroup)) {
        const int top = y;
        const int check = platform::GetSystemMetrics(SM_CXMENUCHECK) + gap;
        const int listsWidth = (innerRight - inner - check - h - 2 * gap) / 2;
        const int row = top + groupTop;
        Place(rotateCheck, inner, row, check, h);
        Place(rotateList, inner + check, row, listsWidth, h);
        Place(plusLabel, inner + check + listsWidth + gap, row, h, h);
        Place(flipList, innerRight - listsWidth, row, listsWidth, h);
        Place(resizeCheck, inner, row + h + gap, check, h);
        Place(resizeButton, inner + check, row + h + gap, innerRight - inner - check, h);
        Place(basicGroup, left, top, columnWidth, groupTop + 2 * h + gap + groupBottom);
        y = top + groupTop + 2 * h + gap + groupBottom + gap;
    }
    if (Visible(metadataGroup)) {
        const int top = y;
        const int check = platform::GetSystemMetrics(SM_CXMENUCHECK) + gap;
        Place(metadataCheck, inner, top + groupTop, check, h);
        Place(metadataButton, inner + check, top + groupTop, innerRight - inner - check, h);
        Place(metadataGroup, left, top, columnWidth, groupTop + h + groupBottom);
    }

    // Anchored at the bottom of the column.
    {
        const int rowHeight = 2 * h;
        const int rowTop = height - margin - rowHeight;
        const int tenth = (columnWidth - 2 * gap) / 10;
        Place(startButton, left, rowTop, 5 * tenth, rowHeight);
        Place(cancelButton, left + 5 * tenth + gap, rowTop, 4 * tenth, rowHeight);
        const int helpLeft = left + 9 * tenth + 2 * gap;
        Place(helpButton, helpLeft, rowTop, right - helpLeft, rowHeight);
        int bottom = rowTop - gap;
        // Options.
        int top = bottom - (groupTop + 2 * t + groupBottom);
        Place(showFolderCheck, inner, top + groupTop, innerRight - inner, t);
        Place(removeProcessedCheck, inner, top + groupTop + t, innerRight - inner, t);
        Place(optionsGroup, left, top, columnWidth, bottom - top);
        bottom = top - gap;
        // Overwrite.
        top = bottom - (groupTop + h + groupBottom);
        Place(overwriteList, inner, top + groupTop, innerRight - inner, h);
        Place(overwriteGroup, left, top, columnWidth, bottom - top);
        bottom = top - gap;
        // Output folder.
        top = bottom - (groupTop + 3 * h + 2 * gap + groupBottom);
        const int browseWidth = std::max(m->wideButtonWidth, CalcTextWidth(&browseButton, nullptr, nullptr, gap));
        Place(browseButton, innerRight - browseWidth, top + groupTop, browseWidth, h);
        Place(folderEdit, inner, top + groupTop, innerRight - browseWidth - gap - inner, h);
        Place(toSourceCheck, inner, top + groupTop + h + gap, innerRight - inner, h);
        const int dateWidth = std::min(FitWndToText(&dateCheck, platform::GetSystemMetrics(SM_CXMENUCHECK) + gap, true),
                                       (innerRight - inner) * 2 / 3);
        Place(dateCheck, inner, top + groupTop + 2 * h + 2 * gap, dateWidth, h);
        Place(dateList, inner + dateWidth + gap, top + groupTop + 2 * h + 2 * gap, innerRight - inner - dateWidth - gap,
              h);
        Place(folderGroup, left, top, columnWidth, bottom - top);
    }

    // The input area.
    {
        const int x0 = right + margin;
        const int areaRight = width - margin;
        int x = x0;
        const int top = margin;
        auto fit = [&](CWnd& label) { return FitWndToText(&label, 0, true); };
        const int typeLabel = fit(inputTypeLabel);
        Place(inputTypeLabel, x, top, typeLabel, h);
        x += typeLabel + gap;
        const int typeWidth = m->ScaleX(200);
        Place(inputTypeList, x, top, typeWidth, h);
        x += typeWidth + 2 * gap;
        const int sortLabelWidth = fit(sortLabel);
        Place(sortLabel, x, top, sortLabelWidth, h);
        x += sortLabelWidth + gap;
        Place(sortList, x, top, m->ScaleX(110), h);
        x += m->ScaleX(110) + gap;
        // The direction buttons: a tick box each with its arrow beside it.
        const int direction = platform::GetSystemMetrics(SM_CXMENUCHECK) + gap +
                              std::max(CalcTextWidth(&ascendingButton, nullptr, nullptr, 0),
                                       CalcTextWidth(&descendingButton, nullptr, nullptr, 0));
        Place(ascendingButton, x, top, direction, h);
        Place(descendingButton, x + direction + gap, top, direction, h);
        const int thumbWidth = m->ScaleX(80);
        Place(thumbList, areaRight - thumbWidth, top, thumbWidth, h);
        const int thumbLabelWidth = fit(thumbLabel);
        Place(thumbLabel, areaRight - thumbWidth - gap - thumbLabelWidth, top, thumbLabelWidth, h);

        int buttonWidth = m->ScaleX(100);
        for (CWnd* b : std::initializer_list<CWnd*>{&addFolderButton, &addFilesButton, &removeButton, &removeAllButton})
            buttonWidth = std::max(buttonWidth, CalcTextWidth(b, nullptr, nullptr, gap));
        const int buttonsTop = top + h + gap;
        x = x0;
        for (CWnd* b : std::initializer_list<CWnd*>{&addFolderButton, &addFilesButton, &removeButton, &removeAllButton}) {
            Place(*b, x, buttonsTop, buttonWidth, h);
            x += buttonWidth + gap;
        }
        const int statusTop = height - margin - h;
        const int listTop = buttonsTop + h + gap;
        Place(inputList, x0, listTop, areaRight - x0, statusTop - gap - listTop);
        const int qualityWidth = FitWndToText(&highQualityCheck, platform::GetSystemMetrics(SM_CXMENUCHECK) + gap, true);
        Place(highQualityCheck, areaRight - qualityWidth, statusTop, qualityWidth, h);
        Place(statusLine, x0, statusTop, areaRight - qualityWidth - gap - x0, h);
    }
}

bool CBatchProcessDlg::OnCommand(int id, int code)
{
    auto clicked = [&] { return code == BN_CLICKED; };
    auto selChange = [&] { return code == CBN_SELCHANGE; };
    switch (id) {
    case kPresetList:
        if (selChange()) {
            const int selected = presetList.GetCurSel();
            if (selected >= 1 && presetsManager && presetsManager->presets) {
                std::vector<CAdjustmentPreset*> sorted;
                presetsManager->presets->GetSortedList(sorted);
                if (selected - 1 < static_cast<int>(sorted.size()))
                    presetsManager->ApplyPreset(sorted[static_cast<std::size_t>(selected - 1)]->id);
            }
        }
        return true;
    case kNewPreset:
        if (clicked() && presetsManager)
            presetsManager->NewPreset();
        return true;
    case kManagePresets:
        if (clicked() && presetsManager) {
            std::optional<UniqueID> kept;
            const int selected = presetList.GetCurSel();
            if (selected >= 1 && presetsManager->presets) {
                std::vector<CAdjustmentPreset*> sorted;
                presetsManager->presets->GetSortedList(sorted);
                if (selected - 1 < static_cast<int>(sorted.size()))
                    kept = sorted[static_cast<std::size_t>(selected - 1)]->id;
            }
            CPresetsManageDlg manage(presetsManager, this);
            manage.showApply = false;
            manage.DoModal();
            FillPresetList(kept ? &*kept : nullptr);
        }
        return true;
    case kModeConvert:
    case kModeRename:
    case kModeEdit:
        if (clicked()) {
            for (int i = 0; i < 3; ++i)
                Check(modeButtons[i], kModeConvert + i == id);
            SetMode(id - kModeConvert);
        }
        return true;
    case kOutputFormat:
        if (selChange())
            OnOutputFormatChanged();
        return true;
    case kFormatOptions:
        if (clicked() && formatDialog) {
            BATCH_FILE_FORMAT format = params->output.format;
            if (formatDialog(format, outputRestricted != 0)) {
                params->output.format = format;
                SetCustomMarker();
            }
        }
        return true;
    case kPattern:
        if (selChange() || code == CBN_EDITCHANGE)
            OnPatternChanged(selChange());
        return true;
    case kStartNumber:
        if (code == EN_CHANGE) {
            const std::string text = startNumberEdit.GetWindowText();
            params->output.num_start = std::atoi(text.empty() ? "1" : text.c_str());
            UpdateExample();
            SetCustomMarker();
        } else if (code == EN_KILLFOCUS && startNumberEdit.GetWindowText().empty()) {
            startNumberEdit.SetWindowText("1");
            params->output.num_start = 1;
        }
        return true;
    case kPatternHelp:
        if (clicked())
            ask(localization::FormatText("*\t= %s\n#\t= %s\n$Y\t= %s\n$M\t= %s\n$D\t= %s\n$h\t= %s\n$m\t= %s\n$s\t= %s",
                                         {Text("IDS_BATCHDLG_FILENAME_TIP1"), Text("IDS_BATCHDLG_FILENAME_TIP2"),
                                          Text("IDS_BATCHDLG_FILENAME_YEAR"), Text("IDS_BATCHDLG_FILENAME_MONTH"),
                                          Text("IDS_BATCHDLG_FILENAME_DAY"), Text("IDS_BATCHDLG_FILENAME_HOUR"),
                                          Text("IDS_BATCHDLG_FILENAME_MINUTE"), Text("IDS_BATCHDLG_FILENAME_SECOND")}),
                MB_OK | MB_ICONINFORMATION);
        return true;
    case kRotateFlip:
        if (clicked()) {
            params->basic_edit.rotateFlip = Checked(rotateCheck);
            Enable(rotateList, params->basic_edit.rotateFlip);
            Enable(flipList, params->basic_edit.rotateFlip);
            SetCustomMarker();
        }
        return true;
    case kRotate:
        if (selChange()) {
            params->basic_edit.rotate = std::max(0, rotateList.GetCurSel());
            SetCustomMarker();
        }
        return true;
    case kFlip:
        if (selChange()) {
            params->basic_edit.flip = std::max(0, flipList.GetCurSel());
            SetCustomMarker();
        }
        return true;
    case kResize:
        if (clicked()) {
            params->basic_edit.resizeEnabled = Checked(resizeCheck);
            Enable(resizeButton, params->basic_edit.resizeEnabled);
            SetCustomMarker();
        }
        return true;
    case kResizeOptions:
        if (clicked() && resizeDialog) {
            RESIZE_OPTIONS options = params->basic_edit.resize;
            if (resizeDialog(options)) {
                params->basic_edit.resize = options;
                platform::SetWindowText(resizeButton.m_hWnd, options.Describe());
                SetCustomMarker();
            }
        }
        return true;
    case kMetadata:
        if (clicked()) {
            params->metadataEnabled = Checked(metadataCheck);
            Enable(metadataButton, params->metadataEnabled);
            if (processor)
                processor->OnMetadataEditsChanged(params->metadataEnabled ? &params->metadataItems : nullptr);
            SetCustomMarker();
        }
        return true;
    case kEditMetadata:
        if (clicked() && metadataDialog) {
            // The dialog edits a copy and writes it back on OK.
            if (metadataDialog(params->metadataItems)) {
                if (processor)
                    processor->OnMetadataEditsChanged(params->metadataEnabled ? &params->metadataItems : nullptr);
                SetCustomMarker();
            }
        }
        return true;
    case kFolder:
        if (code == EN_CHANGE) {
            params->output.folder = folderEdit.GetWindowText();
            UpdateStart();
            SetCustomMarker();
        }
        return true;
    case kBrowse:
        if (clicked()) {
            std::error_code error;
            const fs::path start = fs::is_directory(params->output.folder, error) ? fs::path(params->output.folder)
                                                                                  : fs::path("/");
            if (const auto chosen = platform::appkit::ShowFolderDialog(
                    m_hWnd, start, Text("IDS_BATCHDLG_SELECT_OUTPUT_FOLDER"));
                chosen && !chosen->empty()) {
                folderEdit.SetWindowText(*chosen);
                params->output.folder = *chosen;
                SetCustomMarker();
            }
        }
        return true;
    case kToSource:
        if (clicked()) {
            params->output.to_source_folder = Checked(toSourceCheck);
            SetToSourceFolder(params->output.to_source_folder);
            SetCustomMarker();
        }
        return true;
    case kDateFolder:
        if (clicked()) {
            params->output.create_date_subfolder = Checked(dateCheck);
            Enable(dateList, params->output.create_date_subfolder);
            SetCustomMarker();
        }
        return true;
    case kDateFormat:
        if (selChange()) {
            const int index = std::max(0, dateList.GetCurSel());
            params->output.date_ymd = index / 3 == 0;
            params->output.date_sep = index % 3;
            SetCustomMarker();
        }
        return true;
    case kOverwrite:
        if (selChange()) {
            params->overwrite_option = std::max(0, overwriteList.GetCurSel());
            SetCustomMarker();
        }
        return true;
    case kShowFolder:
        if (clicked()) {
            params->show_folder_after_batch = Checked(showFolderCheck);
            SetCustomMarker();
        }
        return true;
    case kRemoveProcessed:
        if (clicked()) {
            params->remove_processed = Checked(removeProcessedCheck);
            SetCustomMarker();
        }
        return true;
    case kStart:
        if (clicked())
            OnStartBatch();
        return true;
    case kInputType:
        if (selChange()) {
            const int selected = inputTypeList.GetCurSel();
            params->input_file_type =
                selected >= 0 && selected < static_cast<int>(inputTypeItems.size()) ? inputTypeItems[selected] : 0;
            UpdateInputFilter();
        }
        return true;
    case kSort:
        if (selChange())
            SetSort(std::max(0, sortList.GetCurSel()));
        return true;
    case kAscending:
    case kDescending:
        if (clicked()) {
            params->ascending = id == kAscending;
            Check(ascendingButton, params->ascending);
            Check(descendingButton, !params->ascending);
            inputList.Sort(params->sort, params->ascending);
        }
        return true;
    case kThumbSize:
        if (selChange()) {
            params->thumb_type = std::clamp(thumbList.GetCurSel(), 0, 2);
            if (params->thumb_type != inputList.sizeIndex) {
                inputList.SetThumbSizeIndex(params->thumb_type);
                inputList.RecalcLayout();
            }
        }
        return true;
    case kAddFolder:
        if (clicked())
            OnAddFolder();
        return true;
    case kAddFiles:
        if (clicked())
            OnAddFiles();
        return true;
    case kRemove:
        if (clicked()) {
            inputList.RemoveSelected();
            platform::SetFocus(inputList.m_hWnd);
        }
        return true;
    case kRemoveAll:
        if (clicked()) {
            inputList.RemoveAll();
            platform::SetFocus(inputList.m_hWnd);
        }
        return true;
    case kHighQuality:
        if (clicked()) {
            params->thumb_quality = Checked(highQualityCheck);
            inputList.SetThumbQuality(params->thumb_quality);
        }
        return true;
    case kHelpId:
        if (clicked()) {
            // Only a web address goes to the desktop, as one argument.
            if (helpAddress.rfind("http://", 0) == 0 || helpAddress.rfind("https://", 0) == 0)
                platform::OpenWithDesktop(helpAddress + "&section=batch");
        }
        return true;
    default: return false;
    }
}

LRESULT CBatchProcessDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) != IDCANCEL && OnCommand(LOWORD(wParam), HIWORD(wParam)))
            return 0;
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
        if (header && header->hwndFrom == inputList.m_hWnd) {
            if (header->code == kFileThumbItemsChanged) {
                UpdateInputStatus();
                UpdateStart();
                return 0;
            }
            if (header->code == kFileThumbSelectionChanged) {
                UpdateInputStatus();
                return 0;
            }
        }
        break;
    }
    case WM_BATCH_GET_INPUT_FORMATS:
        if (lParam)
            *reinterpret_cast<std::uint8_t*>(lParam) = inputFilter;
        return 0;
    case WM_BATCH_REFRESH_THUMBS:
        if (params->mode == BATCH_MODE_EDIT)
            inputList.RefreshThumbnails();
        return 0;
    case WM_BATCH_ITEM_PROCESSED: {
        std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(lParam));
        if (path && !path->empty()) {
            life_lock hold(inputList.ItemsLock());
            for (auto* item : inputList.Items())
                if (item->path == *path)
                    item->removeMark = 1;
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        const LRESULT result = CBaseDialog::WindowProc(message, wParam, lParam);
        if (const UI_METRICS* m = context.metrics; m && removeAllButton.m_hWnd) {
            auto* info = reinterpret_cast<platform::MINMAXINFO*>(lParam);
            RECT r{};
            platform::GetWindowRect(removeAllButton.m_hWnd, r);
            POINT corner{r.right, r.bottom};
            platform::ScreenToClient(m_hWnd, corner);
            RECT window{}, client{};
            platform::GetWindowRect(m_hWnd, window);
            platform::GetClientRect(m_hWnd, client);
            const int frameX = (window.right - window.left) - client.right;
            const int frameY = (window.bottom - window.top) - client.bottom;
            info->ptMinTrackSize.x = frameX + corner.x + m->dialogMargin;
            info->ptMinTrackSize.y = frameY + MinimumHeight(*m);
            LimitTrackSizesToWorkArea(m_hWnd, *info);
        }
        return result;
    }
    case WM_DESTROY: {
        if (patternBox.m_hWnd) {
            std::vector<std::string> history;
            for (int i = 0; i < patternBox.GetCount(); ++i) {
                std::string item;
                patternBox.GetLBText(i, item);
                history.push_back(item);
            }
            params->output.filename_list = history;
        }
        break;
    }
    default: break;
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
