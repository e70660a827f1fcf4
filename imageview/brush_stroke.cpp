// The stroke engine of the brush: the hand-off between the window thread and the stroke
// thread, the pixel walk, stamping and blending, and the rendering of what changed.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/diagnostics.h"
#include "imageview/brush_tool.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/system/clock.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"

namespace CVCTRL::IMGWND_TOOL {
namespace {

constexpr std::int32_t kEmptyLow = 65535, kEmptyHigh = -65535;

bool IsSet(platform::Event& event, std::int64_t milliseconds = 0)
{
    return event.Wait(milliseconds) == platform::WaitResult::Signaled;
}

IntRect Intersect(const IntRect& a, const IntRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void Grow(IntRect& into, const IntRect& add)
{
    if (add.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = add;
        return;
    }
    into = {std::min(into.left, add.left), std::min(into.top, add.top), std::max(into.right, add.right),
            std::max(into.bottom, add.bottom)};
}

IntRect RectOf(const CSelectedRegion& region)
{
    return {region.x, region.y, region.x + region.mask.width, region.y + region.mask.height};
}

// n / 32768 rounded to nearest, halves away from zero.
std::int32_t RoundedShift15(std::int64_t n)
{
    return n >= 0 ? static_cast<std::int32_t>((n + 16384) >> 15) : -static_cast<std::int32_t>((-n + 16384) >> 15);
}

// Blue, green, red of a pixel in 16-bit units.
void Read16(const CImageDataInfo& image, int x, int y, std::int32_t bgr[3])
{
    const unsigned char* p = image.GetPixelPtr(x, y);
    for (int c = 0; c < 3; ++c) {
        const int channel = image.channels >= 3 ? c : 0;
        bgr[c] = image.bytesPerChannel == 2 ? reinterpret_cast<const std::uint16_t*>(p)[channel]
                                            : p[channel] * 257;
    }
}

std::uint16_t* MaskAt(CSelectedRegionMask& mask, int x, int y)
{
    return reinterpret_cast<std::uint16_t*>(mask.GetPixelPtr(x, y));
}

const std::uint16_t* MaskAt(const CSelectedRegionMask& mask, int x, int y)
{
    return reinterpret_cast<const std::uint16_t*>(mask.GetPixelPtr(x, y));
}

} // namespace

// ---- Colour ----

void CBrushTool::COLOR_RANGE::Empty()
{
    for (int i = 0; i < 4; ++i) {
        lo[i] = kEmptyLow;
        hi[i] = kEmptyHigh;
    }
}

void CBrushTool::COLOR_RANGE::Add(const std::int32_t ycc[3])
{
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], ycc[i]);
        hi[i] = std::max(hi[i], ycc[i]);
    }
}

void CBrushTool::ColorOf(std::int32_t b, std::int32_t g, std::int32_t r, std::int32_t ycc[3])
{
    ycc[0] = (3735 * b + 19235 * g + 9798 * r + 16384) >> 15;
    ycc[1] = RoundedShift15(32768LL * b - 11058LL * r - 21710LL * g);
    ycc[2] = RoundedShift15(32768LL * r - 5329LL * b - 27439LL * g);
}

// ---- Stamps ----

