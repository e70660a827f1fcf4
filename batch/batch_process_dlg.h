// The batch dialog of the framework: a column of settings (batch preset, mode, output format,
// file-name pattern, basic edits, metadata, output folder, overwrite rule, after-run options)
// beside the input list, and the start of a run over the list's photos. The dialog edits one
// batch parameter record that outlives each showing; the program's subclass adds its processor,
// its parameter record, its section and its presets. The object is made before the display
// connection exists: the constructor touches no window, font or display.
//
// A run: the output folder is checked (and made on request), one input and one output item are
// built per photo, the user is asked once about targets that exist already, and the batch
// worker runs on the progress dialog's thread, again for the photos that failed while the user
// presses Retry. Afterwards the folders written are shown, written photos leave the list when
// asked, and the pattern goes to the top of its history. A run that an end of the session
// stopped (after the photo it was writing) tells, copies and shows nothing more.
//
// Questions, the folder browser and the dialogs other parts own (resize, metadata edits) go
// through replaceable functions, so tests answer them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/presets_manager.h"
#include "batch/batch_items.h"
#include "batch/batch_params.h"
#include "batch/batch_worker.h"
#include "uiframework/base_dialog.h"
#include "uiframework/edit_ex.h"
#include "uiframework/file_thumb_list.h"
#include "uiframework/group_box.h"
#include "platform/appkit/list_view.h"

class TiXmlElement;

namespace CVCTRL {

constexpr UINT WM_BATCH_REFRESH_THUMBS = WM_USER + 35;
// lParam: a std::string* with the processed input path, owned by the receiver.
constexpr UINT WM_BATCH_ITEM_PROCESSED = WM_USER + 36;

class CBatchProcessDlg;

// The batch presets of the dialog: the preset framework bound to the batch dialog. Its
// applying flag is set while a preset is pushed into the dialog, so that the settings handlers
// leave the preset list alone.
class CBatchPresetsManager : public CAdjustmentPresetsManager {
public:
    // Applies the preset of the identifier to the dialog (the null identifier: nothing);
    // refused while another application runs.
    bool ApplyPreset(const UniqueID& id) override;
    void ResetAdjustments() override {}
    bool EditPreset(CAdjustmentPreset& preset) override;
    CBatchProcessDlg* dialog = nullptr;
    std::int32_t applying = 0;
};

// The question shown when targets exist before a run: Rename, Overwrite, Skip or Cancel.
class CBatchOverwriteOptionDlg : public CBaseDialog {
public:
    static constexpr int kListId = 1003;
    enum Choice : int { kRename = 1000, kOverwrite = 1001, kSkip = 1002 };
    explicit CBatchOverwriteOptionDlg(platform::appkit::CWnd* parent);
    int OnInitDialog() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    // The client size at the metrics: 25 rows wide.
    static SIZE LayoutSize(const UI_METRICS& metrics);

