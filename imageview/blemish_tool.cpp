#include "imageview/blemish_tool.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/dictionary.h"
#include "imageview/navigator.h"
#include "imageview/tool_cursor.h"
#include "imageview/tool_panel_hooks.h"
#include "imageview/tool_size.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"

namespace CVCTRL::IMGWND_TOOL {
namespace {

static_assert(std::endian::native == std::endian::little, "the state file is little-endian");

constexpr std::uint32_t kStateHeader = 12;
constexpr std::int64_t kMaxSize = 100;

using platform::gfx::PointF;

bool Within(POINT p, float cx, float cy, double radius)
{
    const double dx = p.x - static_cast<double>(cx), dy = p.y - static_cast<double>(cy);
    return std::sqrt(dx * dx + dy * dy) <= std::max(5.0, radius);
}

platform::gfx::ColorF WithAlpha(platform::gfx::ColorF colour, float alpha)
{
    colour.a = alpha;
    return colour;
}

} // namespace

CBlemishTool::CBlemishTool()
{
    m_name = kToolNameBlemish;
    m_uniqueName = 1;
    m_eventMask = 0x615E5D;
}

CBlemishTool::~CBlemishTool() { DestroyDrawnCursor(m_cursor); }

double CBlemishTool::ImageX(int x) const
{
    return (x - m_owner->m_originX) / m_owner->m_scale + m_owner->m_viewRect[0];
}

double CBlemishTool::ImageY(int y) const
{
    return (y - m_owner->m_originY) / m_owner->m_scale + m_owner->m_viewRect[1];
}

void CBlemishTool::RerunPreview()
{
    if (!Shows() || !m_owner->m_previewSource)
        return;
    m_owner->RunPreviewPass();
}

void CBlemishTool::SetCursorNow()
{
    CreateCursor();
    if (m_owner)
        m_owner->SetViewCursor(m_cursor);
}

void CBlemishTool::Reset()
{
    m_blemishes = {};
    m_blemishInfo = {};
    m_selected = -1;
    m_hovered = -1;
    if (!m_owner)
        return;
    UpdateRadius();
    Notify(kToolItemsReset, 0);
    RerunPreview();
}

std::uint32_t CBlemishTool::GetStateSize()
{
    return static_cast<std::uint32_t>(kStateHeader + sizeof(ImageProcess::BLEMISH) * m_blemishes.size());
}

void CBlemishTool::SaveState(std::vector<std::uint8_t>& state)
{
    state.clear();
    state.resize(GetStateSize());
    const std::int32_t header[3] = {m_size, m_opacity, static_cast<std::int32_t>(m_blemishes.size())};
    std::memcpy(state.data(), header, sizeof(header));
    if (!m_blemishes.empty())
        std::memcpy(state.data() + kStateHeader, m_blemishes.data(),
                    sizeof(ImageProcess::BLEMISH) * m_blemishes.size());
}

int CBlemishTool::LoadState(const std::uint8_t* bytes, std::uint32_t size)
{
    Reset();
    if (!bytes || size < kStateHeader)
        return 0;
    std::int32_t header[3];
    std::memcpy(header, bytes, sizeof(header));
    SetSize(header[0]);
    // The file comes from the data folder: an opacity out of the slider's range is brought in.
    const std::int32_t opacity = std::clamp(header[1], 1, 100);
    if (opacity != m_opacity)
        m_opacity = opacity;
    const std::int64_t count = header[2];
    if (count < 0 || static_cast<std::int64_t>(size) != kStateHeader + 32 * count) {
        Reset();
        return 0;
    }
    if (count == 0)
        return 1;
    for (std::int64_t i = 0; i < count; ++i) {
        ImageProcess::BLEMISH b;
        std::memcpy(&b, bytes + kStateHeader + 32 * i, sizeof(b));
        if (std::isfinite(b.radius) && std::isfinite(b.opacity))
            m_blemishes.push_back(b);
    }
    m_selected = m_blemishes.empty() ? -1 : 0;
    m_clampLoaded = !m_blemishes.empty();
    return 1;
}

void CBlemishTool::Attach(CImageWnd* view)
{
    m_blemishesAtAttach = m_blemishes;
    IImageWndTool::Attach(view);
}

void CBlemishTool::Detach()
{
    DestroyDrawnCursor(m_cursor);
    IImageWndTool::Detach();
}

void CBlemishTool::OnImageSet()
{
    if (!Shows())
        return;
    const int w = m_owner->m_imageWidth, h = m_owner->m_imageHeight;
    m_maxRadius = std::max(static_cast<double>(static_cast<float>(std::min(w, h)) * 0.05f), 2.0);
    if (m_clampLoaded) {
        // Spots read from a file are brought into this image before anything uses them.
        m_clampLoaded = false;
        for (ImageProcess::BLEMISH& b : m_blemishes) {
            b.radius = std::clamp(b.radius, 2.0, m_maxRadius);
            b.opacity = std::clamp(b.opacity, 0.01, 1.0);
            b.x = std::clamp(b.x, 0, w - 1);
            b.y = std::clamp(b.y, 0, h - 1);
            b.sourceX = std::clamp(b.sourceX, 0, w - 1);
            b.sourceY = std::clamp(b.sourceY, 0, h - 1);
        }
    }
    if (m_blemishInfo.size() != m_blemishes.size()) {
        m_blemishInfo.assign(m_blemishes.size(), BLEMISHINFO{});
        for (std::size_t i = 0; i < m_blemishes.size(); ++i) {
            UpdateBlemishInfo(m_blemishInfo[i], m_blemishes[i]);
            m_blemishInfo[i].selected = 1;
        }
    }
    UpdateRadius();
    OnZoomChanged();
    m_owner->Redraw(false, false);
}

void CBlemishTool::UpdateRadius()
{
    m_radius = (m_maxRadius - 2.0) * ToolSizeCurve(m_size) + 2.0;
    if (!Shows())
        return;
    m_viewRadius = m_radius * m_owner->m_scale;
    if (m_viewRadius != m_cursorRadius || IsDpiChanging(m_owner->m_hWnd)) {
        m_cursorRadius = m_viewRadius;
        SetCursorNow();
    }
}

void CBlemishTool::UpdateBlemishInfo(BLEMISHINFO& info, const ImageProcess::BLEMISH& b)
{
    if (!Shows())
        return;
    const CImageWnd& v = *m_owner;
    const auto toView = [&](std::int32_t value, float origin, std::int32_t rectOrigin) {
        const float fromOrigin = static_cast<float>(value) - origin;
        return static_cast<float>(fromOrigin * v.m_scale + rectOrigin);
    };
    info.x = toView(b.x, v.m_viewRect[0], v.m_originX);
    info.y = toView(b.y, v.m_viewRect[1], v.m_originY);
    info.srcX = toView(b.sourceX, v.m_viewRect[0], v.m_originX);
    info.srcY = toView(b.sourceY, v.m_viewRect[1], v.m_originY);
    info.radius = v.m_scale * b.radius;
    info.link = 0;
    info.arrow = 0;
    const double dx = static_cast<double>(info.x) - info.srcX, dy = static_cast<double>(info.y) - info.srcY;
    const double d = std::sqrt(dx * dx + dy * dy);
    const double r = info.radius;
    if (d > 2 * r + 6) {
        info.link = 1;
        info.arrow = d > 2 * r + 16 ? 1 : 0;
        const double t = r + 4, ux = dx / d, uy = dy / d;
        info.linkStartX = static_cast<float>(info.srcX + t * ux);
        info.linkStartY = static_cast<float>(info.srcY + t * uy);
        info.linkEndX = static_cast<float>(info.x - t * ux);
        info.linkEndY = static_cast<float>(info.y - t * uy);
    }
}

std::int64_t CBlemishTool::HitTest(POINT point, int& onSpot)
{
    const auto count = static_cast<std::int64_t>(m_blemishInfo.size());
    const auto test = [&](std::int64_t i, bool sourceFirst) -> bool {
        const BLEMISHINFO& info = m_blemishInfo[static_cast<std::size_t>(i)];
        for (int pass = 0; pass < 2; ++pass) {
            const bool source = (pass == 0) == sourceFirst;
            if (source ? Within(point, info.srcX, info.srcY, info.radius) : Within(point, info.x, info.y, info.radius)) {
                onSpot = source ? 0 : 1;
                return true;
            }
        }
        return false;
    };
    if (m_selected >= 0 && m_selected < count && test(m_selected, true))
        return m_selected;
    for (std::int64_t i = 0; i < count; ++i)
        if (i != m_selected && test(i, m_blemishInfo[static_cast<std::size_t>(i)].selected != 0))
            return i;
    return -1;
}

void CBlemishTool::SelectBlemish(std::int64_t index)
{
    for (std::size_t i = 0; i < m_blemishInfo.size(); ++i)
        m_blemishInfo[i].selected = static_cast<std::int64_t>(i) == index ? 1 : 0;
    if (index >= 0 && index < static_cast<std::int64_t>(m_blemishes.size()))
        m_selected = index;
    if (!m_owner)
        return;
    Notify(kToolItemsReset, 0);
    m_owner->Redraw(false, false);
}

void CBlemishTool::DeleteBlemish(std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(m_blemishes.size()))
        return;
    m_blemishes.erase(m_blemishes.begin() + index);
    if (index < static_cast<std::int64_t>(m_blemishInfo.size()))
        m_blemishInfo.erase(m_blemishInfo.begin() + index);
    if (m_hovered == index)
        m_hovered = -1;
    else if (m_hovered > index)
        --m_hovered;
    if (m_selected == index) {
        const auto count = static_cast<std::int64_t>(m_blemishes.size());
        m_selected = index < count ? index : count - 1;
        SelectBlemish(m_selected);
    } else if (m_selected > index) {
        --m_selected;
    }
    if (m_owner) {
        RerunPreview();
        SetCursorNow();
    }
    Notify(kToolChangeBegan, 0);
}

