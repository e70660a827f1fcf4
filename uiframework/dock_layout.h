// The arithmetic of the panel host and its dock bars, free of windows: where the four bars,
// their panels and the centre window go; how a bar's state answers a click, the pointer
// entering it and its auto-hide timer; and the shapes a bar draws.
#pragma once

#include <vector>

#include "platform/system/rect.h"

namespace CVCTRL {

// Sides are numbered as the dockable panels number them: 0 top, 1 bottom, 2 left, 3 right.
constexpr int kDockSideCount = 4;

// A bar's state: its panel hidden, shown over the centre window until the pointer leaves,
// or docked beside the centre window.
enum DOCK_BAR_STATE : int { kBarHidden = 0, kBarShownTemporarily = 1, kBarDocked = 2 };

// The bar thickness at 96 DPI, scaled by the horizontal DPI for all four bars.
constexpr int kDockBarThickness96 = 18;
int DockBarThickness(unsigned dpiX);

struct DOCK_LAYOUT_INPUT {
    int width = 0;     // the host's client area
    int height = 0;
    int thickness = kDockBarThickness96;
    int states[kDockSideCount] = {};
    bool hasPanel[kDockSideCount] = {};
    SIZE panelSizes[kDockSideCount] = {}; // the panels' window sizes, which they keep
};

struct DOCK_LAYOUT {
    RECT bars[kDockSideCount];
    RECT panels[kDockSideCount]; // empty for a side without a panel
    RECT centre;
};

// The top and bottom bars span the width; a docked top or bottom panel pushes the left and
// right bars and panels inward; a docked panel takes its room from the centre, one shown
// temporarily lies over it. No size comes out negative.
DOCK_LAYOUT CalcDockLayout(const DOCK_LAYOUT_INPUT& input);

enum class DockBarEvent { Click, MouseEnter, Timer };
enum class DockBarAction { None, Dock, Hide, ShowTemporarily };

// What a bar knows when an event reaches it.
struct DOCK_BAR_INPUT {
    bool hasPanel = false;
    bool mainWindowActive = false;   // the application's main window is the active window
    bool captureInPanel = false;     // the capture is held by the panel or a window inside it
    bool cursorInBarOrPanel = false; // the cursor is over the bar's or the panel's window
    bool splitterDragging = false;   // the panel's inner edge is being dragged
};

struct DOCK_BAR_STEP {
    int state = kBarHidden;
    DockBarAction action = DockBarAction::None;
    bool startTimer = false;
    bool killTimer = false;
};

// A click docks the panel unless it is docked, which hides it; the pointer entering a hidden
// bar while the main window is active shows the panel temporarily and starts the timer; the
// timer hides a temporary panel the pointer, the capture and a drag have all left, and ends
// itself whenever the panel is no longer shown temporarily. Without a panel nothing changes.
DOCK_BAR_STEP StepDockBar(int state, DockBarEvent event, const DOCK_BAR_INPUT& input);

// The arrow of a bar with a panel: its bounding rectangle in the bar's client area and where
// it points (0 left, 1 right, 2 up, 3 down), outward when docked, inward otherwise.
struct DOCK_BAR_ARROW {
    RECT rect;
    int direction;
};
DOCK_BAR_ARROW DockBarArrow(int side, int state, int width, int height);

// The separator lines of a bar as filled rectangles (lineWidth thick, margin the small
// margin): the top and bottom bars draw a bracket towards the centre while hidden, the left
// and right bars a line along their inner side always.
std::vector<RECT> DockBarSeparators(int side, int state, int width, int height, int thickness, int lineWidth,
                                    int margin);

} // namespace CVCTRL
