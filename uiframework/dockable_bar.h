// The thin strip on each edge of the panel host. A click docks or hides the bar's panel; the
// pointer entering a hidden bar while the main window is active shows the panel over the
// centre window until the pointer, the capture and an edge drag have all left it. The bar
// draws an arrow towards where its panel goes and separator lines towards the centre.
#pragma once

#include <cstdint>

#include "uiframework/d2d_base_wnd.h"
#include "uiframework/dock_layout.h"
#include "uiframework/dockable_panel.h"

namespace CVCTRL {

// Child ids of the bars (top, bottom, left, right follow on).
constexpr std::intptr_t kDockBarFirstId = 1000;
// The auto-hide timer of a temporarily shown panel.
constexpr std::uintptr_t kDockBarTimer = 100;
constexpr UINT kDockBarTimerMilliseconds = 500;

class CDockableBar : public CD2DBaseWnd {
public:
    CDockableBar();

    void OnMouseEnter(WPARAM keys, POINT point) override;
    // A visible 1 x 1 child named after the side; false for a side other than 0 to 3.
    virtual bool Create(HWND parent, std::intptr_t id, int side);

    // Attaches the panel (not owned; null detaches) and puts it just below the bar in the
    // z-order, neither moved nor sized. Returns the previous panel (the same one unchanged).
    CDockablePanel* SetPanel(CDockablePanel* panel);
    CDockablePanel* GetPanel() const { return panel; }
    // Docks the panel (state 2): shows it, or has the host lay out when it is shown already.
    void ShowPanel();
    // Hides the panel (state 0), redraws the host's centre window and focuses its default control.
    void HidePanel();
    bool IsHot() const { return mouseInside != 0; }

    // Draws the background, the arrow while a panel is attached, and the separators.
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t side = kDockTop;
    std::int32_t state = kBarHidden;
    CDockablePanel* panel = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnLButtonDown();
    virtual void OnTimer(std::uintptr_t id);

private:
    // What the state machine needs to know now, from the windows.
    DOCK_BAR_INPUT ReadInput();
    void Apply(const DOCK_BAR_STEP& step);
    void Redraw();
};

} // namespace CVCTRL
