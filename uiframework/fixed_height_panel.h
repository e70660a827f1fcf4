// Panels that stack in columns (accordion sections and the accordion itself, the tool strip,
// the preset strip, guide panels): the host gives the width, the panel computes its height
// from the UI metrics.
#pragma once

#include <cstdint>

#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

class CFixedHeightPanel : public CD2DBaseWnd {
public:
    // Made visible at (x, y), width wide and GetHeight high for the parent's metrics.
    virtual bool CreatePanel(int x, int y, int width, HWND parent, std::intptr_t id);
    // A new width (at least 3) with the height kept, without moving.
    virtual void SetWidth(int width);
    // The panel's height for the metrics; derived panels compute theirs.
    virtual int GetHeight(const UI_METRICS* /*metrics*/) { return 50; }

    // While the top-level window handles a DPI change: takes GetHeight for the metrics.
    // Derived panels call it first in their OnLayout.
    void UpdateHeight(const UI_METRICS* metrics);

protected:
    CFixedHeightPanel() = default;
};

} // namespace CVCTRL
