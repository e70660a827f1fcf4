#include "batch/batch_dlg.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/preset_questions.h"
#include "foundation/dictionary.h"
#include "foundation/shell.h"
#include "platform/appkit/file_dialog.h"
#include "platform/shell/folders.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/window.h"
#include "uiframework/multi_task_progress_dlg.h"
#include "uiframework/text_fit.h"

namespace fs = std::filesystem;
using platform::appkit::CWnd;
using namespace CVCTRL;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr const char* kEllipsis = "\xE2\x80\xA6";

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

void Place(CWnd& control, const RECT& r)
{
    if (control.m_hWnd)
        platform::SetWindowPos(control.m_hWnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Enable(CWnd& control, bool enable)
{
    if (control.m_hWnd)
        platform::EnableWindow(control.m_hWnd, enable);
}

bool Checked(const platform::appkit::CButton& button) { return button.GetCheck() == BST_CHECKED; }

std::string DoubleAmpersands(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

struct NoFaceCopyJob {
    const BATCH_RUN* run;
    std::string folder;
};

std::uint32_t CopyWorker(MULTITASK_WORKER_PARAM* param)
{
    auto* job = static_cast<NoFaceCopyJob*>(param->data);
    CProgressDlgAdapter progress(*param->dialog);
    CopyNoFaceFilesWorker(*job->run, job->folder, progress);
    return 0;
}

} // namespace

// ---- batch presets ----

CMVQBatchPresetsManager::CMVQBatchPresetsManager()
{
    presets = std::make_unique<CMVQBatchPresets>();
    extension = BatchPresetExtension;
    folder = platform::DataFolder() / "BatchPresets";
}

int CMVQBatchPresetsManager::CreatePreset(const std::string& name, UniqueID* newId)
{
    auto preset = std::make_unique<CMVQBatchPreset>();
    preset->SetName(name);
    if (dialog)
        dialog->StoreToPreset(*preset);
    const UniqueID id = preset->id;
    std::unique_ptr<CAdjustmentPreset> owned(preset.release());
    if (!AddPreset(owned))
        return -1;
    if (newId)
        *newId = id;
    return 1;
}

void CMVQBatchPresetsManager::OnPresetSaved(const UniqueID& id, bool /*overwritten*/)
{
    if (dialog)
        dialog->FillPresetList(&id);
}

// ---- the dialog ----

CBatchDlg::CBatchDlg()
{
    auto record = std::make_unique<CMVQBatchParams>();
    mvqParams = record.get();
    params = std::move(record);
    processor = &mvqProcessor;
    mvqPresets = std::make_unique<CMVQBatchPresetsManager>();
    mvqPresets->dialog = this;
    presetsManager = mvqPresets.get();
    pickFolder = [this](const std::string& start) {
        std::error_code error;
        const fs::path from = !start.empty() && fs::is_directory(start, error) ? fs::path(start) : fs::path("/");
        const auto chosen = platform::appkit::ShowFolderDialog(m_hWnd, from, Text("IDS_FOLDERCOMBO_SELECTFOLDER"));
        return chosen ? *chosen : std::string();
    };
}

CBatchDlg::~CBatchDlg() = default;

CBatchParams* CBatchDlg::PresetParams(CAdjustmentPreset* preset)
{
    auto* batchPreset = dynamic_cast<CMVQBatchPreset*>(preset);
    return batchPreset ? batchPreset->params.get() : nullptr;
}

void CBatchDlg::OnControlsCreated()
{
    // The frame after its controls, so that it lies beneath them.
    effectGroup.Create(Text("IDS_EFFECT"), {0, 0, 10, 10}, this, 0xFFFF);
}

void CBatchDlg::CollectSectionWindows(std::vector<CWnd*>& windows) { windows.push_back(&effectGroup); }

void CBatchDlg::CreateExtraControls()
{
    const RECT r{0, 0, 10, 10};
    effectLabel.Create(Text("IDS_PRESET"), kChild | SS_LEFT | SS_CENTERIMAGE, r, this);
    effectList.Create(kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, kEffectPreset);
    copyNoFaceCheck.Create(Text("IDS_BATCHDLG_COPY_NO_FACE_FILES"), kChild | WS_TABSTOP | BS_AUTOCHECKBOX, r, this,
                           kCopyNoFace);
    noFaceEdit.Create(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, kNoFaceFolder);
    browseNoFaceButton.Create(Text("IDS_BROWSE") + kEllipsis, kChild | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, r, this,
                              kBrowseNoFace);
    showNoFaceCheck.Create(Text("IDS_BATCHDLG_SHOW_FOLDER"), kChild | WS_TABSTOP | BS_AUTOCHECKBOX, r, this,
                           kShowNoFace);
}

CBatchDlg::SECTION_LAYOUT CBatchDlg::ComputeSection(const RECT& R, const UI_METRICS& m, int labelWidth,
                                                    int browseTextWidth) const
{
    SECTION_LAYOUT s;
    const int margin = m.dialogMargin, h = m.controlHeight, t = m.textHeight + m.gap, g = m.gap;
    const int b = m.wideButtonWidth;
    const int L = R.left + margin, E = R.right - margin, T = R.top + t;
    const int w = std::min(labelWidth, E - L);
    s.label = {L, T, L + w, T + h};
    s.presetList = {L + w + g, T, E, T + h};
    s.copyCheck = {L, T + h, E, T + 2 * h};
    const int buttonWidth = std::max(browseTextWidth, b);
    s.browseButton = {E - buttonWidth, T + 2 * h, E, T + 3 * h};
    s.folderEdit = {L, T + 2 * h, s.browseButton.left - g, T + 3 * h};
    s.showCheck = {L, T + 3 * h, E, T + 4 * h};
    s.group = {R.left, R.top, R.right, R.top + t + 4 * h + margin};
    s.bottom = R.top + t + 4 * h + margin;
    return s;
}

int CBatchDlg::LayoutExtraSection(int /*width*/, int /*height*/, const UI_METRICS* m)
{
    if (!effectGroup.m_hWnd || !m || !modeGroup.m_hWnd)
        return 0;
    RECT mode{};
    platform::GetWindowRect(modeGroup.m_hWnd, mode);
    POINT topLeft{mode.left, mode.top}, bottomRight{mode.right, mode.bottom};
    platform::ScreenToClient(m_hWnd, topLeft);
    platform::ScreenToClient(m_hWnd, bottomRight);
    const RECT R{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    const int labelWidth = CalcTextWidth(&effectLabel, nullptr, nullptr, 0);
    const int browseWidth = CalcTextWidth(&browseNoFaceButton, nullptr, nullptr, m->dialogMargin);
    const SECTION_LAYOUT s = ComputeSection(R, *m, labelWidth, browseWidth);
    Place(effectLabel, s.label);
    Place(effectList, s.presetList);
    Place(copyNoFaceCheck, s.copyCheck);
    Place(noFaceEdit, s.folderEdit);
    Place(browseNoFaceButton, s.browseButton);
    Place(showNoFaceCheck, s.showCheck);
    Place(effectGroup, s.group);
    return s.bottom;
}

void CBatchDlg::InitCtrls()
{
    CBatchProcessDlg::InitCtrls();
    if (!effectList.m_hWnd)
        return;
    effectList.ResetContent();
    effectList.AddString(localization::FormatText("<%s>", {Text("IDS_NONE")}));
    presetEntries.assign(1, UniqueID{});
    int selected = 0;
    if (adjustmentPresets) {
        std::vector<CAdjustmentPreset*> sorted;
        adjustmentPresets->GetSortedList(sorted);
        for (CAdjustmentPreset* preset : sorted) {
            effectList.AddString(DoubleAmpersands(preset->name));
            presetEntries.push_back(preset->id);
            if (!(mvqParams->preset == NullUniqueID()) && preset->id == mvqParams->preset)
                selected = static_cast<int>(presetEntries.size()) - 1;
        }
    }
    effectList.SetCurSel(selected);
    copyNoFaceCheck.SetCheck(mvqParams->copyNoFaceFiles ? BST_CHECKED : BST_UNCHECKED);
    showNoFaceCheck.SetCheck(mvqParams->showNoFaceDir ? BST_CHECKED : BST_UNCHECKED);
    noFaceEdit.SetWindowText(mvqParams->noFaceDir);
    for (CWnd* w : std::initializer_list<CWnd*>{&noFaceEdit, &browseNoFaceButton, &showNoFaceCheck})
        Enable(*w, mvqParams->copyNoFaceFiles);
    OnPresetSelected();
}

void CBatchDlg::OnPresetSelected()
{
    const int selected = effectList.m_hWnd ? effectList.GetCurSel() : 0;
    UniqueID id = NullUniqueID();
    if (selected > 0 && selected < static_cast<int>(presetEntries.size()))
        id = presetEntries[static_cast<std::size_t>(selected)];
    if (adjustmentPresets) {
        ::OnPresetSelected(mvqProcessor, *mvqParams, *adjustmentPresets, id);
    } else {
        CMVQBatchPresets none;
        ::OnPresetSelected(mvqProcessor, *mvqParams, none, id);
    }
    if (selected <= 0)
        mvqParams->preset = NullUniqueID();
    UpdateStart();
    SetCustomMarker();
}

bool CBatchDlg::ApplyPreset(CAdjustmentPreset* preset)
{
    if (!CBatchProcessDlg::ApplyPreset(preset))
        return false;
    if (!effectList.m_hWnd)
        return true;
    if (mvqParams->preset == NullUniqueID()) {
        effectList.SetCurSel(0);
        OnPresetSelected();
    } else {
        for (std::size_t i = 1; i < presetEntries.size(); ++i)
            if (presetEntries[i] == mvqParams->preset) {
                effectList.SetCurSel(static_cast<int>(i));
                OnPresetSelected();
                break;
            }
    }
    copyNoFaceCheck.SetCheck(mvqParams->copyNoFaceFiles ? BST_CHECKED : BST_UNCHECKED);
    showNoFaceCheck.SetCheck(mvqParams->showNoFaceDir ? BST_CHECKED : BST_UNCHECKED);
    noFaceEdit.SetWindowText(mvqParams->noFaceDir);
    for (CWnd* w : std::initializer_list<CWnd*>{&noFaceEdit, &browseNoFaceButton, &showNoFaceCheck})
        Enable(*w, mvqParams->copyNoFaceFiles);
    UpdateStart();
    return true;
}

bool CBatchDlg::CanStart()
{
    const bool presetChosen = effectList.m_hWnd && effectList.GetCurSel() > 0;
    return presetChosen && (!mvqParams->noFaceDir.empty() || !mvqParams->copyNoFaceFiles) &&
           CBatchProcessDlg::CanStart();
}

void CBatchDlg::OnCopyNoFaceFilesClicked()
{
    mvqParams->copyNoFaceFiles = Checked(copyNoFaceCheck);
    for (CWnd* w : std::initializer_list<CWnd*>{&noFaceEdit, &browseNoFaceButton, &showNoFaceCheck})
        Enable(*w, mvqParams->copyNoFaceFiles);
    UpdateStart();
    SetCustomMarker();
}

void CBatchDlg::OnBrowseNoFaceDir()
{
    const std::string chosen = pickFolder(mvqParams->noFaceDir);
    if (chosen.empty())
        return;
    noFaceEdit.SetWindowText(chosen);
    mvqParams->noFaceDir = chosen;
    SetCustomMarker();
}

void CBatchDlg::OnNoFaceDirChanged()
{
    mvqParams->noFaceDir = noFaceEdit.GetWindowText();
    UpdateStart();
    SetCustomMarker();
}

void CBatchDlg::OnShowNoFaceDirClicked()
{
    mvqParams->showNoFaceDir = Checked(showNoFaceCheck);
    SetCustomMarker();
}

void CBatchDlg::OnBatchFinished()
{
    if (!mvqParams->copyNoFaceFiles || run.noFaceInputs.empty())
        return;
    for (;;) {
        std::error_code error;
        const std::string folder = mvqParams->noFaceDir;
        if (!folder.empty() && fs::is_directory(folder, error))
            break;
        if (ask(localization::FormatText(Text("IDS_MSG_FOLDER_NOT_EXIST_ASK_CREATE").c_str(), {folder}),
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // With every missing folder above it: a Desktop that was never made is made too.
        if (!folder.empty()) {
            fs::create_directories(folder, error);
            if (!error && fs::is_directory(folder, error))
                break;
        }
        const std::string reason = error ? error.message() : std::string("invalid folder");
        if (ask(localization::FormatText(Text("IDS_BATCHDLG_CREATE_FOLDER_FAIL_CHOOSE_ANOTHER").c_str(), {reason}),
                MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        const std::string chosen = pickFolder(std::string());
        if (chosen.empty())
            return;
        mvqParams->noFaceDir = chosen;
        noFaceEdit.SetWindowText(chosen);
        SetCustomMarker();
    }
    {
        CMultiTaskProgressDlg progress(false, true, false, this);
        NoFaceCopyJob job{&run, mvqParams->noFaceDir};
        progress.Run(Text("IDS_BATCHDLG_COPYING_FILES_TITLE"), &CopyWorker, &job);
    }
    if (mvqParams->showNoFaceDir && showFolder)
        showFolder(mvqParams->noFaceDir);
}

LRESULT CBatchDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case kEffectPreset:
            if (code == CBN_SELCHANGE)
                OnPresetSelected();
            return 0;
        case kCopyNoFace:
            if (code == BN_CLICKED)
                OnCopyNoFaceFilesClicked();
            return 0;
        case kBrowseNoFace:
            if (code == BN_CLICKED)
                OnBrowseNoFaceDir();
            return 0;
        case kNoFaceFolder:
            if (code == EN_CHANGE)
                OnNoFaceDirChanged();
            return 0;
        case kShowNoFace:
            if (code == BN_CLICKED)
                OnShowNoFaceDirClicked();
            return 0;
        default: break;
        }
    }
    return CBatchProcessDlg::WindowProc(message, wParam, lParam);
}

// ---- the program's entry ----

namespace {

std::unique_ptr<CBatchDlg>& TheDialog()
{
    static std::unique_ptr<CBatchDlg> dialog;
    return dialog;
}

} // namespace

std::intptr_t RunBatchDialog(const std::vector<std::string>& initialFiles, const CAdjustmentPresets* adjustmentPresets,
                             TiXmlElement& batchSettings)
{
    std::unique_ptr<CBatchDlg>& dialog = TheDialog();
    if (!dialog) {
        dialog = std::make_unique<CBatchDlg>();
        dialog->LoadSettings(&batchSettings);
        if (dialog->mvqPresets && dialog->mvqPresets->presets)
            dialog->mvqPresets->presets->LoadPresets(dialog->mvqPresets->folder, dialog->mvqPresets->extension);
        dialog->mvqPresets->questions = PresetDialogQuestions();
    }
    dialog->adjustmentPresets = adjustmentPresets;
    const std::intptr_t result = dialog->RunModal(&initialFiles);
    batchSettings.Clear();
    dialog->SaveSettings(&batchSettings);
    return result;
}

void DestroyBatchDialog() { TheDialog().reset(); }