int CBrushTool::CreateBrushRegion(CSelectedRegion& out, double inner, double outer, int opacity)
{
    CFunctionTimeCost cost("CreateBrushRegion");
    const int R = std::max(0, static_cast<int>(std::ceil(outer)));
    const int side = 2 * R + 1;
    const double share = opacity * 0.01;
    const double peak = share * share * share * 65535.0;
    CSelectedRegionMask mask;
    if (!mask.NewMask(side, side))
        return R;
    const double flatEdge = (2 * inner - outer) * (2 * inner - outer);
    const double b2 = outer * outer;
    const double falloff = 4 * (outer - inner) * (outer - inner);
    const auto peakValue = static_cast<std::uint16_t>(std::clamp(std::nearbyint(peak), 0.0, 65535.0));
    // One quadrant, mirrored into the other three.
    for (int dy = 0; dy <= R; ++dy)
        for (int dx = 0; dx <= R; ++dx) {
            const double F = static_cast<double>(dx * dx + dy * dy);
            std::uint16_t v = 0;
            if (F > b2) {
                v = 0;
            } else if (flatEdge < F) {
                const double d = outer - std::sqrt(F);
                v = static_cast<std::uint16_t>(std::clamp(std::nearbyint(d * d * peak / falloff), 0.0, 65535.0));
            } else {
                v = peakValue;
            }
            *MaskAt(mask, R + dx, R + dy) = v;
            *MaskAt(mask, R - dx, R + dy) = v;
            *MaskAt(mask, R + dx, R - dy) = v;
            *MaskAt(mask, R - dx, R - dy) = v;
        }
    out.SetMask(-R, -R, mask);
    return R;
}

void CBrushTool::PaintRegion(CSelectedRegion& canvas, const CSelectedRegion& stamp, int erase, int flow,
                             const CImageDataInfo& image, const std::int32_t* lo, const std::int32_t* hi)
{
    CFunctionTimeCost cost("CVCTRL::IMGWND_TOOL::CBrushTool::PaintRegion");
    if (!canvas.IsValid() || !stamp.IsValid() || !image.IsValid())
        return;
    IntRect canvasRect = RectOf(canvas);
    canvasRect.left = std::max(canvasRect.left, 0);
    canvasRect.top = std::max(canvasRect.top, 0);
    const IntRect work = Intersect(Intersect(canvasRect, RectOf(stamp)), {0, 0, image.width, image.height});
    if (work.IsEmpty())
        return;
    const std::uint64_t D = static_cast<std::uint64_t>(std::clamp(flow, 0, 100)) * 65535 / 100;
    const std::uint64_t T = erase == 1 ? 65535 - D : D;
    const bool ranged = lo && hi;
    for (int y = work.top; y < work.bottom; ++y) {
        std::uint16_t* m = MaskAt(canvas.mask, work.left - canvas.x, y - canvas.y);
        const std::uint16_t* s = MaskAt(stamp.mask, work.left - stamp.x, y - stamp.y);
        for (int x = work.left; x < work.right; ++x, ++m, ++s) {
            std::uint64_t w = *s;
            if (!ranged) {
                *m = static_cast<std::uint16_t>(erase == 1 ? (*m * (65535 - w) + 32767) / 65535
                                                           : (*m * (65535 - w) + T * w + 32767) / 65535);
                continue;
            }
            if (w == 0)
                continue;
            std::int32_t bgr[3], ycc[3];
            Read16(image, x, y, bgr);
            ColorOf(bgr[0], bgr[1], bgr[2], ycc);
            const auto outside = [&](int lane) {
                return std::max({0, lo[lane] - ycc[lane], ycc[lane] - hi[lane]});
            };
            const std::int64_t dY = outside(0);
            const std::int64_t dC = std::max(outside(1), outside(2));
            if (dY > 10922 || dC > 1820)
                continue;
            std::uint64_t u = dY < 3277 ? w : static_cast<std::uint64_t>((10922 - dY) * static_cast<std::int64_t>(w) / 7646);
            if (dC > 327)
                u = u * static_cast<std::uint64_t>(1820 - dC) / 1493;
            *m = static_cast<std::uint16_t>((*m * (65535 - u) + T * u + 32767) / 65535);
        }
    }
}

// ---- The pixel walk ----

