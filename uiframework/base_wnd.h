// The base of every framework window that is not a dialog: the display context and DPI of
// its monitor, a fixed creation sequence with layout hooks, inherited theme colour and font,
// tooltips, pointer enter and leave, focus and Tab outside dialogs, file drop, deferred and
// coalesced redraw, and painting through the shared double buffer.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"
#include "platform/gfx/render_target.h"
#include "uiframework/dialog_controls.h"
#include "uiframework/display_context.h"
#include "uiframework/text_ctrl_base.h"

namespace CVCTRL {

// The framework's private messages.
constexpr UINT kMsgDeferredRedraw = WM_USER + 3;        // 0x403
constexpr UINT kMsgDpiChangeQuery = WM_USER + 6;        // 0x406, lParam int*
constexpr UINT kMsgDisplayProfileChanged = WM_USER + 7; // 0x407, lParam DISPLAY_CONTEXT*
// WM_NOTIFY code a child sends its parent after it was resized.
constexpr UINT kNotifyChildResized = 101;
constexpr std::int64_t kInheritColor = 0xFFFF;

class CBaseWnd : public platform::appkit::CWnd, public CTextCtrlBase {
public:
    CBaseWnd();
    ~CBaseWnd() override;

    virtual bool CreateWnd(UINT style, const RECT& rect, const std::string& name, HWND parent, std::intptr_t id);
    virtual bool CreateWndEx(UINT style, UINT exStyle, const RECT& rect, const std::string& name, HWND parent,
                             std::intptr_t id);
    virtual bool FocusDefaultCtrl();
    virtual void RecalcLayout(bool now);
    virtual void OnLayout(int /*width*/, int /*height*/, const UI_METRICS* /*metrics*/) {}
    virtual void OnAfterLayout() {}
    virtual bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme);
    virtual void OnInitLayout(const UI_METRICS* metrics, const COLOR_SCHEME* scheme);
    virtual void OnDestroyWnd();
    virtual void OnMouseEnter(WPARAM /*keys*/, POINT /*point*/) {}
    virtual void OnDisplayProfileChanged(const ImageProcess::ColorProfile::Profile* /*profile*/,
                                         DISPLAY_CONTEXT* /*context*/)
    {
    }
    // Paints the whole client area into the double buffer's target (client coordinates).
    virtual void DrawBackground(platform::gfx::RenderTarget* dc, int width, int height, const UI_METRICS* metrics,
                                const COLOR_SCHEME* scheme);
    virtual void OnDropFiles(const std::vector<std::string>& /*paths*/) {}
    virtual void OnGetTooltipText(std::uintptr_t /*toolId*/) {}

    bool PreTranslateMessage(platform::Message& message) override;

    platform::appkit::CWnd* GetTopLevelWnd();
    // The context in use, its metrics and its monitor's colour scheme.
    DISPLAY_CONTEXT* GetContextInUse() { return context ? context : &ownContext; }
    UI_METRICS* GetMetrics() { return GetContextInUse()->metrics; }
    COLOR_SCHEME* GetColorScheme() { return &GetContextInUse()->profile->colors; }
    // Scheme entry colorIndex of the scheme in use.
    ColorF GetBackgroundColor();

    CToolTipCtrlEx toolTip;
    std::int32_t created = 0;
    std::int64_t colorIndex = kInheritColor;
    platform::appkit::HBRUSH ctlBrush = 0; // for static child controls; 0 before first use
    std::int32_t dimWhenDisabled = 0;
    std::int32_t mouseInside = 0;
    std::int32_t focusable = 0;
    std::int32_t disableIme = 1;
    std::int32_t acceptFiles = 0;
    std::int32_t drawDib = 1; // the device-independent bitmap drawer always opens here
    platform::appkit::CWnd* topLevel = nullptr;
    DISPLAY_CONTEXT ownContext;
    DISPLAY_CONTEXT* context = nullptr;
    std::int32_t dpiChanging = 0;
    POINT minTrackSize{1, 1};
    POINT maxTrackSize{INT_MAX, INT_MAX};
    SIZE clientSize;
    POINT lastMousePos{INT_MAX, INT_MAX};
    std::string toolTipText;

    // Whether the window or an ancestor in its chain of child windows is disabled: a control
    // in a disabled panel looks and acts disabled.
    bool InDisabledChain() const;
    // The disabled veil applies: dimWhenDisabled and the window or a child ancestor disabled.
    bool ShouldVeil();
    // The background colour of the veil: the parent's when it is a framework window.
    ColorF VeilColor();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnNcCreate(WPARAM wParam, LPARAM lParam);
    LRESULT OnCreate();
    void OnSize(WPARAM type, int width, int height);
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    bool OnTab();
};

// The framework window class: double clicks, redraw on resize, the arrow, no background.
extern const char kBaseWndClassName[];

bool IsDpiChanging(HWND window);
bool RedrawWnd(HWND window, bool updateNow, const RECT* rect, bool defer);
void InvalidateTree(HWND window);
void NotifyDisplayProfileChanged(HWND window, DISPLAY_CONTEXT* context);
int ShowTranslucent(HWND window);
LRESULT SendNotify(HWND from, HWND to, UINT code, platform::appkit::NMHDR* header);
// The context that governs the window: the nearest framework window's up the chain, else the
// main window's; the primary monitor's 96-DPI context when neither is a framework window.
DISPLAY_CONTEXT* GetDisplayContext(platform::appkit::CWnd* window);
// Gives the tooltips of the window and of every descendant the metrics' tooltip font.
void ApplyTooltipFont(platform::appkit::CWnd* window, const UI_METRICS* metrics);

} // namespace CVCTRL