void CBlemishTool::SetSize(int size)
{
    size = std::clamp(size, 1, static_cast<int>(kMaxSize));
    // A selected spot made at another size takes the size even when the tool already has it.
    const bool selected = m_selected >= 0 && m_selected < static_cast<std::int64_t>(m_blemishes.size());
    if (size == m_size && (!selected || m_blemishes[static_cast<std::size_t>(m_selected)].radius == m_radius))
        return;
    m_size = size;
    UpdateRadius();
    if (selected) {
        m_blemishes[static_cast<std::size_t>(m_selected)].radius = m_radius;
        if (m_selected < static_cast<std::int64_t>(m_blemishInfo.size()))
            UpdateBlemishInfo(m_blemishInfo[static_cast<std::size_t>(m_selected)],
                              m_blemishes[static_cast<std::size_t>(m_selected)]);
    }
}

void CBlemishTool::SetOpacity(int percent)
{
    const bool selected = m_selected >= 0 && m_selected < static_cast<std::int64_t>(m_blemishes.size());
    if (percent == m_opacity &&
        (!selected || m_blemishes[static_cast<std::size_t>(m_selected)].opacity == percent * 0.01))
        return;
    m_opacity = percent;
    if (selected)
        m_blemishes[static_cast<std::size_t>(m_selected)].opacity = percent * 0.01;
}