void CBrushTool::RasterizeLine(POINT p, POINT q, std::vector<POINT>& path)
{
    if (p.x == q.x && p.y == q.y) {
        path.push_back(p);
        return;
    }
    if (p.x == q.x || p.y == q.y) {
        const int sx = q.x > p.x ? 1 : q.x < p.x ? -1 : 0, sy = q.y > p.y ? 1 : q.y < p.y ? -1 : 0;
        for (POINT a = p;; a.x += sx, a.y += sy) {
            path.push_back(a);
            if (a.x == q.x && a.y == q.y)
                break;
        }
        return;
    }
    // The exact line through p and q, in integers: the line's y at x lies beyond y (in the
    // direction of travel) when dy·(x − px) − (y − py)·dx has the sign of dx·sy.
    const std::int64_t dx = q.x - p.x, dy = q.y - p.y;
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const auto lineBeyond = [&](std::int64_t x, std::int64_t y) {
        return (dy * (x - p.x) - (y - p.y) * dx) * sx * sy > 0;
    };
    POINT a = p;
    path.push_back(a);
    if (std::abs(dy) <= std::abs(dx)) {
        while (a.x != q.x) {
            a.x += sx;
            path.push_back(a);
            if (a.y != q.y && lineBeyond(a.x, a.y)) {
                a.y += sy;
                path.push_back(a);
            }
        }
    } else {
        while (a.y != q.y) {
            a.y += sy;
            path.push_back(a);
            // The current y lies beyond the line's y at the current x.
            if (a.x != q.x && (dy * (a.x - p.x) - (a.y - p.y) * dx) * sx * sy < 0) {
                a.x += sx;
                path.push_back(a);
            }
        }
    }
    // The walk always arrives; finish a last step left by the comparison's edge cases.
    while (a.x != q.x || a.y != q.y) {
        if (a.x != q.x)
            a.x += sx;
        else
            a.y += sy;
        path.push_back(a);
    }
}

// ---- Stroke hand-off ----

void CBrushTool::BeginStroke(POINT point)
{
    CANVASDATA& c = *m_currentCanvas;
    if (!c.canvas.IsValid() || !m_owner || !m_owner->HasImage())
        return;
    CImageWnd& v = *m_owner;
    const POINT start{static_cast<std::int32_t>(std::floor((point.x - v.m_originX) / v.m_scale + v.m_viewRect[0])),
                      static_cast<std::int32_t>(std::floor((point.y - v.m_originY) / v.m_scale + v.m_viewRect[1]))};
    if (m_strokeActive)
        return;
    m_lastPoint = {kNoPoint, kNoPoint};
    m_stepCounter = 0;
    m_strokeOuterRadius = m_outerRadius;
    if (AutoMask())
        m_colorRange.Empty();
    m_clientOrigin = {0, 0};
    platform::ClientToScreen(v.m_hWnd, m_clientOrigin);
    m_tracker.Press({point.x + m_clientOrigin.x, point.y + m_clientOrigin.y}, false);
    m_previewMargin = 0;
    if (v.m_previewMarginCallback) {
        const CImageDataInfo* source = v.m_scale < 1.0 ? &v.m_zoomedPreviewSource : v.m_previewSource;
        if (source)
            m_previewMargin = v.m_previewMarginCallback(&v, std::min(v.m_scale, 1.0), source->width, source->height);
    }
    OnStrokeBegin(start);
    m_strokeActive = 1;
    c.modified = 1;
    m_strokeTaken.Reset();
    m_strokeEnd.Reset();
    m_strokeStart.Set();
    Notify(kToolChangeBegan, 0);
}

