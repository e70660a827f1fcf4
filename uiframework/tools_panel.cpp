#include "uiframework/tools_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/app.h"
#include "platform/gfx/effects.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/image_button.h"
#include "uiframework/panel_geometry.h"

namespace CVCTRL {

namespace {

constexpr char kCreateSource[] = "CVCTRL::CToolsPanel::CreateDeviceResources";
constexpr std::int64_t kStripColor = 21;

void Resize(HWND window, int width, int height)
{
    platform::SetWindowPos(window, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

CToolsPanel::CToolsPanel() : rows{RECT{2, 2, 2, 34}}
{
    splitLine.leftInset = 1;
    splitLine.rightInset = 1;
}

CToolsPanel::~CToolsPanel()
{
    if (m_hWnd && platform::IsWindow(m_hWnd))
        DestroyWindow();
}

std::int64_t CToolsPanel::AddTool(CDpiAwareImage* image, CDpiAwareImage* hotImage, std::uint16_t command,
                                  CSubPanel* panel, const std::string& toolTipText)
{
    if (!image || !hotImage || rows.empty())
        return -1;
    tagTOOL tool;
    tool.image = image;
    tool.hotImage = hotImage;
    tool.toolTipText = toolTipText;
    tool.command = command;
    tool.panel = panel;
    tool.rect = RECT{0, rows[0].top, 0, rows[0].bottom};
    tools.push_back(tool);
    if (toolTip.m_hWnd)
        toolTip.AddTool(this, toolTipText, tool.rect, command);
    LayoutTools();
    if (m_hWnd && platform::IsWindowVisible(m_hWnd))
        RedrawWnd(m_hWnd, false, nullptr, false);
    return std::int64_t(tools.size());
}

std::uint16_t CToolsPanel::GetCheckedCommand() const
{
    for (const tagTOOL& tool : tools)
        if (tool.checked)
            return tool.command;
    return 0;
}

int CToolsPanel::GetHeight(const UI_METRICS* m)
{
    const int t = ScaledPixel(m->dpiX), icon = m->ScaleX(32), g = m->ScaleX(2);
    int height = rowCount * (icon + t) + 2 * g;
    if (shownPanel && shownPanel->m_hWnd)
        height += shownPanel->GetHeight(m) + m->lineWidth;
    return height;
}

void CToolsPanel::LayoutTools()
{
    const int icon = GetMetrics()->ScaleX(32);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RECT& row = rows[r];
        int n = 0;
        for (const tagTOOL& tool : tools)
            if (tool.row == int(r))
                ++n;
        if (n == 0)
            continue;
        const double s = std::max(0.0, double((row.right - row.left) - n * icon) / (2.0 * n));
        int k = 0;
        for (tagTOOL& tool : tools) {
            if (tool.row != int(r))
                continue;
            const int x = k * icon + int(std::lround((2 * k + 1) * s));
            tool.rect = RECT{x, row.top, x + icon, row.top + icon};
            toolTip.SetToolRect(this, tool.command, tool.rect);
            ++k;
        }
    }
}

void CToolsPanel::OnLayout(int width, int /*height*/, const UI_METRICS* m)
{
    UpdateHeight(m);
    const int t = ScaledPixel(m->dpiX), icon = m->ScaleX(32), g = m->ScaleX(2);
    rows.resize(std::size_t(std::max(rowCount, 0)));
    for (int r = 0; r < int(rows.size()); ++r) {
        const int y = g + r * (icon + t);
        rows[std::size_t(r)] = RECT{g, y, width - g, y + icon};
    }
    LayoutTools();
    if (!shownPanel) {
        if (splitLine.m_hWnd)
            platform::ShowWindow(splitLine.m_hWnd, SW_HIDE);
        return;
    }
    const int top = (rows.empty() ? 0 : rows.back().bottom) + g;
    const int below = LayoutSplitLine(&splitLine, &top);
    if (splitLine.m_hWnd)
        platform::ShowWindow(splitLine.m_hWnd, SW_SHOW);
    if (shownPanel->m_hWnd)
        platform::SetWindowPos(shownPanel->m_hWnd, 0, t, below, width - 2 * t, shownPanel->GetHeight(m),
                               SWP_NOZORDER | SWP_NOACTIVATE);
}

void CToolsPanel::ShowToolPanel(CSubPanel* panel, bool show)
{
    if (!m_hWnd)
        return;
    const UI_METRICS* m = GetMetrics();
    const int t = ScaledPixel(m->dpiX), g = m->ScaleX(2);
    const int bottom = rows.empty() ? 0 : rows.back().bottom;
    RECT client{};
    platform::GetClientRect(m_hWnd, client);
    if (show && panel) {
        if (panel->colorIndex != colorIndex) {
            panel->colorIndex = colorIndex;
            if (panel->m_hWnd)
                platform::InvalidateRect(panel->m_hWnd, nullptr, false);
        }
        if (panel->m_hWnd)
            platform::SetWindowPos(panel->m_hWnd, 0, t, bottom + g, client.right - 2 * t, panel->GetHeight(m),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        else
            panel->Create(t, bottom + g, client.right - 2 * t, m_hWnd);
        panel->UpdateControls();
        if (panel->m_hWnd)
            platform::ShowWindow(panel->m_hWnd, SW_SHOW);
        shownPanel = panel->m_hWnd ? panel : nullptr;
    } else {
        if (panel && panel->m_hWnd)
            platform::ShowWindow(panel->m_hWnd, SW_HIDE);
        shownPanel = nullptr;
    }
    // The strip's height with or without the sub-panel, as GetHeight gives it, so a later DPI
    // change keeps the same height.
    const int height = GetHeight(m);
    if (height != client.bottom)
        Resize(m_hWnd, client.right, height);
    else
        OnLayout(client.right, client.bottom, m);
}

void CToolsPanel::SendToolCommand(std::uint16_t command)
{
    if (platform::appkit::CWnd* main = platform::appkit::AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command, 0);
}

void CToolsPanel::SetToolCheck(std::int64_t index, bool check, bool notify)
{
    if (check && checkedIndex >= 0 && checkedIndex != index)
        SetToolCheck(checkedIndex, false, notify);
    if (index < 0 || index >= std::int64_t(tools.size()))
        return;
    tagTOOL& tool = tools[std::size_t(index)];
    if ((tool.checked != 0) != check) {
        ShowToolPanel(tool.panel, check);
        tool.checked = check ? 1 : 0;
        if (notify)
            SendToolCommand(tool.command);
    }
    if (check)
        checkedIndex = index;
    else if (checkedIndex == index)
        checkedIndex = -1; // unchecking another tool leaves the checked one known
    RedrawWnd(m_hWnd, false, nullptr, false);
}

void CToolsPanel::CloseTool(std::int64_t index)
{
    if (index < 0 || index >= std::int64_t(tools.size()))
        return;
    tagTOOL& tool = tools[std::size_t(index)];
    ShowToolPanel(tool.panel, false);
    tool.checked = 0;
    checkedIndex = -1;
    SendToolCommand(tool.command);
    RedrawWnd(m_hWnd, false, nullptr, false);
}

std::int64_t CToolsPanel::ToolAt(POINT point) const
{
    for (std::size_t i = 0; i < tools.size(); ++i)
        if (Contains(tools[i].rect, point))
            return std::int64_t(i);
    return -1;
}

bool CToolsPanel::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CFixedHeightPanel::OnInitWindow(metrics, scheme))
        return false;
    colorIndex = kStripColor;
    for (const tagTOOL& tool : tools)
        toolTip.AddTool(this, tool.toolTipText, tool.rect, tool.command);
    return splitLine.Create((rows.empty() ? 0 : rows[0].bottom) + 2, m_hWnd);
}

void CToolsPanel::OnDestroyWnd()
{
    tools.clear();
    checkedIndex = -1;
    hotIndex = -1;
    shownPanel = nullptr;
    CFixedHeightPanel::OnDestroyWnd();
}

HRESULT CToolsPanel::CreateDeviceResources()
{
    if (HRESULT hr = CFixedHeightPanel::CreateDeviceResources(); Failed(hr))
        return ReportButtonFailure(kCreateSource, hr, "super");
    std::shared_ptr<platform::gfx::DrawingContext> drawing;
    const HRESULT hr = CreateButtonRenderer(device, iconRenderer, drawing);
    return Failed(hr) ? ReportButtonFailure(kCreateSource, hr, "iconRenderer") : hr;
}

void CToolsPanel::DiscardDeviceResources()
{
    iconRenderer.DiscardDeviceResources();
    CFixedHeightPanel::DiscardDeviceResources();
}

void CToolsPanel::OnColorContextChanged(const CWICColorContext* displayContext)
{
    SetButtonRendererColor(iconRenderer, displayContext);
}

void CToolsPanel::DrawIcon(platform::gfx::RenderTarget* dc, const CDpiAwareImage* image, const RECT& rect,
                           const UI_METRICS* metrics)
{
    if (!image || !image->Get(96) || !iconRenderer.GetOutput())
        return;
    const __DPIAWAREBITMAP* step = image->Find(metrics->dpiX);
    if (!step || !step->bitmap)
        return;
    const auto icon = float(metrics->ScaleX(32));
    if (Failed(iconRenderer.SetBitmap(AsBitmapSource(step->bitmap))) || Failed(iconRenderer.SetOutputSize(icon, icon)))
        return;
    dc->DrawImage(*iconRenderer.GetOutput(), {float(rect.left), float(rect.top)},
                  platform::gfx::InterpolationMode::Linear);
}

void CToolsPanel::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                 const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CFixedHeightPanel::FillBackground(dc, width, height, update, metrics, scheme);
    if (!metrics)
        return;
    FillFrameRects(this, dc, width, height, SchemeColor(scheme, 19), SchemeColor(scheme, std::size_t(colorIndex)));
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const tagTOOL& tool = tools[i];
        const bool lit = tool.checked || std::int64_t(i) == hotIndex;
        DrawIcon(dc, lit ? tool.hotImage : tool.image, tool.rect, metrics);
    }
}

LRESULT CToolsPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_MOUSEMOVE: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        if (const std::int64_t hot = ToolAt(point); hot != hotIndex) {
            hotIndex = hot;
            RedrawWnd(m_hWnd, false, nullptr, false);
        }
        return result;
    }
    case WM_MOUSELEAVE: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        if (hotIndex >= 0) {
            hotIndex = -1;
            RedrawWnd(m_hWnd, false, nullptr, false);
        }
        return result;
    }
    case WM_LBUTTONDOWN: {
        const LRESULT result = CFixedHeightPanel::WindowProc(message, wParam, lParam);
        const std::int64_t index = ToolAt(point);
        if (index < 0)
            return result;
        const tagTOOL& tool = tools[std::size_t(index)];
        if (tool.panel) {
            SetToolCheck(index, !tool.checked, true);
        } else {
            const std::uint16_t command = tool.command;
            if (checkedIndex >= 0 && checkedIndex != index)
                CloseTool(checkedIndex);
            SendToolCommand(command);
        }
        return result;
    }
    case kMsgCloseRequest:
        CloseTool(checkedIndex);
        return 1;
    default: break;
    }
    return CFixedHeightPanel::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