void CBlemishTool::OnZoomChanged()
{
    UpdateRadius();
    OnViewChanged();
}

void CBlemishTool::OnViewChanged()
{
    for (std::size_t i = 0; i < m_blemishInfo.size() && i < m_blemishes.size(); ++i)
        UpdateBlemishInfo(m_blemishInfo[i], m_blemishes[i]);
}

void CBlemishTool::OnSize(int /*width*/, int /*height*/) { UpdateRadius(); }

int CBlemishTool::OnSetCursor(POINT /*point*/)
{
    if (!m_owner || m_owner->m_rButtonDown)
        return 0;
    if (!m_cursor)
        CreateCursor();
    m_owner->m_hCursor = m_menuOpen ? 0 : m_cursor;
    return 1;
}

int CBlemishTool::OnLClick(WPARAM /*flags*/, POINT point)
{
    int onSpot = 1;
    const std::int64_t hit = HitTest(point, onSpot);
    if (hit >= 0 && onSpot == 1) {
        SelectBlemish(hit);
        return 1;
    }
    if (!Shows() || m_owner->m_visibleWidth < 1 || m_owner->m_visibleHeight < 1)
        return 1;
    const CImageWnd& v = *m_owner;
    const int x = std::clamp(static_cast<int>(point.x), v.m_originX, v.m_originX + v.m_visibleWidth - 1);
    const int y = std::clamp(static_cast<int>(point.y), v.m_originY, v.m_originY + v.m_visibleHeight - 1);
    ImageProcess::BLEMISH b;
    b.x = static_cast<std::int32_t>(std::nearbyint(ImageX(x)));
    b.y = static_cast<std::int32_t>(std::nearbyint(ImageY(y)));
    b.radius = m_radius;
    b.opacity = static_cast<double>(static_cast<float>(m_opacity) * 0.01f);
    const CImageDataInfo* source = v.m_previewSource ? v.m_previewSource : v.m_image;
    if (source && !ImageProcess::FindBlemishSource(b, *source)) {
        b.sourceX = 0;
        b.sourceY = 0;
    }
    m_blemishes.push_back(b);
    const auto index = static_cast<std::int64_t>(m_blemishes.size()) - 1;
    m_selected = index;
    BLEMISHINFO info;
    UpdateBlemishInfo(info, b);
    info.selected = 1;
    m_blemishInfo.push_back(info);
    SelectBlemish(index);
    m_onSpot = 1;
    m_hovered = index;
    RerunPreview();
    SetCursorNow();
    Notify(kToolChanged, 0);
    return 1;
}