void CBrushTool::EndStroke()
{
    if (!m_strokeActive)
        return;
    m_tracker.start.reset();
    m_tracker.stop.set();
    // A stroke thread that has ended (a detach in between) never takes the stroke.
    while (!IsSet(m_strokeTaken, 10))
        if (IsSet(m_exited) || !m_threadsRunning)
            break;
    platform::appkit::BeginWaitCursor();
    m_strokeEnd.Set();
    const HWND window = m_owner ? m_owner->m_hWnd : 0;
    while (!IsSet(m_strokeDone, 10)) {
        if (IsSet(m_exited) || !m_threadsRunning)
            break;
        // Only the view's paints and redraw requests, so the stroke's redraws complete.
        platform::Message message;
        while (window && (platform::PeekMessage(message, window, WM_PAINT, WM_PAINT, PM_REMOVE) ||
                          platform::PeekMessage(message, window, kMsgDeferredRedraw, kMsgDeferredRedraw, PM_REMOVE)))
            platform::DispatchMessage(message);
    }
    m_strokeActive = 0;
    Notify(kToolChangeEnded, 0);
    OnStrokeEnd();
    RerunPreview();
    platform::appkit::EndWaitCursor();
}

std::uint32_t CBrushTool::BrushStrokeThread(CBrushTool* tool)
{
    std::vector<POINT> pending, taken;
    const auto take = [&] {
        if (tool->m_tracker.TakePoints(taken))
            pending.insert(pending.end(), taken.begin(), taken.end());
    };
    const auto process = [&] {
        if (pending.size() == 1 && tool->m_lastPoint.x == kNoPoint)
            tool->ProcessSpline(pending.data(), 1);
        else
            tool->ProcessPoints(pending);
        tool->m_lastPoint = pending.back();
        pending.clear();
    };
    // Quit is seen within 200 ms; a stroke as soon as it starts.
    while (!IsSet(tool->m_quit)) {
        if (!IsSet(tool->m_strokeStart, 200))
            continue;
        tool->m_strokeStart.Reset();
        tool->m_strokeDone.Reset();
        tool->m_strokeTaken.Set();
        {
            life_lock stroke(tool->m_strokeLock);
            if (tool->m_owner && tool->m_owner->m_zoomedOut)
                tool->m_owner->m_zoomCacheReady.Wait(-1);
            if (!tool->m_stamp.IsValid()) {
                // The first stroke may come before the stamp thread's first build.
                life_lock parameters(tool->m_paramLock);
                const STAMP_PARAMS s = tool->m_requestedStamp, z = tool->m_requestedZoomedStamp;
                CreateBrushRegion(tool->m_stamp, s.inner, s.outer, s.opacity);
                if (z == s)
                    tool->m_zoomedStamp.CopyFrom(tool->m_stamp);
                else
                    CreateBrushRegion(tool->m_zoomedStamp, z.inner, z.outer, z.opacity);
                tool->m_builtStamp = s;
                tool->m_builtZoomedStamp = z;
            }
            std::int64_t t0 = platform::MonotonicMilliseconds();
            // A detach during the stroke ends it too.
            while (!IsSet(tool->m_strokeEnd, 10) && !IsSet(tool->m_quit)) {
                take();
                if (pending.empty())
                    continue;
                if (tool->m_lastPoint.x != kNoPoint && pending.size() < 5 &&
                    platform::MonotonicMilliseconds() - t0 <= 100)
                    continue;
                process();
                t0 = platform::MonotonicMilliseconds();
            }
            take();
            if (!pending.empty())
                process();
            tool->m_strokeDone.Set();
        }
    }
    tool->m_exited.Set();
    return 0;
}

std::uint32_t CBrushTool::BrushStampThread(CBrushTool* tool)
{
    const auto stopRequested = [tool] {
        std::lock_guard<std::mutex> hold(tool->m_stopLock);
        return tool->m_stopRequest != 0;
    };
    bool held = false;
    while (!stopRequested()) {
        STAMP_PARAMS s, z;
        {
            life_lock parameters(tool->m_paramLock);
            s = tool->m_requestedStamp;
            z = tool->m_requestedZoomedStamp;
        }
        if (s != tool->m_builtStamp) {
            if (!held) {
                tool->m_strokeLock.lock();
                held = true;
            }
            CSelectedRegion stamp, zoomed;
            CreateBrushRegion(stamp, s.inner, s.outer, s.opacity);
            if (z == s)
                zoomed.CopyFrom(stamp);
            else
                CreateBrushRegion(zoomed, z.inner, z.outer, z.opacity);
            tool->m_builtStamp = s;
            tool->m_builtZoomedStamp = z;
            tool->m_stamp = std::move(stamp);
            tool->m_zoomedStamp = std::move(zoomed);
        } else if (held) {
            tool->m_strokeLock.unlock();
            held = false;
        } else {
            platform::Event pause;
            pause.Wait(50);
        }
    }
    if (held)
        tool->m_strokeLock.unlock();
    std::lock_guard<std::mutex> hold(tool->m_runningLock);
    tool->m_stampThreadRunning = 0;
    return 0;
}

