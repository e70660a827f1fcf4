#include "uiframework/slider_row.h"

#include <algorithm>

#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr int kFitMaximum = 65535;

// The window's place in its parent's client area.
RECT PlaceInParent(HWND window)
{
    RECT rect{};
    platform::GetWindowRect(window, rect);
    POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
    platform::ScreenToClient(platform::GetParent(window), a);
    platform::ScreenToClient(platform::GetParent(window), b);
    return {a.x, a.y, b.x, b.y};
}

} // namespace

bool CreateSliderRow(CLabel& label, CSlider& slider, CValueEdit& edit, const std::string& text, HWND panel,
                     std::intptr_t& nextId)
{
    const DISPLAY_CONTEXT* governing = GetDisplayContext(platform::appkit::CWnd::FromHandlePermanent(panel));
    const int rowHeight = governing->metrics ? governing->metrics->rowHeight : 16;
    bool made = label.Create(text, kSliderRowLabelStyle, {-100, 0, 0, rowHeight}, panel, kSliderRowLabelId);
    made = slider.Create(-100, 0, 100, panel, nextId++) && made;
    made = edit.Create(-100, 0, 100, panel, nextId++) && made;
    slider.Connect(&label, &edit);
    return made;
}

void SetSliderRange(CSlider& slider, CValueEdit& edit, int minimum, int maximum, int pageStep)
{
    slider.SetRange(minimum, maximum, pageStep);
    edit.minimum = slider.minimum;
    edit.maximum = slider.maximum;
    edit.step = slider.wheelStep;
    edit.value = std::clamp(edit.value, edit.minimum, edit.maximum);
    edit.decimals = 0;
    edit.scale = 1.0;
    edit.UpdateText();
}

int LayoutSliderRow(CLabel* label, CSlider* slider, CValueEdit* edit, int top, int width)
{
    if (!label || !slider || !slider->m_hWnd || !edit || !edit->m_hWnd)
        return top;
    const UI_METRICS& m = *slider->GetMetrics();
    const int sliderLeft = m.labelWidth + 2 * m.gap + m.margin;
    const int editLeft = width - m.valueEditWidth - m.margin;
    platform::MoveWindow(label->m_hWnd, m.margin, top, m.labelWidth, m.rowHeight, true);
    platform::MoveWindow(slider->m_hWnd, sliderLeft, top, editLeft - sliderLeft - m.gap, m.rowHeight, true);
    platform::MoveWindow(edit->m_hWnd, editLeft, top, m.valueEditWidth, m.rowHeight, true);
    return top + m.rowHeight + m.gap;
}

int LayoutTextAndCheck(CBaseWnd* text, CCheckButton* check, int top, int left)
{
    int right = left;
    for (CBaseWnd* part : {text, static_cast<CBaseWnd*>(check)}) {
        if (!part || !part->m_hWnd)
            continue;
        const UI_METRICS* metrics = part->GetMetrics();
        const RECT now = PlaceInParent(part->m_hWnd);
        platform::MoveWindow(part->m_hWnd, right, top, now.right - now.left, metrics->rowHeight, false);
        right += part->FitToText(metrics, true, 0, kFitMaximum);
    }
    return right;
}

int LayoutRightAlignedRow(CBaseWnd* control, CBaseWnd* text, CSplitVLine* line, int top, int right)
{
    const auto fitFromRight = [top](CBaseWnd* part, int edge) {
        if (!part || !part->m_hWnd)
            return 0;
        const UI_METRICS* metrics = part->GetMetrics();
        const RECT now = PlaceInParent(part->m_hWnd);
        const int width = now.right - now.left;
        platform::MoveWindow(part->m_hWnd, edge - width, top, width, metrics->rowHeight, false);
        return part->FitToText(metrics, false, 0, kFitMaximum);
    };
    CBaseWnd* measured = text && text->m_hWnd ? text : control;
    if (!measured || !measured->m_hWnd)
        return right;
    const UI_METRICS& m = *measured->GetMetrics();
    const int textWidth = fitFromRight(text, right);
    const int lineLeft = right - textWidth - m.lineWidth - m.margin;
    if (line)
        PlaceSplitVLine(line, lineLeft, top);
    const int controlRight = lineLeft - m.margin;
    return controlRight - fitFromRight(control, controlRight);
}

} // namespace CVCTRL
