#include "imageview/hot_area_tool.h"

#include "imageprocess/d2d_factory.h"
#include "imageview/tool_geometry.h"
#include "platform/window/window.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr int kWhite = 1;
constexpr float kHoverOpacity = 0.125f;

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT ToClient(const CImageWnd& view, const RECT& r)
{
    const POINT topLeft = ImageToClient(view, r.left, r.top);
    const POINT bottomRight = ImageToClient(view, r.right, r.bottom);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

} // namespace

// ---- CHotAreaTool ----

CHotAreaTool::CHotAreaTool()
{
    m_name = kToolNameHotArea;
    m_uniqueName = 1;
    m_eventMask = 0x83D;
}

void CHotAreaTool::AddArea(const RECT& area)
{
    if (IsEmpty(area))
        return;
    m_areas.push_back(area);
    if (m_owner && m_owner->HasImage())
        UpdateScreenAreas();
}

void CHotAreaTool::ClearAreas()
{
    m_areas.clear();
    m_screenAreas.clear();
}

void CHotAreaTool::UpdateScreenAreas()
{
    if (!m_owner)
        return;
    m_screenAreas.clear();
    for (const RECT& area : m_areas)
        m_screenAreas.push_back(ToClient(*m_owner, area));
}

std::int64_t CHotAreaTool::AreaAt(POINT point) const
{
    for (std::size_t i = 0; i < m_screenAreas.size(); ++i)
        if (Contains(m_screenAreas[i], point))
            return static_cast<std::int64_t>(i);
    return -1;
}

bool CHotAreaTool::HoveredExists() const
{
    return m_hoveredArea >= 0 && m_hoveredArea < static_cast<std::int64_t>(m_screenAreas.size());
}

void CHotAreaTool::Draw(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& /*update*/,
                        const UI_METRICS* /*metrics*/, const COLOR_SCHEME* scheme)
{
    if (!dc || !m_owner || !m_owner->brush || !scheme || scheme->entries.size() <= kWhite || !HoveredExists())
        return;
    const RECT& r = m_screenAreas[static_cast<std::size_t>(m_hoveredArea)];
    ColorF light = scheme->entries[kWhite];
    light.a = kHoverOpacity;
    m_owner->brush->SetColor(light);
    dc->FillRectangle({static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                       static_cast<float>(r.bottom)},
                      *m_owner->brush);
}

int CHotAreaTool::OnSetCursor(POINT point)
{
    if (!m_owner || AreaAt(point) < 0)
        return 0;
    m_owner->m_hCursor = platform::LoadCursor(IDC_HAND);
    return 1;
}

int CHotAreaTool::OnLButtonUp(WPARAM /*flags*/, POINT /*point*/)
{
    if (!HoveredExists())
        return 0;
    Notify(kToolChanged, reinterpret_cast<LPARAM>(&m_hoveredArea));
    return 1;
}

void CHotAreaTool::OnMouseMove(WPARAM /*flags*/, POINT point)
{
    const std::int64_t area = AreaAt(point);
    if (area == m_hoveredArea)
        return;
    m_hoveredArea = area;
    if (m_owner && m_owner->m_hWnd)
        m_owner->Redraw(true, false);
}

// ---- CShowTextTool ----

CShowTextTool::CShowTextTool()
{
    m_name = kToolNameShowText;
    m_uniqueName = 1;
    m_eventMask = 0x9;
}

void CShowTextTool::AddText(const RECT& rect, std::int32_t fontSize, const std::string& text, std::int32_t colorIndex)
{
    if (IsEmpty(rect) || fontSize <= 0 || text.empty())
        return;
    auto item = std::make_unique<ITEM>();
    item->rect = rect;
    item->text = text;
    item->colorIndex = colorIndex;
    const UI_METRICS* metrics = m_owner && m_owner->m_hWnd ? m_owner->GetMetrics() : GetUIMetrics(96, 96);
    const platform::gfx::TextFormat* base = metrics ? metrics->textFormats[0].get() : nullptr;
    platform::gfx::TextFactory* factory = ImageProcess::D2D::GetDWriteFactory();
    std::shared_ptr<platform::gfx::TextFormat> format;
    if (base && factory &&
        Succeeded(factory->CreateTextFormat(base->GetFontFamilyName(), base->GetFontWeight(), base->GetFontStyle(),
                                            static_cast<float>(fontSize), base->GetLocaleName(), format))) {
        format->SetTextAlignment(platform::gfx::TextAlignment::Center);
        format->SetParagraphAlignment(platform::gfx::ParagraphAlignment::Center);
        format->SetWordWrapping(platform::gfx::WordWrapping::NoWrap);
        std::shared_ptr<platform::gfx::TextLayout> layout;
        if (Succeeded(factory->CreateTextLayout(text, *format, static_cast<float>(rect.right - rect.left),
                                                static_cast<float>(rect.bottom - rect.top), layout)))
            item->layout = std::move(layout);
    }
    m_items.push_back(std::move(item));
    if (m_owner && m_owner->HasImage())
        UpdateScreenRects();
}

void CShowTextTool::RemoveAll() { m_items.clear(); }

void CShowTextTool::UpdateScreenRects()
{
    if (!m_owner)
        return;
    for (auto& item : m_items)
        item->screenRect = ToClient(*m_owner, item->rect);
}

void CShowTextTool::Draw(platform::gfx::RenderTarget* dc, int /*width*/, int /*height*/, const RECT& /*update*/,
                         const UI_METRICS* /*metrics*/, const COLOR_SCHEME* scheme)
{
    if (!dc || !m_owner || !m_owner->brush || !scheme)
        return;
    for (const auto& item : m_items) {
        if (!item->layout || item->colorIndex < 0 ||
            static_cast<std::size_t>(item->colorIndex) >= scheme->entries.size())
            continue;
        m_owner->brush->SetColor(scheme->entries[static_cast<std::size_t>(item->colorIndex)]);
        dc->DrawTextLayout({static_cast<float>(item->screenRect.left), static_cast<float>(item->screenRect.top)},
                           *item->layout, *m_owner->brush);
    }
}

} // namespace CVCTRL::IMGWND_TOOL