// ---- Batches and stamping ----

void CBrushTool::ProcessPoints(const std::vector<POINT>& points)
{
    if (points.empty() || (points.size() == 1 && m_lastPoint.x == kNoPoint))
        return;
    std::vector<POINT> path;
    if (m_lastPoint.x != kNoPoint)
        RasterizeLine(m_lastPoint, points[0], path);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        RasterizeLine(points[i], points[i + 1], path);
    ProcessSpline(path.data(), path.size());
}

void CBrushTool::ProcessSpline(const POINT* points, std::size_t count)
{
    if (count == 0 || !m_owner || !m_owner->HasImage())
        return;
    CFunctionTimeCost cost("CVCTRL::IMGWND_TOOL::CBrushTool::ProcessSpline");
    CImageWnd& v = *m_owner;
    CANVASDATA& c = *m_currentCanvas;
    const bool z = v.m_zoomedOut != 0 && v.m_zoomedPreviewSource.IsValid() && c.zoomedCanvas.IsValid();
    const double scale = v.m_scale;
    const double b = z ? 1.0 / scale : 1.0;
    const CImageDataInfo* source = v.m_previewSource ? v.m_previewSource : v.m_image;
    const CImageDataInfo* zoomedSource = z ? &v.m_zoomedPreviewSource : nullptr;
    const auto toImage = [&](POINT screen) {
        const double x = screen.x - m_clientOrigin.x, y = screen.y - m_clientOrigin.y;
        return POINT{static_cast<std::int32_t>(std::floor((x - v.m_originX) / scale + v.m_viewRect[0])),
                     static_cast<std::int32_t>(std::floor((y - v.m_originY) / scale + v.m_viewRect[1]))};
    };
    bool stamped = m_lastPoint.x != kNoPoint;
    POINT last = stamped ? toImage(m_lastPoint) : POINT{0, 0};
    IntRect changed, zoomedChanged;
    const double g = m_strokeOuterRadius * 0.25;
    const bool autoMask = AutoMask();
    const int erase = m_currentSetting->erase, flow = m_currentSetting->flow;
    for (std::size_t i = 0; i < count; ++i) {
        const POINT at = toImage(points[i]);
        const std::int32_t t = at.x, u = at.y;
        ++m_stepCounter;
        if (autoMask) {
            std::int32_t bgr[3], ycc[3];
            if (z)
                Read16(*zoomedSource,
                       std::clamp(static_cast<int>(std::lround(t * scale)), 0, zoomedSource->width - 1),
                       std::clamp(static_cast<int>(std::lround(u * scale)), 0, zoomedSource->height - 1), bgr);
            else
                Read16(*source, std::clamp(t, 0, source->width - 1), std::clamp(u, 0, source->height - 1), bgr);
            ColorOf(bgr[0], bgr[1], bgr[2], ycc);
            m_colorRange.Add(ycc);
        }
        const double du = u - last.y, dt = t - last.x;
        if (stamped && m_stepCounter * b < g && du * du + dt * dt < g * g)
            continue;
        const std::int32_t* lo = autoMask ? m_colorRange.lo : nullptr;
        const std::int32_t* hi = autoMask ? m_colorRange.hi : nullptr;
        if (m_stamp.IsValid()) {
            const int k = (m_stamp.mask.width - 1) / 2;
            m_stamp.x = t - k;
            m_stamp.y = u - k;
            PaintRegion(c.canvas, m_stamp, erase, flow, *source, lo, hi);
            Grow(changed, RectOf(m_stamp));
            if (z && m_zoomedStamp.IsValid()) {
                const int kz = (m_zoomedStamp.mask.width - 1) / 2;
                m_zoomedStamp.x = static_cast<std::int32_t>(std::lround(t * scale)) - kz;
                m_zoomedStamp.y = static_cast<std::int32_t>(std::lround(u * scale)) - kz;
                PaintRegion(c.zoomedCanvas, m_zoomedStamp, erase, flow, *zoomedSource, lo, hi);
                Grow(zoomedChanged, RectOf(m_zoomedStamp));
            } else if (!z) {
                Grow(zoomedChanged, RectOf(m_stamp));
            }
            ++m_stampsPlaced;
        }
        m_stepCounter = 0;
        if (autoMask)
            m_colorRange.Empty();
        last = {t, u};
        stamped = true;
    }
    if (m_previewCallback)
        RenderChange(z ? zoomedChanged : changed, z);
    v.Redraw(false, false);
}

