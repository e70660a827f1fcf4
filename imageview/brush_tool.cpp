#include "imageview/brush_tool.h"

#include <algorithm>
#include <cmath>

#include "foundation/diagnostics.h"
#include "imageview/tool_cursor.h"
#include "imageview/tool_panel_hooks.h"
#include "imageview/tool_size.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"

namespace CVCTRL::IMGWND_TOOL {

CBrushTool::CBrushTool() : m_currentSetting(&m_setting), m_previewCallback(&ForwardPreview)
{
    m_name = kToolNameBrush;
    m_uniqueName = 1;
    m_eventMask = 0x2615E74;
    m_canvases.resize(1);
    m_currentCanvas = &m_canvases[0];
    m_colorRange.Empty();
}

CBrushTool::~CBrushTool()
{
    StopThreads();
    DestroyDrawnCursor(m_cursor);
}

void CBrushTool::ForwardPreview(CBrushTool* tool, CImageDataInfo* destination, const CImageDataInfo* source,
                                CSelectedRegion* /*mask*/, int left, int top)
{
    CImageWnd* view = tool->m_owner;
    if (view && view->m_previewCallback)
        view->m_previewCallback(view, destination, source, std::min(view->m_scale, 1.0), left, top,
                                view->m_previewSource);
}

void CBrushTool::RerunPreview()
{
    if (!m_owner || !m_owner->HasImage() || !m_owner->m_previewSource)
        return;
    m_owner->RunPreviewPass();
}

void CBrushTool::SetCursorNow()
{
    UpdateCursor();
    if (m_owner)
        m_owner->SetViewCursor(m_cursor);
}

// ---- Settings, radii and cursor ----

void CBrushTool::UpdateBrush()
{
    if (!m_owner || !m_owner->HasImage())
        return;
    const BRUSHSETTING& s = *m_currentSetting;
    const RECT monitor = m_owner->GetContextInUse()->profile->monitorRect;
    const double shorter = std::min(monitor.right - monitor.left, monitor.bottom - monitor.top);
    const double r = ToolSizeCurve(s.size) * shorter * 0.125;
    const double R = s.feather * 0.01 * r + r;
    const double scale = m_owner->m_scale;
    m_innerRadius = r / scale;
    m_outerRadius = R / scale;
    if (s.erase != m_cursorErase || r != m_cursorInner || R != m_cursorOuter || IsDpiChanging(m_owner->m_hWnd)) {
        m_cursorErase = s.erase;
        m_cursorInner = r;
        m_cursorOuter = R;
        SetCursorNow();
    }
    life_lock hold(m_paramLock);
    m_requestedStamp = {m_innerRadius, m_outerRadius, s.opacity};
    m_requestedZoomedStamp = m_owner->m_zoomedOut ? STAMP_PARAMS{r, R, s.opacity} : m_requestedStamp;
}

HCURSOR CBrushTool::UpdateCursor()
{
    CFunctionTimeCost cost("CVCTRL::IMGWND_TOOL::CBrushTool::UpdateCursor");
    DestroyDrawnCursor(m_cursor);
    if (!m_owner || !m_owner->HasImage())
        return 0;
    const COLOR_SCHEME* scheme = m_owner->GetColorScheme();
    if (!scheme || scheme->entries.size() < 3)
        return 0;
    const float c = static_cast<float>(m_owner->GetMetrics()->dpiX) / 96.0f;
    const auto r = static_cast<float>(m_cursorInner), R = static_cast<float>(m_cursorOuter);
    int size = static_cast<int>(std::ceil(2 * std::max(7 * c, R) + 3 * c));
    if (size % 2 == 0)
        ++size;
    const float f = static_cast<float>(size) / 2.0f;
    const platform::gfx::SolidColorBrush dark(scheme->entries[2]), light(scheme->entries[1]);
    m_cursor = DrawnCursor(size, [&](platform::gfx::RenderTarget& dc) {
        if (r >= 10 * c) {
            const platform::gfx::Ellipse inner{{f, f}, r, r};
            dc.DrawEllipse(inner, dark, 3 * c);
            dc.DrawEllipse(inner, light, c);
            if (R > r + 3 * c) {
                const double length = 2 * M_PI * R;
                const int dashes = std::max(8, static_cast<int>(std::ceil(length / (24 * c))));
                DrawDashedCircle(dc, {f, f}, R, dashes, dark, 3 * c);
                DrawDashedCircle(dc, {f, f}, R, dashes, light, c);
            }
        }
        const float e = 7 * c + 0.5f;
        DrawToolLine(dc, {f - e, f}, {f + e, f}, dark, 3 * c);
        DrawToolLine(dc, {f, f - e}, {f, f + e}, dark, 3 * c);
        DrawToolLine(dc, {f - e + c, f}, {f + e - c, f}, light, c);
        DrawToolLine(dc, {f, f - e + c}, {f, f + e - c}, light, c);
    });
    return m_cursor;
}

void CBrushTool::DrawCursorMark(platform::gfx::RenderTarget& dc, const platform::gfx::SolidColorBrush& outline,
                                float outlineWidth, const platform::gfx::SolidColorBrush& inner, float innerWidth,
                                int size, float centre)
{
    const int erase = m_currentSetting->erase;
    if (erase != 0 && erase != 1)
        return;
    int half = std::min(size - 2, 7);
    if (half < 4)
        half = 3;
    const auto h = static_cast<float>(half);
    const platform::gfx::AntialiasMode previous = dc.GetAntialiasMode();
    dc.SetAntialiasMode(platform::gfx::AntialiasMode::Aliased);
    for (int pass = 0; pass < 2; ++pass) {
        const platform::gfx::SolidColorBrush& brush = pass == 0 ? outline : inner;
        const float width = pass == 0 ? outlineWidth : innerWidth;
        DrawToolLine(dc, {centre - h, centre}, {centre + h, centre}, brush, width);
        if (erase == 0)
            DrawToolLine(dc, {centre, centre - h}, {centre, centre + h}, brush, width);
    }
    dc.SetAntialiasMode(previous);
}

int CBrushTool::OnSetCursor(POINT /*point*/)
{
    if (!m_owner || m_owner->m_rButtonDown)
        return 0;
    if (!m_cursor)
        UpdateCursor();
    m_owner->m_hCursor = m_cursor;
    return 1;
}

int CBrushTool::OnMouseWheel(WPARAM flags, std::int16_t delta, POINT /*screen*/)
{
    const int step = delta > 0 ? 2 : -2;
    BRUSHSETTING& s = *m_currentSetting;
    if (flags & MK_SHIFT)
        s.feather = std::clamp(s.feather + step, 0, 100);
    else if (flags == 0)
        s.size = std::clamp(s.size + step, 1, 100);
    else
        return 0;
    UpdateBrush();
    Notify(kToolChanged, 0);
    return 1;
}

void CBrushTool::SetProperty(int id, int value)
{
    if (static_cast<std::uint8_t>(id) != VK_SHIFT)
        return;
    m_shiftAutoMask = value;
    Notify(kToolChanged, 0);
}

void CBrushTool::ResetModifierKeys()
{
    m_keyStates[VK_CONTROL] = 0;
    m_keyStates[VK_SHIFT] = 0;
    m_keyStates[VK_MENU] = 0;
    OnTimer(kKeyTimer);
}

int CBrushTool::OnTimer(std::uintptr_t id)
{
    if (id != kKeyTimer)
        return 0;
    if (m_strokeActive)
        return 1;
    for (const UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU}) {
        const std::int32_t pressed = platform::GetKeyState(key) < 0 ? 1 : 0;
        std::int32_t& known = m_keyStates[static_cast<std::uint8_t>(key)];
        if (pressed != known) {
            known = pressed;
            SetProperty(static_cast<int>(key), pressed);
        }
    }
    return 1;
}

