// The base of every adjustment panel that opens inside another panel: the retouch slider
// panels of the step pages and the tool panels of the image view. A sub-panel has the fixed
// height its class computes for the UI metrics, an optional footer row of Reset, Apply,
// Cancel and Close buttons with engraved lines between them, and an optional help button in
// one corner. It never closes itself: its footer asks its host with the close request, and
// the host (an accordion section, the tool strip) decides what closing means.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "uiframework/d2d_base_wnd.h"
#include "uiframework/image_button.h"
#include "uiframework/image_wnd_tool.h"
#include "uiframework/push_button.h"
#include "uiframework/split_line.h"

namespace CVCTRL {

// A framework window asks its host to close it: wParam its control id, lParam its window.
constexpr UINT kMsgCloseRequest = WM_USER + 5; // 0x405
// Posted to a sub-panel (from any thread) to run Close on its window's thread.
constexpr UINT kMsgSubPanelClose = 1040; // 0x410

// Footer and help commands.
constexpr std::uint32_t kCmdReset = 2000;
constexpr std::uint32_t kCmdApply = 2001;
constexpr std::uint32_t kCmdCancel = 2002;
constexpr std::uint32_t kCmdClose = 2003;
constexpr std::uint32_t kCmdHelp = 2004;

// The framework's panel class: double clicks, redraw on resize, the arrow cursor; registered
// once. Sub-panels and the accordion's sections and bodies are made with it.
extern const char kPanelWndClassName[];
bool CreatePanelWnd(CBaseWnd* window, UINT style, UINT exStyle, const RECT& rect, const std::string& name,
                    HWND parent, std::intptr_t id);

class CSubPanel : public CD2DBaseWnd {
public:
    using HelpHandler = void (*)(CSubPanel* panel, WPARAM wParam, LPARAM lParam);

    CSubPanel();

    // Made hidden at (x, y), width wide and as high as GetHeight says for the parent's
    // metrics, with the control id 1000.
    virtual bool Create(int x, int y, int width, HWND parent);
    // GetHeight for the metrics in use.
    virtual int GetPanelHeight();
    // The panel's height for the metrics; derived panels compute theirs.
    virtual int GetHeight(const UI_METRICS* /*metrics*/) { return 100; }
    // Sets the controls from the values the panel shows; the tool strip calls it on showing.
    virtual void UpdateControls() {}
    // Takes the panel's own height again (the outermost sub-panel of a nested chain acts);
    // from another thread it only posts kMsgSubPanelClose.
    virtual void Close();
    // The interactive tool the panel drives, if any.
    virtual IImageWndTool* GetTool() { return nullptr; }
    // Cancel: the tool's cancel flag is set, then the close request goes to the host.
    virtual void OnCancelCommand();

    // Places the footer buttons in one row ending at `right`, the last command rightmost,
    // with a line and a margin on each side of it between neighbours.
    void LayoutFooterRow(int top, int right);

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    CTextPushButton resetButton;
    CTextPushButton applyButton;
    CTextPushButton cancelButton;
    CTextPushButton closeButton;
    CImagePushButton helpButton{true}; // made only when helpCorner is not 0
    CSplitVLine separators[2];
    // Filled by the derived panel before its window is made: at most three of 2000 to 2003.
    std::vector<std::uint32_t> footerCommands;
    // 0 no help button, 1 top left, 2 top right, 3 bottom left, 4 bottom right.
    std::int32_t helpCorner = 0;
    HelpHandler helpHandler = nullptr;

    // The footer button of a command; null for any other id.
    CTextPushButton* FooterButton(std::uint32_t command);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Sends kMsgCloseRequest to the window's parent; the parent's answer.
LRESULT SendCloseRequest(HWND window);

} // namespace CVCTRL