int CBlemishTool::OnRClick(WPARAM /*flags*/, POINT point)
{
    int onSpot = 1;
    const std::int64_t hit = HitTest(point, onSpot);
    std::vector<TOOL_MENU_ITEM> items;
    const localization::dictionary& texts = localization::GetDictionary();
    if (m_showApply)
        items.push_back({kMenuApply, texts.GetText("IDS_APPLY")});
    items.push_back({kMenuReset, texts.GetText("IDS_RESET")});
    if (hit >= 0) {
        items.push_back({0, ""});
        items.push_back({kMenuDelete, texts.GetText("IDS_DELETE")});
    }
    int command = 0;
    if (const auto track = ToolPanelHooks().trackMenu; track && m_owner) {
        POINT screen = point;
        platform::ClientToScreen(m_owner->m_hWnd, screen);
        m_menuOpen = 1;
        command = track(m_owner->m_hWnd, items, screen);
        m_menuOpen = 0;
    }
    switch (command) {
    case kMenuApply: Notify(kToolApplyRequested, 0); break;
    case kMenuReset: Reset(); break;
    case kMenuDelete: DeleteBlemish(hit); break;
    default: break;
    }
    CreateCursor();
    return 1;
}

int CBlemishTool::OnMouseWheel(WPARAM flags, std::int16_t delta, POINT screen)
{
    if (flags & (MK_SHIFT | MK_CONTROL))
        return 0;
    RECT window;
    if (!m_owner || !platform::GetWindowRect(m_owner->m_hWnd, window) || screen.x < window.left ||
        screen.x >= window.right || screen.y < window.top || screen.y >= window.bottom)
        return 1;
    int size = m_size;
    if (delta > 0 && size < kMaxSize)
        size = std::min<int>(size + 2, kMaxSize);
    else if (delta < 0 && size > 0)
        size = std::max(size - 2, 1);
    if (size == m_size)
        return 1;
    m_size = size; // new spots only: the selected spot keeps its radius
    UpdateRadius();
    if (m_selected < 0)
        Notify(kToolChangeEnded, 0);
    return 1;
}

void CBlemishTool::OnMouseMove(WPARAM /*flags*/, POINT point)
{
    if (!m_owner || m_owner->m_lDragging || m_owner->m_rDragging)
        return;
    int onSpot = m_onSpot;
    const std::int64_t hit = HitTest(point, onSpot);
    if (hit == m_hovered && onSpot == m_onSpot)
        return;
    m_hovered = hit;
    m_onSpot = onSpot;
    CreateCursor();
    m_owner->Redraw(false, false);
}

void CBlemishTool::OnMouseEnter(WPARAM /*flags*/, POINT /*point*/)
{
    if (m_owner)
        m_owner->Redraw(false, false);
}

int CBlemishTool::OnLDragBegin(WPARAM /*flags*/, POINT point)
{
    if (!Shows())
        return 0;
    int onSpot = 1;
    const std::int64_t hit = HitTest(point, onSpot);
    if (hit < 0) {
        const CImageWnd& v = *m_owner;
        if (point.x < v.m_originX || point.y < v.m_originY || point.x >= v.m_originX + v.m_visibleWidth ||
            point.y >= v.m_originY + v.m_visibleHeight)
            return 0;
        // A new spot whose source the drag pulls away from it.
        ImageProcess::BLEMISH b;
        b.x = b.sourceX = static_cast<std::int32_t>(std::nearbyint(ImageX(point.x)));
        b.y = b.sourceY = static_cast<std::int32_t>(std::nearbyint(ImageY(point.y)));
        b.radius = m_radius;
        b.opacity = static_cast<double>(static_cast<float>(m_opacity) * 0.01f);
        m_blemishes.push_back(b);
        BLEMISHINFO info;
        UpdateBlemishInfo(info, b);
        info.selected = 1;
        m_blemishInfo.push_back(info);
        SelectBlemish(static_cast<std::int64_t>(m_blemishes.size()) - 1);
        m_onSpot = 0;
        m_owner->BeginPreview();
        return 1;
    }
    // The drag moves the spot that was hit, whichever circle of it was taken.
    if (hit != m_selected)
        SelectBlemish(hit);
    m_onSpot = onSpot;
    m_owner->BeginPreview();
    return 1;
}

