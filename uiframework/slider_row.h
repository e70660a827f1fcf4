// Rows of the panels and dialogs, placed in the metrics of the window's display context: a
// slider row (label, slider and value edit that act as one control) and two text rows (a text
// with a check button after it, and a row built from the right: text, separator, control).
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/check_button.h"
#include "uiframework/label.h"
#include "uiframework/slider.h"
#include "uiframework/split_line.h"
#include "uiframework/value_edit.h"

namespace CVCTRL {

// The label's id and style in a slider row: right-aligned, centred vertically, cut with an
// ellipsis.
constexpr std::intptr_t kSliderRowLabelId = 0xFFFF;
constexpr UINT kSliderRowLabelStyle = 0x4202;

// Creates the three out of sight (at -100, 0) as children of the panel, the slider and the
// edit with the next two ids of the counter, and links them. False when one fails.
bool CreateSliderRow(CLabel& label, CSlider& slider, CValueEdit& edit, const std::string& text, HWND panel,
                     std::intptr_t& nextId);
// The same range on slider and edit: maximum at least minimum + 1, page step at most the
// span, whole numbers; the edit's value is clamped and shown again.
void SetSliderRange(CSlider& slider, CValueEdit& edit, int minimum, int maximum, int pageStep);
// Label, slider and edit across the width at `top`; the next row's top. Without a label or
// without the slider's or the edit's window nothing moves and `top` comes back.
int LayoutSliderRow(CLabel* label, CSlider* slider, CValueEdit* edit, int top, int width);
// The text at (left, top) fitted to its text, the check button right after it fitted the
// same way, both a row high; the right edge of the pair.
int LayoutTextAndCheck(CBaseWnd* text, CCheckButton* check, int top, int left);
// From the right: the text ending at `right`, the separator line (when given) left of it,
// the control left of that, each fitted to its text; the control's left edge.
int LayoutRightAlignedRow(CBaseWnd* control, CBaseWnd* text, CSplitVLine* line, int top, int right);

} // namespace CVCTRL
