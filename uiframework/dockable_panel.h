// The side panels of the main window: a panel docked at the top, bottom, left or right of the
// panel host, optionally with an inner edge the user drags to resize it within the track
// sizes, showing one of its pages at a time. Every show, hide, move and resize is reported to
// the parent with kNotifyPanelChanged. Pages are not owned: the derived panels own them.
#pragma once

#include <cstdint>
#include <vector>

#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

// WM_NOTIFY code of a dockable panel that was shown, hidden, moved or resized.
constexpr UINT kNotifyPanelChanged = 102;

enum DOCK_SIDE : int { kDockTop = 0, kDockBottom = 1, kDockLeft = 2, kDockRight = 3 };

class CDockablePanel;

// A page of a dockable panel; it fills the panel less the panel's inner edge.
class CDockablePanelChild : public CD2DBaseWnd {
public:
    // Made hidden over the host's client area.
    virtual bool CreatePage(CDockablePanel* host, std::intptr_t id);
    // The page was shown by its panel.
    virtual void OnActivate() {}
    void OnInitLayout(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // Fits the page into its host's page area, with repaint; nothing without a window.
    static void FitToHost(CDockablePanelChild* page);

protected:
    CDockablePanelChild() = default;
};

class CDockablePanel : public CD2DBaseWnd {
public:
    // Made hidden, one pixel long and GetDefaultSize across; sides 0 to 3 only.
    virtual bool Create(HWND parent, int side, bool resizable);
    // The size across the panel (height of top and bottom panels, width of side panels).
    virtual int GetDefaultSize(const UI_METRICS* /*metrics*/) { return 1; }

    // The page count, or -1 without a window, for a null page or one already made; a page
    // already listed changes nothing.
    std::int64_t AddChild(CDockablePanelChild* page);
    // Hides the current page and shows the page at the index (made on first showing); a
    // negative index shows none, one past the end changes nothing. Returns currentPage.
    std::int64_t ShowChild(std::int64_t index);
    // Rescales the size across a resizable panel from the previous metrics (within the track
    // sizes), or takes GetDefaultSize of a fixed one; the other size is kept.
    void RecalcSizeForDpi(const UI_METRICS* previous);

    // The inner edge: its width, the page area without it, and the strip that starts a drag.
    int EdgeWidth();
    RECT GetPageRect();
    RECT GetSplitterRect();
    // Where an edge drag to the point (parent client coordinates) puts the panel, given its
    // rectangle there, within the track sizes scaled for the metrics.
    RECT DragRect(const RECT& current, POINT point, const UI_METRICS* metrics) const;

    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t side = kDockTop;
    std::int32_t resizable = 0;
    std::int32_t dragging = 0;
    POINT dragStart{0, 0};
    std::vector<CDockablePanelChild*> pages;
    std::int64_t currentPage = -1;
    std::int32_t nextPageId = 1000;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void EndDrag();
};

} // namespace CVCTRL
