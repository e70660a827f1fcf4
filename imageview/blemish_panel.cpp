#include "imageview/blemish_panel.h"

#include <algorithm>
#include <cmath>

#include "foundation/dictionary.h"
#include "imageview/tool_size.h"
#include "uiframework/slider_row.h"

namespace CVCTRL {

namespace {

constexpr int kSizeMinimum = 1;
constexpr int kSizeMaximum = 100;
constexpr int kSliderStep = 5;
// The smallest spot radius; the tool's size curve spans from it to the largest radius.
constexpr double kMinRadius = 2.0;

} // namespace

CBlemishPanel::CBlemishPanel() { footerCommands = {kCmdApply, kCmdReset, kCmdCancel}; }

int CBlemishPanel::SizeOfRadius(double radius, double maxRadius, int fallback)
{
    if (!(maxRadius > kMinRadius) || !std::isfinite(radius))
        return fallback;
    const double share = (radius - kMinRadius) / (maxRadius - kMinRadius);
    // nearbyint rounds half to even in the default rounding mode.
    const double size = std::nearbyint(IMGWND_TOOL::ToolSizeFromShare(share));
    return static_cast<int>(std::clamp(size, double(kSizeMinimum), double(kSizeMaximum)));
}

int CBlemishPanel::GetHeight(const UI_METRICS* m)
{
    // Margin, two rows, the line, the footer row, margin.
    return m->margin + 2 * (m->rowHeight + m->gap) + m->lineWidth + m->margin + m->rowHeight + m->margin;
}

bool CBlemishPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CSubPanel::OnInitWindow(metrics, scheme))
        return false;
    localization::dictionary& texts = localization::GetDictionary();
    std::intptr_t nextId = 1000;
    if (CreateSliderRow(m_sizeLabel, m_sizeSlider, m_sizeEdit, texts.GetText("IDS_SIZE"), m_hWnd, nextId)) {
        m_sizeSlider.Connect(&m_sizeLabel, &m_sizeEdit);
        SetSliderRange(m_sizeSlider, m_sizeEdit, kSizeMinimum, kSizeMaximum, kSliderStep);
    }
    if (CreateSliderRow(m_opacityLabel, m_opacitySlider, m_opacityEdit, texts.GetText("IDS_OPACITY"), m_hWnd,
                        nextId)) {
        m_opacitySlider.Connect(&m_opacityLabel, &m_opacityEdit);
        SetSliderRange(m_opacitySlider, m_opacityEdit, kSizeMinimum, kSizeMaximum, kSliderStep);
    }
    m_separator.Create(0, m_hWnd);
    UpdateControls();
    return true;
}

void CBlemishPanel::OnLayout(int width, int height, const UI_METRICS* m)
{
    CSubPanel::OnLayout(width, height, m);
    int top = m->margin;
    top = LayoutSliderRow(&m_sizeLabel, &m_sizeSlider, &m_sizeEdit, top, width);
    top = LayoutSliderRow(&m_opacityLabel, &m_opacitySlider, &m_opacityEdit, top, width);
    if (const int below = LayoutSplitLine(&m_separator, &top))
        top = below;
    LayoutFooterRow(top + m->margin, width - m->margin);
}

void CBlemishPanel::UpdateControls()
{
    if (!m_hWnd || !m_tool)
        return;
    m_sizeSlider.SetValue(m_tool->m_size);
    m_opacitySlider.SetValue(m_tool->m_opacity);
}

void CBlemishPanel::OnToolNotify(int code)
{
    if (!m_tool)
        return;
    m_updating = 1;
    switch (code) {
    case kToolChangeEnded: m_sizeSlider.SetValue(m_tool->m_size); break;
    case kToolItemsReset: {
        const std::int64_t selected = m_tool->m_selected;
        if (selected >= 0 && selected < static_cast<std::int64_t>(m_tool->m_blemishes.size())) {
            const ImageProcess::BLEMISH& spot = m_tool->m_blemishes[static_cast<std::size_t>(selected)];
            m_sizeSlider.SetValue(SizeOfRadius(spot.radius, m_tool->m_maxRadius, m_tool->m_size));
            m_opacitySlider.SetValue(static_cast<int>(std::nearbyint(spot.opacity * 100.0)));
        } else {
            m_sizeSlider.SetValue(m_tool->m_size);
            m_opacitySlider.SetValue(m_tool->m_opacity);
        }
        break;
    }
    case kToolApplyRequested: SendCloseRequest(m_hWnd); break;
    default: break;
    }
    m_updating = 0;
}

void CBlemishPanel::OnCancel()
{
    if (!m_tool)
        return;
    IMGWND_TOOL::CBlemishTool& tool = *m_tool;
    if (!tool.m_blemishesAtAttach.empty()) {
        tool.m_blemishes = tool.m_blemishesAtAttach;
        tool.m_blemishInfo.resize(tool.m_blemishes.size());
        // A selection or hover past the restored list would point at nothing.
        const auto count = static_cast<std::int64_t>(tool.m_blemishes.size());
        if (tool.m_selected >= count) {
            tool.m_selected = -1;
            for (auto& info : tool.m_blemishInfo)
                info.selected = 0;
        }
        if (tool.m_hovered >= count)
            tool.m_hovered = -1;
        tool.OnZoomChanged();
    } else {
        tool.Reset();
    }
}

void CBlemishPanel::OnScroll(UINT code, HWND slider)
{
    CImageWnd* view = View();
    if (code == SB_ENDSCROLL) {
        if (view)
            view->EndPreview();
        return;
    }
    if (m_updating || !m_tool)
        return;
    if (view)
        view->BeginPreview();
    if (slider == m_sizeSlider.m_hWnd && slider)
        m_tool->SetSize(m_sizeSlider.value);
    else if (slider == m_opacitySlider.m_hWnd && slider)
        m_tool->SetOpacity(m_opacitySlider.value);
    if (view)
        view->UpdatePreview();
}

void CBlemishPanel::OnEditNotify(HWND edit, UINT code)
{
    if (!m_tool || !edit)
        return;
    const bool size = edit == m_sizeEdit.m_hWnd;
    if (!size && edit != m_opacityEdit.m_hWnd)
        return;
    CImageWnd* view = View();
    switch (code) {
    case kValueEditFocused:
        if (view)
            view->BeginPreview();
        break;
    case kValueEditLeft:
        if (view)
            view->EndPreview();
        break;
    case kValueEditChanged:
        if (size)
            m_tool->SetSize(m_sizeEdit.value);
        else
            m_tool->SetOpacity(m_opacityEdit.value);
        if (view)
            view->UpdatePreview();
        break;
    default: break;
    }
}

LRESULT CBlemishPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IMGWNDTOOL_NOTIFY: OnToolNotify(static_cast<int>(wParam)); return 0;
    case WM_HSCROLL: {
        const LRESULT result = CSubPanel::WindowProc(message, wParam, lParam);
        OnScroll(LOWORD(wParam), static_cast<HWND>(lParam));
        return result;
    }
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam))
            OnEditNotify(header->hwndFrom, header->code);
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCmdReset:
            if (m_tool)
                m_tool->Reset();
            return 0;
        case kCmdCancel:
            OnCancel();
            OnCancelCommand();
            return 0;
        default: break;
        }
        break;
    default: break;
    }
    return CSubPanel::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
