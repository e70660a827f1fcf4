// A column of fixed-height panels stacked without scrolling (the fixed top and bottom parts
// of a step page). Its panels keep clear of a scroll-bar-wide strip at the right edge, held by
// a place holder, so they line up with the scrolling middle part. The column is always as
// high as its panels together.
#pragma once

#include <cstdint>
#include <vector>

#include "uiframework/fixed_height_panel.h"
#include "uiframework/scroll_bar.h"

namespace CVCTRL {

class CNoScrollPanelHost : public CD2DBaseWnd {
public:
    CNoScrollPanelHost() = default;
    ~CNoScrollPanelHost() override;

    // Made zero high at (x, y), width wide.
    virtual bool Create(int x, int y, int width, HWND parent, std::intptr_t id);
    // Appends the panel, made at once when the column has a window. True for a panel listed
    // already; false for a null panel or one that has a window.
    bool AddPanel(CFixedHeightPanel* panel);
    // The windows of all listed panels go (their objects stay), then the panel is added.
    bool ReplacePanels(CFixedHeightPanel* panel);
    // A new width with the height kept, without moving.
    void SetWidth(int width);
    // The panels' width: the client width less the place holder's strip and a small gap.
    int PanelWidth();

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;

    std::int32_t nextId = 1000;
    std::vector<CFixedHeightPanel*> panels; // not owned
    CScrollBarPlaceHolder placeHolder;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Stack();
};

} // namespace CVCTRL