void CBlemishTool::OnLDragMove(WPARAM /*flags*/, POINT point)
{
    if (!Shows() || m_selected < 0 || m_selected >= static_cast<std::int64_t>(m_blemishes.size()))
        return;
    const double x = std::clamp(ImageX(point.x), 0.0, static_cast<double>(m_owner->m_imageWidth));
    const double y = std::clamp(ImageY(point.y), 0.0, static_cast<double>(m_owner->m_imageHeight));
    ImageProcess::BLEMISH& b = m_blemishes[static_cast<std::size_t>(m_selected)];
    if (m_onSpot == 1) {
        b.x = static_cast<std::int32_t>(std::nearbyint(x));
        b.y = static_cast<std::int32_t>(std::nearbyint(y));
    } else {
        b.sourceX = static_cast<std::int32_t>(std::nearbyint(x));
        b.sourceY = static_cast<std::int32_t>(std::nearbyint(y));
    }
    if (m_selected < static_cast<std::int64_t>(m_blemishInfo.size()))
        UpdateBlemishInfo(m_blemishInfo[static_cast<std::size_t>(m_selected)], b);
    m_owner->Redraw(false, false);
    m_owner->UpdatePreview();
}

void CBlemishTool::OnLDragEnd(WPARAM /*flags*/, POINT /*point*/, int* /*releaseCapture*/)
{
    if (!m_owner)
        return;
    m_owner->EndPreview();
    m_owner->Redraw(false, false); // the spot circle hidden while its source moved shows again
}

int CBlemishTool::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    if (key == VK_ESCAPE) {
        if (const auto cancel = ToolPanelHooks().cancelPanel; cancel && m_notifyWnd)
            cancel(m_notifyWnd);
        return 1;
    }
    if (key == VK_DELETE) {
        if (m_selected < 0)
            return 0;
        DeleteBlemish(m_selected);
        return 1;
    }
    return 0;
}

HCURSOR CBlemishTool::CreateCursor()
{
    DestroyDrawnCursor(m_cursor);
    if (!m_owner)
        return 0;
    if (m_hovered >= 0 && m_hovered < static_cast<std::int64_t>(m_blemishInfo.size()) &&
        (m_blemishInfo[static_cast<std::size_t>(m_hovered)].selected || m_onSpot == 1))
        return m_cursor = LoadViewCursor(1100);
    const float c = static_cast<float>(m_owner->GetMetrics()->dpiX) / 96.0f;
    const double b = std::max(2.0, m_cursorRadius);
    int size = static_cast<int>(std::ceil(2 * b + 3 * c));
    const RECT monitor = m_owner->GetContextInUse()->profile->monitorRect;
    const int limit = 2 * std::min(monitor.right - monitor.left, monitor.bottom - monitor.top) / 3;
    bool circle = true, cross = b >= 32 * c;
    if (size >= limit) {
        size = 2 * static_cast<int>(std::ceil(7 * c)) + 1;
        circle = false;
        cross = true;
    }
    if (size % 2 == 0)
        ++size;
    const float f = static_cast<float>(size) / 2.0f;
    const COLOR_SCHEME* scheme = m_owner->GetColorScheme();
    if (!scheme || scheme->entries.size() < 3)
        return 0;
    const platform::gfx::SolidColorBrush dark(scheme->entries[2]), light(scheme->entries[1]);
    m_cursor = DrawnCursor(size, [&](platform::gfx::RenderTarget& dc) {
        if (circle) {
            const platform::gfx::Ellipse e{{f, f}, static_cast<float>(b), static_cast<float>(b)};
            dc.DrawEllipse(e, dark, 3 * c);
            dc.DrawEllipse(e, light, c);
        }
        if (cross) {
            const float e = 7 * c + 0.5f;
            DrawToolLine(dc, {f - e, f}, {f + e, f}, dark, 3 * c);
            DrawToolLine(dc, {f, f - e}, {f, f + e}, dark, 3 * c);
            DrawToolLine(dc, {f - e + c, f}, {f + e - c, f}, light, c);
            DrawToolLine(dc, {f, f - e + c}, {f, f + e - c}, light, c);
        }
    });
    return m_cursor;
}

