// The arithmetic of the top bar: its height, where each control sits for a width and a DPI,
// which controls are enabled, shown and checked for the application's state, the command
// each button stands for and the texts of its tooltips. Kept apart from the window so each
// rule can be checked with numbers.
//
// Lengths are given at 96 DPI and scaled like the framework's metrics (horizontal ones by
// the horizontal DPI, vertical ones by the vertical DPI, halves away from zero). The plug-in
// mode is the filter run in which the host shows the program's window: no file commands,
// OK and Cancel instead.
#pragma once

#include <string>

#include "platform/system/rect.h"
#include "uiframework/ui_metrics.h"

// The metrics the layout reads, taken from the framework's record.
struct TOP_BAR_METRICS {
    unsigned dpiX = 96;
    unsigned dpiY = 96;
    int smallMargin = 2;    // the record's border width
    int gap = 6;            // the record's margin
    int rowStep = 30;       // the record's bar height
    int rowHeight = 16;     // the record's row height
    int controlHeight = 20; // the record's control height
};
TOP_BAR_METRICS TopBarMetrics(const CVCTRL::UI_METRICS* metrics);

// The panel's height: a row step, a row and 10 px.
int TopBarHeight(const TOP_BAR_METRICS& m);

// The widths the texts of the batch button, the three tabs and the new-version link need.
struct TOP_BAR_TEXT_WIDTHS {
    int batch = 0;
    int fitting = 0;
    int makeover = 0;
    int reshape = 0;
    int link = 0;
};

// Every control's rectangle in the panel; an empty rectangle for a control the mode does not
// place (open, save, save as, install and batch in the plug-in mode; OK and Cancel outside it).
struct TOP_BAR_LAYOUT {
    RECT logo{};
    RECT open{}, save{}, saveAs{}, undo{}, redo{}, help{}, about{}, plugin{};
    RECT batch{};
    RECT ok{}, cancel{};
    RECT fitting{}, firstArrow{}, makeover{}, secondArrow{}, reshape{};
    RECT link{};
};

// The layout for the client size: the logo and the image buttons from the left, the tabs
// right-aligned (before OK in the plug-in mode), the link above the tabs at the right.
TOP_BAR_LAYOUT ComputeTopBarLayout(const TOP_BAR_METRICS& m, int width, int height, bool pluginMode,
                                   const TOP_BAR_TEXT_WIDTHS& texts);

// What UpdateButtons reads of the application.
struct TOP_BAR_STATE {
    int step = 0; // 0 no photo, 1 key points, 2 face points, 3 make-over, 4 reshape
    bool modified = false;
    int faces = 0;
    bool pluginMode = false;
    bool canUndo = false;
    bool canRedo = false;
};

enum TOP_BAR_TAB : int { kTabNone = -1, kTabFitting = 0, kTabMakeover = 1, kTabReshape = 2 };

// What UpdateButtons sets. Open, batch, help, about and the link are always enabled.
struct TOP_BAR_BUTTONS {
    bool saveEnabled = false;
    bool saveAsEnabled = false;
    bool undoEnabled = false;
    bool redoEnabled = false;
    bool fittingEnabled = false;
    bool firstArrowEnabled = false;
    bool makeoverEnabled = false;
    bool secondArrowEnabled = false;
    bool reshapeEnabled = false;
    bool batchShown = false;
    bool okShown = false;
    int checkedTab = kTabNone; // kTabNone: the check marks stay as they are
};
TOP_BAR_BUTTONS DecideTopBarButtons(const TOP_BAR_STATE& state);

// The step the fitting tab goes to: the key points until the face points were reached.
int FittingTabStep(int highestStep);

// The application command of a button of the bar; 0 for a control that has none.
unsigned TopBarCommand(int controlId);

// A tooltip: the bracketed shortcut (none when empty) immediately followed by the text, then
// an ellipsis when the command opens a dialog and the text does not end with one already.
std::string TopBarTooltip(const std::string& shortcut, const std::string& text, bool opensDialog);

// Whether the download link may open the address: an http or https address with a host part.
bool IsWebPageAddress(const std::string& address);
