// The options of the batch's output format: JPEG quality, TIFF compression, output profile,
// bit depth and which metadata to leave out. It edits a copy of the format record; the batch
// dialog takes the copy back after OK. The format itself is chosen in the batch dialog.
#pragma once

#include <cstdint>

#include "batch/batch_params.h"
#include "batch/dialog_edits.h"
#include "uiframework/base_dialog.h"
#include "uiframework/group_box.h"
#include "uiframework/slider.h"

namespace CVCTRL {

class CBatchFileFormatDlg : public CBaseDialog {
public:
    enum : int {
        kQualitySlider = 1000, kQualityEdit, kCompression, kColorSpace, kBitDepth, kRemoveCamera, kRemoveCopyright,
        kRemoveLocation, kRemoveAll,
    };
    // `hideColors`: no colour-space and bit-depth rows; OK then gives sRGB at 8 bits.
    CBatchFileFormatDlg(const BATCH_FILE_FORMAT& format, bool hideColors, platform::appkit::CWnd* parent);

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    // The check boxes of what to remove follow "remove all" (not for PNG and BMP).
    void OnRemoveAllClicked();
    // The edit's leading number, clamped to 1 ... 100, into the slider.
    void OnQualityTyped();

    BATCH_FILE_FORMAT format;
    bool hideColors;
    CGroupBox formatGroup, metadataGroup;
    CStaticDef qualityLabel, compressionLabel, colorSpaceLabel, bitDepthLabel;
    CSlider qualitySlider;
    CDialogEdit qualityEdit;
    CComboBoxDef compressionList, colorSpaceList, bitDepthList;
    CButtonDef removeChecks[4]; // camera, copyright, location, all
    CButtonDef okButton, cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