void CBlemishTool::Draw(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& /*update*/,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!dc || !Shows() || !m_owner->brush || !metrics || !scheme || scheme->entries.size() < 2)
        return;
    if (m_owner->m_showOriginal.load() || (!m_owner->mouseInside && !m_menuOpen))
        return;
    const unsigned dpi = metrics->dpiX;
    const float k = dpi == 96 ? 1.0f : static_cast<float>(std::round(dpi / 96.0));
    const float arrow = dpi == 96 ? 6.0f : static_cast<float>(std::round(dpi * 6 / 96.0));
    const platform::gfx::ColorF black = scheme->entries[0], white = scheme->entries[1];
    const platform::gfx::ColorF d1 = WithAlpha(black, 0.25f), d2 = WithAlpha(black, 0.125f),
                                d3 = WithAlpha(black, 0.0625f);
    const platform::gfx::ColorF w0 = white, w1 = WithAlpha(white, 0.75f), w2 = WithAlpha(white, 0.5f);
    platform::gfx::SolidColorBrush& brush = *m_owner->brush;
    const auto line = [&](PointF a, PointF b, const platform::gfx::ColorF& colour, float width) {
        brush.SetColor(colour);
        DrawToolLine(*dc, a, b, brush, width);
    };
    const auto ring = [&](float x, float y, double r, const platform::gfx::ColorF& colour, float width) {
        brush.SetColor(colour);
        const auto radius = static_cast<float>(std::max(4.0 * k, r));
        dc->DrawEllipse({{x, y}, radius, radius}, brush, width);
    };
    for (std::size_t i = 0; i < m_blemishInfo.size(); ++i) {
        const BLEMISHINFO& s = m_blemishInfo[i];
        const bool selected = s.selected != 0;
        const bool hovered = static_cast<std::int64_t>(i) == m_hovered && m_onSpot == 1;
        if (s.link && (selected || hovered)) {
            const platform::gfx::ColorF& dark = selected ? d1 : d3;
            const platform::gfx::ColorF& light = selected ? w0 : w2;
            const PointF start{s.linkStartX, s.linkStartY}, end{s.linkEndX, s.linkEndY};
            line(start, end, dark, 3 * k);
            line(start, end, light, k);
            if (s.arrow) {
                double angle = std::atan(static_cast<double>(start.y - end.y) / (start.x - end.x)) * 180.0 / M_PI;
                angle += start.x >= end.x ? -45.0 : 135.0;
                const auto rad = static_cast<float>(angle * M_PI / 180.0);
                const platform::gfx::Matrix3x2F rotation{std::cos(rad), std::sin(rad), -std::sin(rad),
                                                         std::cos(rad), 0.0f,         0.0f};
                const platform::gfx::Matrix3x2F previous = dc->GetTransform();
                dc->SetTransform(rotation * platform::gfx::Matrix3x2F::Translation(end.x, end.y) * previous);
                line({0, 0}, {0, arrow}, dark, 3 * k);
                line({0, 0}, {arrow, 0}, dark, 3 * k);
                line({0, 0}, {0, arrow - k}, light, k);
                line({0, 0}, {arrow - k, 0}, light, k);
                dc->SetTransform(previous);
            }
        }
        if (selected) {
            if (!(m_owner->m_lDragging && m_onSpot == 0)) {
                ring(s.x, s.y, s.radius, d1, 4 * k);
                ring(s.x, s.y, s.radius, w0, 2 * k);
            }
            ring(s.srcX, s.srcY, s.radius, d1, 3 * k);
            ring(s.srcX, s.srcY, s.radius, w0, k);
        } else if (hovered) {
            ring(s.x, s.y, s.radius, d1, 3 * k);
            ring(s.x, s.y, s.radius, w0, k);
            ring(s.srcX, s.srcY, s.radius, d3, 3 * k);
            ring(s.srcX, s.srcY, s.radius, w2, k);
        } else {
            ring(s.x, s.y, s.radius, d2, 3 * k);
            ring(s.x, s.y, s.radius, w1, k);
        }
    }
}

} // namespace CVCTRL::IMGWND_TOOL
