// The base of every dialog of the program: what the base window gives framework windows,
// for a modal dialog. The dialog keeps its own display context, follows its monitor and
// answers DPI changes (its controls are laid out again in OnLayout), remembers its normal
// placement at 96 DPI for RestoreWindowSize, and owns a tooltip control in the UI font.
// Framework windows inside a dialog share its context. User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/appkit/dialog.h"
#include "uiframework/dialog_controls.h"
#include "uiframework/display_context.h"

namespace CVCTRL {

class CBaseDialog : public platform::appkit::CDialog {
public:
    CBaseDialog(UINT templateId, platform::appkit::CWnd* parent);

    // Places the controls for a client size; empty here.
    virtual void OnLayout(int /*width*/, int /*height*/, const UI_METRICS* /*metrics*/) {}
    // OnLayout with the client size and the context's metrics, then a repaint without erasing.
    void RelayoutNow();
    // Puts the dialog at its remembered size on the parent's monitor; false (the dialog left
    // where it is) when nothing was remembered.
    bool RestoreWindowSize();

    int OnInitDialog() override;
    bool PreTranslateMessage(platform::Message& message) override;

    std::int32_t dpiChanging = 0;
    DISPLAY_CONTEXT context;
    std::int32_t placementMaximized = 0;
    std::int32_t placementLeft = 0;
    std::int32_t placementTop = 0;
    std::int32_t placementWidth = 0;
    std::int32_t placementHeight = 0;
    std::int32_t restoringPlacement = 0;
    CToolTipCtrlEx toolTip;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    void OnWindowPosChanged();
};

// Resizes the dialog so that its client area gets the size, keeping the frame; a dialog
// that would reach another monitor is centred once on its old centre.
void SetDialogClientSize(platform::appkit::CWnd* dialog, int width, int height);

} // namespace CVCTRL
