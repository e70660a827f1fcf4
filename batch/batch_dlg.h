// The batch dialog the program shows: the framework's batch dialog with the effect section,
// in which the user picks the adjustment preset whose retouch every face of the batch gets and
// decides where photos without a face go; the program's processor, parameter record and batch
// presets (".mvqbat" files in the data folder's "BatchPresets").
//
// After each run, when asked to, the photos without a face are copied into their folder on a
// progress dialog; a missing folder is offered for creation, and a failed creation offers the
// folder picker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_process_dlg.h"
#include "batch/mvq_batch_params.h"

class TiXmlElement;

class CBatchDlg;

class CMVQBatchPresetsManager : public CVCTRL::CBatchPresetsManager {
public:
    CMVQBatchPresetsManager();
    // A new preset holding the dialog's settings: 1 (with its identifier), -1 on failure.
    int CreatePreset(const std::string& name, UniqueID* newId) override;
    bool HasDefaultPreset() const override { return false; }
    void OnPresetSaved(const UniqueID& id, bool overwritten) override;
};

class CBatchDlg : public CVCTRL::CBatchProcessDlg {
public:
    enum : int { kEffectPreset = 1042, kCopyNoFace, kNoFaceFolder, kBrowseNoFace, kShowNoFace };

    CBatchDlg();
    ~CBatchDlg() override;

    CVCTRL::CBatchParams* PresetParams(CAdjustmentPreset* preset) override;
    void CollectSectionWindows(std::vector<platform::appkit::CWnd*>& windows) override;
    void CreateExtraControls() override;
    void OnControlsCreated() override;
    int LayoutExtraSection(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void InitCtrls() override;
    bool ApplyPreset(CAdjustmentPreset* preset) override;
    bool CanStart() override;
    void OnBatchFinished() override;

    void OnPresetSelected();
    void OnCopyNoFaceFilesClicked();
    void OnBrowseNoFaceDir();
    void OnNoFaceDirChanged();
    void OnShowNoFaceDirClicked();
    // The section's rows at the metrics inside the rectangle of the mode group box.
    struct SECTION_LAYOUT {
        RECT label, presetList, copyCheck, folderEdit, browseButton, showCheck, group;
        int bottom = 0;
    };
    SECTION_LAYOUT ComputeSection(const RECT& modeGroup, const CVCTRL::UI_METRICS& metrics, int labelWidth,
                                  int browseTextWidth) const;

    // The adjustment presets the section offers (the application's; may be null).
    const CAdjustmentPresets* adjustmentPresets = nullptr;
    CMVQBatchParams* mvqParams;
    CMVQBatchProcessor mvqProcessor;
    std::unique_ptr<CMVQBatchPresetsManager> mvqPresets;
    std::vector<UniqueID> presetEntries; // item i ≥ 1 of 1042; entry 0 unused
    // The folder picker (the desktop's unless replaced): the chosen folder, or empty.
    std::function<std::string(const std::string& start)> pickFolder;

    CVCTRL::CGroupBox effectGroup;
    CVCTRL::CStaticDef effectLabel;
    CVCTRL::CComboBoxDef effectList;
    CVCTRL::CButtonDef copyNoFaceCheck;
    CVCTRL::CEditEx noFaceEdit;
    CVCTRL::CButtonDef browseNoFaceButton;
    CVCTRL::CButtonDef showNoFaceCheck;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The program's entry to the batch: shows the one batch dialog of the process with the initial
// files (an empty list keeps the list's photos), the application's adjustment presets (may be
// null), and the "batch_settings" element of "batch.xml": read at the first showing, its
// children replaced by the dialog's settings after each showing. The dialog's result.
std::intptr_t RunBatchDialog(const std::vector<std::string>& initialFiles, const CAdjustmentPresets* adjustmentPresets,
                             TiXmlElement& batchSettings);
// Ends the process-wide dialog (at exit, before the display goes).
void DestroyBatchDialog();
