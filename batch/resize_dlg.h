// The dialog that edits the batch's resize rule (resize_options.h): the mode (width and
// height, long edge, short edge, megapixels), its value or values in a unit, a new
// resolution, the aspect lock and "don't enlarge". Every value edit is normalised when the
// user leaves it: an empty text stays empty, a text that reads as 0 or no number is cleared,
// anything else becomes its magnitude clamped to the range of its kind. User-interface
// thread only.
#pragma once

#include <array>
#include <string>

#include "batch/dialog_edits.h"
#include "batch/resize_options.h"
#include "uiframework/base_dialog.h"

namespace CVCTRL {

// What a value edit holds, for its range and decimals.
enum class ResizeField { Value, MegaPixels, Resolution };

// The normalised text of a value edit of the kind in the unit (a RESIZE_OPTIONS unit; only
// Value fields use it).
std::string NormalizeResizeText(const std::string& text, ResizeField field, int unit);
// The value written into an edit on opening: empty for 0 or less.
std::string ResizeValueText(double value, ResizeField field, int unit);

class CResizeDlg : public CBaseDialog {
public:
    static constexpr int kModeId = 1000;
    static constexpr int kUnitId = 1001;
    static constexpr int kResolutionUnitId = 1002;
    static constexpr int kWidthId = 1003;
    static constexpr int kHeightId = 1004;
    static constexpr int kLongEdgeId = 1005;
    static constexpr int kShortEdgeId = 1006;
    static constexpr int kMegaPixelsId = 1007;
    static constexpr int kResolutionId = 1008;
    static constexpr int kSetResolutionId = 1009;
    static constexpr int kKeepAspectId = 1010;
    static constexpr int kDontEnlargeId = 1011;

    CResizeDlg(const RESIZE_OPTIONS& options, platform::appkit::CWnd* parent = nullptr);
    ~CResizeDlg() override;

    int OnInitDialog() override;
    void OnOK() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;
    // Tells the user which field is missing.
    virtual void ShowPleaseInput(const std::string& text);

    RESIZE_OPTIONS options;

    CStaticDef fitLabel;
    CComboBoxDef modeList, unitList, resolutionUnitList;
    // Width, height, long edge, short edge and megapixel labels; edits in the same order.
    std::array<CStaticDef, 5> valueLabels;
    std::array<CDialogEdit, 5> valueEdits;
    CDialogEdit resolutionEdit;
    CButtonDef setResolution, keepAspect, dontEnlarge, okButton, cancelButton;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowModeRows(int mode);
    void UpdateDontEnlarge();
    void Normalize(int id);
    void NormalizeAll();
};

// Runs the resize dialog over `parent` (may be null) on `options`; true, with the user's
// choice in `options`, after OK.
bool RunResizeDialog(platform::appkit::CWnd* parent, RESIZE_OPTIONS& options);

} // namespace CVCTRL
