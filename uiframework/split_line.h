// The engraved separator lines of the panels: a dark line with a light one beside it, one
// pixel each at 96 DPI. The horizontal one spans its parent's width less the insets.
#pragma once

#include <cstdint>

#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

class CSplitLine : public CD2DBaseWnd {
public:
    virtual bool Create(int top, HWND parent);
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t leftInset = 0;
    std::int32_t rightInset = 0;
};

class CSplitVLine : public CD2DBaseWnd {
public:
    // A height of 0 takes the parent's row height.
    virtual bool Create(HWND parent, int height, int x, int y);
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t lineHeight = 0;
};

// Places the line across its parent at the given top (its own top when null), moving only
// what changed; the y below the line, or 0 for a line without a window.
int LayoutSplitLine(CSplitLine* line, const int* top);
// Moves the line to (x, y); the x after it, or 0 for a line without a window.
int PlaceSplitVLine(CSplitVLine* line, int x, int y);

} // namespace CVCTRL
