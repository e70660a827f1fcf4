// The metadata edit dialog of the batch: twelve fields (capture time, creators, copyright,
// title, headline, description, country, state, city, sub-location, keywords, comment), each
// showing the keep hint (the photo's own value stays), the delete hint (the field goes) or the
// new value, with a history menu and a reset button per field, and the preset row above them
// (CMetadataEditUI). The preset creation dialog asks which fields a new preset keeps.
// User-interface thread only.
#pragma once

#include <array>
#include <string>

#include "batch/date_time_modify_dlg.h"
#include "batch/dialog_edits.h"
#include "batch/metadata_edit_presets.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

// The dictionary keys of the twelve field labels, in field order.
const std::array<const char*, ImageFile::kMetadataModifyItemCount>& MetadataFieldLabelKeys();

// The base of the metadata edit dialog: the preset row and the link with the manager.
class CMetadataEditUI : public CBaseDialog, public IMetadataEditUI {
public:
    static constexpr int kPresetListId = 1000;
    static constexpr int kNewPresetId = 1001;
    static constexpr int kManagePresetsId = 1002;
    static constexpr int kResetAllId = 1003;

    explicit CMetadataEditUI(platform::appkit::CWnd* parent);
    ~CMetadataEditUI() override;

    int OnInitDialog() override;
    void RefillPresets(const UniqueID& selected) override;
    // Back to the custom entry, unless a preset is being applied.
    void MarkCustom();
    // Runs the preset management dialog (the program's; tests may replace it).
    virtual void ManagePresets();

    CMetadataEditPresetsManager* manager;
    CStaticDef presetLabel;
    CComboBoxDef presetList;
    CButtonDef newPresetButton, managePresetsButton, resetAllButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The identifiers of the list's presets after the custom entry.
    std::vector<UniqueID> listed_;
};

class CMetadataEditDlg : public CMetadataEditUI {
public:
    static constexpr int kFirstEditId = 1004;
    static constexpr int kFirstHistoryId = 1016; // + field (1..11)
    static constexpr int kFirstResetId = 1028;   // + field
    static constexpr int kCapTimeEditId = 1040;

    explicit CMetadataEditDlg(platform::appkit::CWnd* parent = nullptr);
    ~CMetadataEditDlg() override;

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    void GetItems(ImageFile::MetadataModifyItems& out) override;
    int SetItems(const CMetadataEditPreset* preset) override;
    void ResetAll() override;

    // Runs the capture-time dialog (tests may answer it).
    virtual bool EditCaptureTime();
    // Shows the field's history below its button; the chosen entry, or -1.
    virtual int ChooseHistory(int field, const std::vector<std::string>& entries);

    // The caller's twelve items: filled before the dialog runs, read after IDOK.
    ImageFile::MetadataModifyItems items;
    ImageFile::MetadataModifyItems working;
    ImageFile::CapTimeModify capTime;
    CDateTimeModifyDlg capTimeDialog;
    std::string keepHint, deleteHint;

    std::array<CStaticDef, ImageFile::kMetadataModifyItemCount> labels;
    std::array<CDialogEdit, ImageFile::kMetadataModifyItemCount> edits;
    std::array<CButtonDef, ImageFile::kMetadataModifyItemCount> historyButtons; // [0] is "⋯"
    std::array<CButtonDef, ImageFile::kMetadataModifyItemCount> resetButtons;
    CButtonDef okButton, cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnFieldCommand(int field, int code);
    void ShowCapTime();
    void RedrawLabel(int field);
    bool LabelMarked(int field) const;
};

// The preset creation dialog: each field's value read-only with a check box that says
// whether the preset keeps it; fields without a change are disabled.
class CMetaPresetCreateDlg : public CBaseDialog {
public:
    static constexpr int kFirstCheckId = 1001;
    static constexpr int kCheckAllId = 1013;
    static constexpr int kCheckNoneId = 1014;

    CMetaPresetCreateDlg(ImageFile::MetadataModifyItems& items, platform::appkit::CWnd* parent = nullptr);
    ~CMetaPresetCreateDlg() override;

    int OnInitDialog() override;
    // Ends with IDOK only while some field is kept.
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    ImageFile::MetadataModifyItems& items;
    std::array<CStaticDef, ImageFile::kMetadataModifyItemCount> labels;
    std::array<CDialogEdit, ImageFile::kMetadataModifyItemCount> values;
    std::array<CButtonDef, ImageFile::kMetadataModifyItemCount> checks;
    CButtonDef checkAllButton, checkNoneButton, okButton, cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateOk();
};

// The preset creation dialog as the manager's choice of items (what the program installs).
bool ChooseMetadataPresetItems(ImageFile::MetadataModifyItems& items);

// Runs the metadata edit dialog on the twelve items; true, with the user's choice in `items`,
// after OK.
bool RunMetadataEditDialog(platform::appkit::CWnd* parent, ImageFile::MetadataModifyItems& items);

} // namespace CVCTRL
