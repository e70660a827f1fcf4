#include "uiframework/dock_layout.h"

#include <algorithm>
#include <cmath>

#include "uiframework/ui_metrics.h"

namespace CVCTRL {

namespace {

// Rounds to nearest, halves to even.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

RECT Place(int x, int y, int width, int height) { return {x, y, x + std::max(0, width), y + std::max(0, height)}; }

} // namespace

int DockBarThickness(unsigned dpiX) { return ScaleValue(kDockBarThickness96, dpiX); }

DOCK_LAYOUT CalcDockLayout(const DOCK_LAYOUT_INPUT& in)
{
    DOCK_LAYOUT out{};
    const int W = in.width, H = in.height, t = in.thickness;
    auto docked = [&](int side) { return in.hasPanel[side] && in.states[side] == kBarDocked; };
    const int topHeight = in.hasPanel[0] ? in.panelSizes[0].cy : 0;
    const int bottomHeight = in.hasPanel[1] ? in.panelSizes[1].cy : 0;

    out.bars[0] = Place(0, 0, W, t);
    out.bars[1] = Place(0, H - t, W, t);
    int top = t, bottom = H - t;
    if (docked(0))
        top += topHeight;
    if (docked(1))
        bottom -= bottomHeight;
    out.bars[2] = Place(0, top, t, bottom - top);
    out.bars[3] = Place(W - t, top, t, bottom - top);

    RECT centre{t, t, W - t, H - t};
    if (in.hasPanel[0]) {
        out.panels[0] = Place(0, t, W, topHeight);
        if (docked(0))
            centre.top += topHeight;
    }
    if (in.hasPanel[1]) {
        out.panels[1] = Place(0, H - t - bottomHeight, W, bottomHeight);
        if (docked(1))
            centre.bottom -= bottomHeight;
    }
    if (in.hasPanel[2]) {
        const int w = in.panelSizes[2].cx;
        out.panels[2] = Place(t, top, w, bottom - top);
        if (docked(2))
            centre.left += w;
    }
    if (in.hasPanel[3]) {
        const int w = in.panelSizes[3].cx;
        out.panels[3] = Place(W - t - w, top, w, bottom - top);
        if (docked(3))
            centre.right -= w;
    }
    centre.right = std::max(centre.left, centre.right);
    centre.bottom = std::max(centre.top, centre.bottom);
    out.centre = centre;
    return out;
}

DOCK_BAR_STEP StepDockBar(int state, DockBarEvent event, const DOCK_BAR_INPUT& in)
{
    DOCK_BAR_STEP step;
    step.state = state;
    switch (event) {
    case DockBarEvent::Click:
        if (!in.hasPanel)
            break;
        if (state == kBarDocked) {
            step.state = kBarHidden;
            step.action = DockBarAction::Hide;
        } else {
            step.state = kBarDocked;
            step.action = DockBarAction::Dock;
        }
        break;
    case DockBarEvent::MouseEnter:
        if (state == kBarHidden && in.mainWindowActive && in.hasPanel) {
            step.state = kBarShownTemporarily;
            step.action = DockBarAction::ShowTemporarily;
            step.startTimer = true;
        }
        break;
    case DockBarEvent::Timer:
        if (state != kBarShownTemporarily || !in.hasPanel) {
            step.killTimer = true;
        } else if (!(in.captureInPanel || in.cursorInBarOrPanel || in.splitterDragging)) {
            step.state = kBarHidden;
            step.action = DockBarAction::Hide;
            step.killTimer = true;
        }
        break;
    }
    return step;
}

DOCK_BAR_ARROW DockBarArrow(int side, int state, int width, int height)
{
    const bool across = side == 0 || side == 1;
    int a = Round(0.75 * (across ? height : width));
    if (a % 2)
        ++a;
    const int b = Round(0.5 * a);
    const int arrowWidth = across ? a : b, arrowHeight = across ? b : a;
    const int left = (width - arrowWidth) / 2, top = (height - arrowHeight) / 2;
    const bool docked = state == kBarDocked;
    int direction;
    switch (side) {
    case 0: direction = docked ? 2 : 3; break;
    case 1: direction = docked ? 3 : 2; break;
    case 2: direction = docked ? 0 : 1; break;
    default: direction = docked ? 1 : 0; break;
    }
    return {{left, top, left + arrowWidth, top + arrowHeight}, direction};
}

std::vector<RECT> DockBarSeparators(int side, int state, int width, int height, int thickness, int lineWidth,
                                    int margin)
{
    const int W = width, H = height, lw = lineWidth, m = margin;
    const int e = thickness - lw - m;
    switch (side) {
    case 0:
        if (state != kBarHidden)
            return {};
        return {{e, H - lw - m, W - e, H - m}, {e, H - lw - m, e + lw, H}, {W - e - lw, H - lw - m, W - e, H}};
    case 1:
        if (state != kBarHidden)
            return {};
        return {{e, m, W - e, m + lw}, {e, 0, e + lw, m + lw}, {W - e - lw, 0, W - e, m + lw}};
    case 2: return {{e, 0, e + lw, H}};
    default: return {{m, 0, m + lw, H}};
    }
}

} // namespace CVCTRL
