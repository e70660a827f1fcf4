// The panel of the skin-mask tool on the make-over page. The user paints the mask on the
// image view with the application's pair brush; the panel shows and changes the settings of
// the brush's set in use (size, feather, flow, opacity, auto mask), switches between brush
// and eraser, asks the application to soften the mask's edge or to compute it again, keeps
// the mask as it was when each stroke began for the mask's one-level undo, and resets the
// mask. The brush's settings are the truth: the panel reloads them whenever the brush
// reports a change and writes them back on every move of its own controls.
#pragma once

#include <cstdint>

#include "imageview/pair_brush_tool.h"
#include "mainwindow/field_slider_rows.h"
#include "uiframework/check_button.h"
#include "uiframework/label.h"
#include "uiframework/push_button.h"
#include "uiframework/split_line.h"
#include "uiframework/sub_panel.h"

class CSelectedRegion;

class CSkinMaskPanel : public CVCTRL::CSubPanel {
public:
    // Commands of the panel's own controls and what the soften and recalculate buttons send
    // the main window.
    static constexpr std::intptr_t kCmdMore = 1000;
    static constexpr std::intptr_t kCmdBrush = 1001;
    static constexpr std::intptr_t kCmdEraser = 1002;
    static constexpr std::intptr_t kCmdAutoMask = 1003;
    static constexpr std::intptr_t kCmdSoftenEdge = 1004;
    static constexpr std::intptr_t kCmdRecalc = 1005;
    static constexpr std::intptr_t kFirstSliderId = 1006;
    static constexpr UINT kMainSoftenEdge = 1120;
    static constexpr UINT kMainRecalculate = 1121;

    // The four slider rows, in display order.
    enum Row { Size, Feather, Flow, Opacity, RowCount };
    struct ROW_SPEC {
        const char* textKey;
        std::int32_t minimum;
        std::int32_t maximum;
        std::int32_t CVCTRL::IMGWND_TOOL::CBrushTool::BRUSHSETTING::*field;
    };
    static const ROW_SPEC kRows[RowCount];

    CSkinMaskPanel();

    // The brush the panel drives (the owner also makes the panel the brush's notify window).
    void SetTool(CVCTRL::IMGWND_TOOL::CPairBrushTool* tool) { brush = tool; }
    // The controls from the brush's current set: brush or eraser, the opacity row only for
    // the brush, the four values and auto mask (on also while the brush forces it).
    void UpdateFromTool();

    int GetHeight(const CVCTRL::UI_METRICS* metrics) override;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;
    void UpdateControls() override { UpdateFromTool(); }
    CVCTRL::IImageWndTool* GetTool() override { return brush; }

    CVCTRL::CLabel tip{true};
    CVCTRL::CTextPushButton moreButton;
    CVCTRL::CSplitLine topLine;
    CVCTRL::CTextRadioButton brushButton{true, true};
    CVCTRL::CTextRadioButton eraserButton{true, true};
    SLIDER_ROW_CONTROLS rows[RowCount];
    CVCTRL::CTextCheckButton autoMask;
    CVCTRL::CPushButton softenButton;
    CVCTRL::CPushButton recalcButton;
    CVCTRL::CSplitLine bottomLine;

    CVCTRL::IMGWND_TOOL::CPairBrushTool* brush = nullptr;
    // Set while the panel handles a notification of the brush: the controls follow the
    // brush then and write nothing back.
    std::int32_t updating = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The application's side; tests record them.
    // The region the mask's undo restores (the application's skin-mask undo region).
    virtual CSelectedRegion* UndoRegion();
    // WM_COMMAND to the application's main window.
    virtual void SendMainWindowCommand(UINT command);
    // The top bar's buttons follow the document (undo became possible).
    virtual void UpdateTopBar();
    virtual void ShowHelp();

private:
    void OnToolNotify(int code);
    void OnCommand(std::intptr_t id);
    // The four values of the value edits into the brush's current set, then the brush's
    // stamp; nothing while updating.
    void WriteBack();
    void OnReset();
    void EnableRow(SLIDER_ROW_CONTROLS& row, bool enable);
};
