// The save options dialog of Save As: format with its quality or compression, output profile
// and depth, the name's prefix and suffix with an example, the output size with its
// resolution and aspect lock, and the metadata to leave out. It ends with Save (1018), Save as
// copy (1019) or Cancel (2); a size other than the photo's own can only be saved as a copy.
// The rules are SaveOptionsModel's; the dialog shows them. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "batch/dialog_edits.h"
#include "batch/save_options_model.h"
#include "uiframework/base_dialog.h"
#include "uiframework/group_box.h"
#include "uiframework/slider.h"

namespace CVCTRL {

class CSaveOptionsDlgEx : public CBaseDialog {
public:
    static constexpr int kFormatId = 1000;
    static constexpr int kQualitySliderId = 1001;
    static constexpr int kQualityEditId = 1002;
    static constexpr int kCompressionId = 1003;
    static constexpr int kColorSpaceId = 1004;
    static constexpr int kBitDepthId = 1005;
    static constexpr int kPrefixId = 1006;
    static constexpr int kSuffixId = 1007;
    static constexpr int kWidthId = 1008;
    static constexpr int kHeightId = 1009;
    static constexpr int kSizeUnitId = 1010;
    static constexpr int kResolutionId = 1011;
    static constexpr int kResolutionUnitId = 1012;
    static constexpr int kKeepAspectId = 1013;
    static constexpr int kRemoveCameraId = 1014;
    static constexpr int kRemoveCopyrightId = 1015;
    static constexpr int kRemoveLocationId = 1016;
    static constexpr int kRemoveAllId = 1017;
    static constexpr int kSaveId = 1018;
    static constexpr int kSaveAsCopyId = 1019;

    explicit CSaveOptionsDlgEx(platform::appkit::CWnd* parent = nullptr);
    ~CSaveOptionsDlgEx() override;

    // The record to edit (normalised, its output size taken as the photo's size); the caller
    // sets `model.colorSpace` beside it.
    void SetOptions(const SAVE_OPTIONS& options) { model.SetOptions(options); }

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    // Shows why the dialog stays open: a field holding a character a file name cannot hold,
    // or a size the chosen format cannot hold.
    virtual void ShowRefusal(const std::string& text);

    SaveOptionsModel model;

    CGroupBox formatGroup, nameGroup, sizeGroup, metadataGroup;
    CStaticDef formatLabel, qualityLabel, compressionLabel, colorSpaceLabel, bitDepthLabel;
    CStaticDef prefixLabel, suffixLabel, exampleLabel, sizeLabel, timesLabel, resolutionLabel, outputSizeLabel;
    CComboBoxDef formatList, compressionList, colorSpaceList, bitDepthList, sizeUnitList, resolutionUnitList;
    CSlider qualitySlider;
    CDialogEdit qualityEdit, prefixEdit, suffixEdit, example, widthEdit, heightEdit, resolutionEdit, outputSize;
    CButtonDef keepAspect;
    std::array<CButtonDef, 4> removeBoxes; // camera, copyright, location, all
    CButtonDef saveButton, copyButton, cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateFormatGroup(int cause);
    void UpdateExample();
    void UpdateSizeGroup(int cause);
    void UpdateMetadataGroup();
    void OnCommand(int id, int code);
    // Checks the fields and ends with the result when they pass.
    void EndWith(int result);
    // The quality edit shows the quality the save will use.
    void ShowQualityInForce();

    bool formatGuard_ = false;
    bool sizeGuard_ = false;
    bool prefixGuard_ = false;
    bool suffixGuard_ = false;
    bool metadataGuard_ = false;
};

// Runs the save options dialog over `parent` (may be null) on `options` and its colour-space
// name; on Save (1018) and Save as copy (1019) both hold the user's choice, on Cancel (2)
// they stay as they were. The program installs this as Save As's dialog.
int RunSaveOptionsDialog(platform::appkit::CWnd* parent, SAVE_OPTIONS& options, std::string& colorSpace);

} // namespace CVCTRL
