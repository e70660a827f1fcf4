// Sizing and dressing plain child controls in the UI metrics of their window's display
// context: text widths measured on the window's device context, windows fitted to their
// text, the UI fonts for a window and its children, and combo-box drop widths.
#pragma once

#include <string>

#include "platform/appkit/combo_box.h"
#include "platform/appkit/wnd.h"
#include "platform/window/gdi.h"

namespace CVCTRL {

// The width of the text (null: the window's own) in the font (null: the window's) plus
// twice the padding, plus 1 when the window is enabled.
int CalcTextWidth(platform::appkit::CWnd* window, const char* text, platform::HFONT font, int padding);
// Fits the window's width to its text (a framework text window fits itself); the window
// stays inside its parent's client area and keeps its left edge (anchorStart) or its right
// edge. Returns the width the text needs, before that limit.
int FitWndToText(platform::appkit::CWnd* window, int padding, bool anchorStart);
// The UI fonts on the window and every descendant: combo boxes GDI font 5 with the text
// height as item height, group boxes the bold font 6, everything else font 5.
void ApplyUIFont(platform::appkit::CWnd* window);
// The drop-down becomes as wide as the widest item plus the gap, at least the combo box's
// width; returns that width (0 for a combo box without a window).
int FitComboDropWidth(platform::appkit::CComboBox* combo);

} // namespace CVCTRL