int CBrushTool::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (key != VK_ESCAPE || m_strokeActive)
        return 0;
    if (const auto close = ToolPanelHooks().closePanel; close && m_notifyWnd)
        close(m_notifyWnd);
    return 1;
}

void CBrushTool::OnMouseEnter(WPARAM /*flags*/, POINT /*point*/)
{
    if (m_owner)
        m_owner->Redraw(false, false);
}

int CBrushTool::OnLButtonDown(WPARAM /*flags*/, POINT point)
{
    BeginStroke(point);
    return 1;
}

int CBrushTool::OnLButtonUp(WPARAM /*flags*/, POINT /*point*/)
{
    if (!m_strokeActive)
        return 0;
    EndStroke();
    return 1;
}

int CBrushTool::OnLDragBegin(WPARAM /*flags*/, POINT /*point*/) { return m_strokeActive ? 1 : 0; }

// ---- Canvas ----

void CBrushTool::RefreshZoomedCanvas()
{
    if (!m_owner)
        return;
    for (CANVASDATA& c : m_canvases) {
        if (m_owner->m_zoomedOut && c.canvas.IsValid())
            c.canvas.Scale(c.zoomedCanvas, m_owner->m_scale);
        else
            c.zoomedCanvas.Clear();
    }
}

void CBrushTool::SetRegion(const CSelectedRegion* region)
{
    if (!m_owner || !m_owner->HasImage())
        return;
    const int w = m_owner->m_imageWidth, h = m_owner->m_imageHeight;
    CANVASDATA& c = *m_currentCanvas;
    if (region && region->IsValid()) {
        c.source = region;
        if (region->x == 0 && region->y == 0 && region->mask.width == w && region->mask.height == h) {
            c.canvas.CopyFrom(*region);
        } else {
            c.canvas.Create(0, 0, w, h, 0);
            region->mask.CopyRect(c.canvas.mask, region->x, region->y, 0, 0, region->mask.width,
                                  region->mask.height);
        }
    } else {
        c.source = nullptr;
        c.canvas.Create(0, 0, w, h, 0);
    }
    RefreshZoomedCanvas();
    RerunPreview();
}

