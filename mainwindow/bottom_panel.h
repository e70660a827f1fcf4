// The dockable panel at the bottom edge of the main window that holds the photo browser. The
// user drags its top edge between 120 and 200 pixels at 96 DPI; its height, in 96-DPI
// pixels, is kept in the application's setting "bottom_panel_height" for the next start.
#pragma once

#include <cstdint>

#include "mainwindow/photo_browser.h"
#include "uiframework/dockable_panel.h"

// The height kept for a panel `height` pixels high at the vertical DPI: height x 96 / DPI
// (rounded, the sign kept), clamped to 120 ... 200.
std::int32_t BottomPanelStoredHeight(int height, unsigned dpiY);

// Where the photo browser goes in a panel's client area: f = nearest(dpiY / 96) + the small
// margin, t = the dock bar's 18 px scaled; at (t - f, f), W - 2 (t - f) wide, H - f high.
RECT BottomPanelBrowserRect(int width, int height, const CVCTRL::UI_METRICS& metrics);

class CBottomPanel : public CVCTRL::CDockablePanel {
public:
    static constexpr std::intptr_t kPhotoBrowserId = 1000;
    static constexpr std::int32_t kMinHeight = 120;
    static constexpr std::int32_t kMaxHeight = 200;
    static constexpr std::int32_t kDockBarThickness = 18;

    CBottomPanel();

    // Framework start, the stored height at the window's DPI, then the photo browser (placed
    // by the layout) and the panel's font.
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;
    // Keeps the height (at 96 DPI) and places the photo browser.
    void OnLayout(int width, int height, const CVCTRL::UI_METRICS* metrics) override;

    CPhotoBrowser m_photoBrowser;
    // The height kept, at 96 DPI; also written into the application's setting when there is
    // an application.
    std::int32_t m_height = kMinHeight;
};