void CBrushTool::RenderChange(const IntRect& changed, bool zoomed)
{
    CImageWnd& v = *m_owner;
    if (changed.IsEmpty())
        return;
    const CImageDataInfo* source = zoomed ? &v.m_zoomedPreviewSource : v.m_previewSource;
    CImageDataInfo* display = zoomed ? &v.m_zoomedImage : v.m_image;
    CSelectedRegion& region = zoomed ? m_currentCanvas->zoomedCanvas : m_currentCanvas->canvas;
    if (!source || !source->IsValid() || !display || !display->IsValid() || !region.IsValid())
        return;
    IntRect visible;
    if (zoomed) {
        const int x = std::max(0, v.m_scrollX), y = std::max(0, v.m_scrollY);
        visible = {x, y, x + v.m_visibleWidth, y + v.m_visibleHeight};
    } else {
        const auto left = static_cast<std::int32_t>(std::floor(v.m_viewRect[0]));
        const auto top = static_cast<std::int32_t>(std::floor(v.m_viewRect[1]));
        visible = {left, top, left + static_cast<std::int32_t>(std::ceil(v.m_viewRect[2])),
                   top + static_cast<std::int32_t>(std::ceil(v.m_viewRect[3]))};
    }
    visible = Intersect(visible, {0, 0, std::min(source->width, display->width), std::min(source->height, display->height)});
    const int margin = m_previewMargin;
    const IntRect area = Intersect(
        {changed.left - margin, changed.top - margin, changed.right + margin, changed.bottom + margin}, visible);
    if (area.IsEmpty())
        return;
    CImageDataInfo part;
    if (!part.New(area.Width(), area.Height(), source->channels, source->bytesPerChannel))
        return;
    {
        life_lock hold(v.m_imageLock);
        if (!CImageWnd::CopySourceRegion(part, *source, area.left, area.top))
            return;
    }
    region.x = -area.left;
    region.y = -area.top;
    m_previewCallback(this, &part, source, &region, area.left, area.top);
    region.x = 0;
    region.y = 0;
    if (zoomed) {
        // Never waits on an open preview for long: the change then shows at the stroke's end.
        if (v.m_zoomCacheLock.writeLock(500) != 0)
            return;
        part.CopyRect(*display, area.left, area.top, 0, 0, part.width, part.height);
        v.m_zoomCacheLock.writeUnlock();
    } else {
        life_lock hold(v.m_imageLock);
        // The image shown may share its pixels with the one it was made from.
        if (display->OwnStorage())
            part.CopyRect(*display, area.left, area.top, 0, 0, part.width, part.height);
    }
}

} // namespace CVCTRL::IMGWND_TOOL