    std::vector<std::string> paths;
    std::int32_t choice = 0; // 1 rename, 2 overwrite, 3 skip
    CStaticDef question;
    platform::appkit::CListCtrl list;
    CButtonDef buttons[4]; // rename, overwrite, skip, cancel

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CBatchProcessDlg : public CBaseDialog {
public:
    // Control ids.
    enum : int {
        kPresetList = 1000, kNewPreset, kManagePresets, kModeConvert, kModeRename, kModeEdit, kOutputFormat,
        kFormatOptions, kPattern, kStartNumber, kPatternHelp, kExample, kRotateFlip, kRotate, kFlip, kResize,
        kResizeOptions, kMetadata, kEditMetadata, kFolder, kBrowse, kToSource, kDateFolder, kDateFormat,
        kOverwrite, kShowFolder, kRemoveProcessed, kStart, kInputType, kSort, kAscending, kDescending,
        kThumbSize, kAddFolder, kAddFiles, kRemove, kRemoveAll, kInputList, kPreview, kHighQuality,
    };
    static constexpr int kHelpId = 9;
    static constexpr int kHistoryLimit = 20;

    using Question = std::function<std::intptr_t(const std::string& text, UINT flags)>;

    CBatchProcessDlg();
    ~CBatchProcessDlg() override;

    // The batch's progress function, in the tile runner's (position, range) form. Image
    // kernels that report to the batch (the half turns) reach it through
    // ImageProcess::SetBatchProgressFunction, which the worker sets while it runs, so the
    // image-processing library does not depend on the batch. Range is taken as at least 1 and
    // the position clamped to 0 .. range. Never fails.
    static void ReportItemProgress(std::int32_t position, std::int32_t range);

    virtual std::intptr_t RunModal(const std::vector<std::string>* initialFiles);
    virtual void StoreToPreset(CAdjustmentPreset& preset);
    virtual bool ApplyPreset(CAdjustmentPreset* preset);
    // The batch parameters a preset of this dialog's kind carries (null: none).
    virtual CBatchParams* PresetParams(CAdjustmentPreset* preset);
    virtual void SaveSettings(TiXmlElement* element);
    virtual bool LoadSettings(const TiXmlElement* element);
    virtual void CollectSectionWindows(std::vector<platform::appkit::CWnd*>& /*windows*/) {}
    virtual void CreateExtraControls() {}
    virtual void OnControlsCreated() {}
    virtual int LayoutExtraSection(int /*width*/, int /*height*/, const UI_METRICS* /*metrics*/) { return 0; }
    virtual void InitCtrls();
    virtual bool CanStart();
    virtual void OnBatchFinished() {}

    int OnInitDialog() override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;

    // Rules and handlers.
    void FillPresetList(const UniqueID* id);
    void SetMode(int mode);
    void OnOutputFormatChanged();
    void SetPattern(const std::string& text);
    void UpdateExample();
    void PushPatternHistory();
    void SetToSourceFolder(bool on);
    void UpdateStart();
    void SetCustomMarker();
    void SetSort(int sort);
    void UpdateInputFilter();
    void UpdateInputStatus();
    void OnStartBatch();
    void OnAddFolder();
    void OnAddFiles();
    // After Add Folder or Add Files: one message naming each file the list did not take, and
    // why; nothing when it took them all.
    void ReportLeftOut();
    std::string MakeOutputName(const std::string& oldName, std::uint32_t counter, std::uint32_t year,
                               std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute,
                               std::uint32_t second, bool& illegal) const;
    static std::string GetExtension(int fileType);
    bool Applying() const { return presetsManager && presetsManager->applying; }
    int OverwriteQuestion(const std::vector<std::string>& existing);

    // The parameters (the subclass may put a record of its own kind here).
    std::unique_ptr<CBatchParams> params;
    BATCH_RUN run;
    std::uint8_t inputFormats = 0xFF;
    std::uint8_t outputFormats = 0x0B;
    std::uint8_t inputFilter = 0xFF;
    std::int32_t outputRestricted = 0;
    std::int32_t columnWidth = 300;
    IBatchEditProcessor* processor = nullptr;
    CBatchPresetsManager* presetsManager = nullptr;
    const std::vector<std::string>* initialFiles = nullptr;
    std::vector<std::string> initialCopy;

    // Replaceable for tests and for dialogs that other parts of the program provide.
    Question ask;
    std::function<bool(RESIZE_OPTIONS& options)> resizeDialog;
    // Edits a copy of the items and writes it back on OK; true then.
    std::function<bool(ImageFile::MetadataModifyItems& items)> metadataDialog;
    std::function<bool(BATCH_FILE_FORMAT& format, bool restricted)> formatDialog;
    std::function<int(const std::vector<std::string>& existing, int& choice)> overwriteDialog;
    std::function<void(const std::string& folder)> showFolder;
    // The program's online help address for the topic "help" (only http and https open).
    std::string helpAddress;

    // Controls.
    CGroupBox presetGroup, modeGroup, formatGroup, nameGroup, basicGroup, metadataGroup, folderGroup,
        overwriteGroup, optionsGroup;
    CStaticDef presetLabel, tip1, tip2, exampleLabel, plusLabel, inputTypeLabel, sortLabel, thumbLabel, statusLine;
    CComboBoxDef presetList, formatList, patternBox, rotateList, flipList, dateList, overwriteList, inputTypeList,
        sortList, thumbList;
    CButtonDef newPresetButton, managePresetsButton, modeButtons[3], optionsButton, helpPatternButton,
        rotateCheck, resizeCheck, resizeButton, metadataCheck, metadataButton, browseButton, toSourceCheck,
        dateCheck, showFolderCheck, removeProcessedCheck, startButton, cancelButton, helpButton, ascendingButton,
        descendingButton, addFolderButton, addFilesButton, removeButton, removeAllButton, highQualityCheck;
    CEditEx startNumberEdit, folderEdit;
    CStaticDef exampleBox;
    CFileThumbList inputList;
    std::vector<int> formatItems; // file type of each output list item
    std::vector<int> inputTypeItems;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::string Folder() const;
    // Photos the list holds, in its order, as the start reads them.
    std::vector<BATCH_PHOTO> ListPhotos();

private:
    bool OnCommand(int id, int code);
    void OnPatternChanged(bool selectionChange);
    void ApplyFeatureBits();
    int MinimumHeight(const UI_METRICS& metrics);
    std::vector<std::string> history_;
};

} // namespace CVCTRL
