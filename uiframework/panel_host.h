// The docking layer of the main window: a window with a thin bar on each edge, one dockable
// panel per bar and a centre window between them. Docked panels take room from the centre
// window; a panel shown temporarily lies over it. Derived windows create their centre window
// in CreateCenterWnd and dock their panels with DockPanel.
#pragma once

#include <cstdint>

#include "uiframework/d2d_base_wnd.h"
#include "uiframework/dock_layout.h"
#include "uiframework/dockable_bar.h"
#include "uiframework/dockable_panel.h"

namespace CVCTRL {

class CPanelHost : public CD2DBaseWnd {
public:
    CPanelHost();
    ~CPanelHost() override;

    // Runs RecalcLayout (the sizes are read from the window itself).
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    // The framework's initialisation, the four bars, CreateCenterWnd, CreatePanels and one
    // layout; false (creation fails) when the initialisation or the centre window fails.
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;

    // Creates the host as a child window named "PanelHost" (clipping its children and siblings).
    virtual bool Create(UINT style, const RECT& rect, HWND parent, std::intptr_t id);
    // A derived window creates its centre window here (and passes it to SetCenterWnd).
    virtual bool CreateCenterWnd() { return true; }
    virtual bool CreatePanels() { return true; }

    // Attaches the panel to the side's bar: a panel with a window is moved under the host, one
    // without is created for the side (nothing happens when that fails); a previous panel is
    // hidden. A docked bar shows the new panel, any other lays out. Null detaches; sides other
    // than 0 to 3 are ignored.
    void DockPanel(int side, CDockablePanel* panel, bool resizable);
    // The side's bar docks or hides its panel; nothing for another side.
    void ShowPanel(int side);
    void HidePanel(int side);
    // Places the bars, panels and centre window; does nothing while a layout runs already,
    // and places nothing unless all four bars exist.
    void RecalcLayout(bool now = true) override;

    // The centre window (not owned), placed between the bars and docked panels.
    void SetCenterWnd(platform::appkit::CWnd* window);
    platform::appkit::CWnd* GetCenterWnd() const { return centerWnd; }
    // The side's bar; null for another side.
    CDockableBar* GetBar(int side);

    CDockableBar bars[kDockSideCount];
    platform::appkit::CWnd* centerWnd = nullptr;
    std::int32_t layoutRunning = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
};

} // namespace CVCTRL