void CBrushTool::SetMask(CSelectedRegion& region)
{
    CANVASDATA& c = *m_currentCanvas;
    CSelectedRegionMask exchanged;
    exchanged = std::move(region.mask);
    region.mask = std::move(c.canvas.mask);
    c.canvas.mask = std::move(exchanged);
    RefreshZoomedCanvas();
    RerunPreview();
}

void CBrushTool::ClearCanvas()
{
    for (CANVASDATA& c : m_canvases) {
        c.source = nullptr;
        c.canvas.Clear();
        c.zoomedCanvas.Clear();
        c.modified = 0;
    }
}

void CBrushTool::Reset()
{
    CANVASDATA& c = *m_currentCanvas;
    if (!c.modified && c.canvas.IsValid())
        return;
    c.modified = 0;
    SetRegion(c.source);
}

// ---- View events ----

void CBrushTool::OnImageSet()
{
    UpdateBrush();
    OnZoomChanged();
    if (m_owner)
        m_owner->Redraw(false, false);
}

void CBrushTool::OnZoomChanged()
{
    UpdateBrush();
    RefreshZoomedCanvas();
}

void CBrushTool::OnSize(int /*width*/, int /*height*/) { UpdateBrush(); }

void CBrushTool::ProcessPreview(CImageDataInfo* destination, const CImageDataInfo* source, int left, int top)
{
    if (m_previewCallback == &ForwardPreview || !m_previewCallback || !m_previewEnabled || !m_owner)
        return;
    CANVASDATA& c = *m_currentCanvas;
    if (!c.modified && !c.source)
        return;
    CSelectedRegion& region = m_owner->m_previewZoomed ? c.zoomedCanvas : c.canvas;
    if (!region.IsValid())
        return;
    region.x = -left;
    region.y = -top;
    m_previewCallback(this, destination, source, &region, left, top);
    region.x = 0;
    region.y = 0;
}

// ---- Attach and detach ----

void CBrushTool::Attach(CImageWnd* view)
{
    IImageWndTool::Attach(view);
    ResetModifierKeys();
    if (view && view->m_hWnd)
        platform::SetTimer(view->m_hWnd, kKeyTimer, 40);
    {
        std::lock_guard<std::mutex> hold(m_runningLock);
        m_stampThreadRunning = 1;
    }
    m_stampThread.Start([this] { return BrushStampThread(this); }, false, platform::kPriorityBelowNormal);
    m_quit.Reset();
    m_exited.Reset();
    m_strokeStart.Reset();
    m_strokeThread.Start([this] { return BrushStrokeThread(this); }, false, platform::kPriorityNormal);
    m_tracker.start.reset();
    m_tracker.stop.reset();
    m_tracker.Attach();
    m_threadsRunning = true;
    RerunPreview();
}

void CBrushTool::StopThreads()
{
    if (!m_threadsRunning)
        return;
    m_threadsRunning = false;
    m_quit.Set();
    if (m_strokeThread.Started()) {
        m_exited.Wait(-1);
        m_strokeThread.Wait(-1);
        m_strokeThread.Close();
    }
    {
        std::lock_guard<std::mutex> hold(m_stopLock);
        m_stopRequest = 1;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_runningLock);
            if (!m_stampThreadRunning)
                break;
        }
        platform::Event pause;
        pause.Wait(50);
    }
    {
        std::lock_guard<std::mutex> hold(m_stopLock);
        m_stopRequest = 0;
    }
    if (m_stampThread.Started()) {
        m_stampThread.Wait(-1);
        m_stampThread.Close();
    }
    m_tracker.Detach();
}

void CBrushTool::Detach()
{
    StopThreads();
    if (m_owner && m_owner->m_hWnd)
        platform::KillTimer(m_owner->m_hWnd, kKeyTimer);
    ResetModifierKeys();
    DestroyDrawnCursor(m_cursor);
    IImageWndTool::Detach();
    ClearCanvas();
}

} // namespace CVCTRL::IMGWND_TOOL
