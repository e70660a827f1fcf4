#include "imageview/magnifier.h"

#include <algorithm>

#include "imageprocess/d2d_dither_effect.h"
#include "imageview/key_point_icon.h"
#include "imageview/tool_geometry.h"
#include "platform/window/window.h"
#include "uiframework/connected_ctrl.h"

namespace CVCTRL::IMGWND_TOOL {

namespace {

constexpr int kBlack = 0, kWhite = 1, kDarkGreen = 7;
constexpr int kLabelFormat = 2; // the UI metrics' 12-point format
// Text layout flags: centred, vertically centred, one line, cut with an ellipsis.
constexpr std::uint32_t kCentre = 1, kMiddle = 4, kOneLine = 0x20, kEllipsis = 0x8000;

} // namespace

CMagnifier::CMagnifier()
{
    m_name = kToolNameMagnifier;
    m_uniqueName = 1;
    m_eventMask = 0x801;
    m_keyPointImage = GetSkinImage("key_point");
}

bool CMagnifier::Useful() const
{
    return m_owner && m_owner->m_hWnd && m_owner->HasImage() && (m_owner->m_scale < 1.0 || !m_label.empty());
}

void CMagnifier::SetLabel(const char* text)
{
    m_label = text ? text : "";
    if (Useful())
        m_owner->Redraw(true, false);
}

void CMagnifier::OnMouseMove(WPARAM /*flags*/, POINT /*point*/)
{
    if (Useful())
        m_owner->Redraw(true, false);
}

RECT CMagnifier::LoupeBox(int x, int y, int width, int height, int radius, int gap)
{
    const int side = 2 * radius + 1;
    RECT box{x + gap, y + gap, x + gap + side, y + gap + side};
    if (box.right > width) {
        box.left = x - gap - side;
        box.right = x - gap;
    }
    if (box.bottom > height) {
        box.top = y - gap - side;
        box.bottom = y - gap;
    }
    return box;
}

bool CMagnifier::DrawPatch(platform::gfx::RenderTarget* dc, const RECT& box, POINT centre, int radius, int border)
{
    CImageWnd& view = *m_owner;
    const int half = radius - border;
    const int sourceLeft = centre.x - half, sourceTop = centre.y - half, side = 2 * half + 1;
    const int left = std::max(sourceLeft, 0), top = std::max(sourceTop, 0);
    const int right = std::min(sourceLeft + side, view.m_imageWidth);
    const int bottom = std::min(sourceTop + side, view.m_imageHeight);
    if (right <= left || bottom <= top)
        return false;
    const int region[4] = {left, top, right - left, bottom - top};
    CImageDataInfo* source = view.m_image;
    if (!source || !view.m_dispRenderer.GetOutput() || !view.PrepareDispCacheBitmap(region, *source))
        return false;
    using namespace ImageProcess::D2D;
    const float offset[2] = {static_cast<float>(left), static_cast<float>(top)};
    const float size[2] = {static_cast<float>(source->width), static_cast<float>(source->height)};
    view.m_dispRenderer.GetDitherEffect()->SetValue(DITHER_PROP_OFFSET_IN_SRC, offset);
    view.m_dispRenderer.GetDitherEffect()->SetValue(DITHER_PROP_SRC_SIZE, size);
    view.m_dispRenderer.SetBitmap(view.m_dispBitmap);
    view.m_dispRenderer.SetScale(1.0f, 1.0f);
    const float x = static_cast<float>(box.left + border + left - sourceLeft);
    const float y = static_cast<float>(box.top + border + top - sourceTop);
    dc->PushAxisAlignedClip({x, y, x + region[2], y + region[3]}, platform::gfx::AntialiasMode::Aliased);
    dc->DrawImage(*view.m_dispRenderer.GetOutput(), {x, y}, platform::gfx::InterpolationMode::NearestNeighbor);
    dc->PopAxisAlignedClip();
    return true;
}

void CMagnifier::DrawLabel(platform::gfx::RenderTarget* dc, const platform::gfx::RectF& box, std::uint32_t flags,
                           const UI_METRICS* metrics, const COLOR_SCHEME& scheme)
{
    if (m_label.empty() || !metrics)
        return;
    const platform::gfx::SizeF size{std::max(0.0f, box.right - box.left), std::max(0.0f, box.bottom - box.top)};
    if (Failed(m_labelLayout.Update(m_label.c_str(), -1, kLabelFormat, flags, size, metrics, false)) ||
        !m_labelLayout.layout)
        return;
    DrawHaloText(dc, *m_labelLayout.layout, {box.left, box.top}, *m_owner->brush, scheme.entries[kWhite],
                 scheme.entries[kDarkGreen], metrics);
}

void CMagnifier::Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& /*update*/,
                      const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!dc || !m_owner || !m_owner->HasImage() || !m_owner->brush || !scheme ||
        scheme->entries.size() <= kDarkGreen)
        return;
    CImageWnd& view = *m_owner;
    POINT pointer;
    if (!platform::GetCursorPos(pointer) || !platform::ScreenToClient(view.m_hWnd, pointer))
        return;
    const unsigned dpi = metrics ? metrics->dpiX : 96;
    const int t = ScaleLength(1, dpi), radius = ScaleLength(100, dpi), gap = ScaleLength(10, dpi), border = 2 * t;
    const POINT centre = ClientToImage(view, pointer);
    const RECT box = LoupeBox(pointer.x, pointer.y, width, height, radius, gap);
    if (pointer.x < view.m_originX || pointer.x >= view.m_originX + view.m_visibleWidth ||
        pointer.y < view.m_originY || pointer.y >= view.m_originY + view.m_visibleHeight)
        return;
    platform::gfx::SolidColorBrush& brush = *view.brush;

    if (view.m_scale >= 1.0) {
        const float left = static_cast<float>(pointer.x + gap), top = static_cast<float>(pointer.y + gap);
        DrawLabel(dc, {left, top, left + 2 * radius + 1, top + 4 * gap}, kMiddle | kOneLine | kEllipsis, metrics,
                  *scheme);
        return;
    }
    const platform::gfx::RectF boxF{static_cast<float>(box.left), static_cast<float>(box.top),
                                    static_cast<float>(box.right), static_cast<float>(box.bottom)};
    brush.SetColor(scheme->entries[kWhite]);
    dc->FillRectangle(boxF, brush);
    DrawPatch(dc, box, centre, radius, border);
    const float h = static_cast<float>(t) / 2.0f;
    brush.SetColor(scheme->entries[kBlack]);
    dc->DrawRectangle({boxF.left + h, boxF.top + h, boxF.right - h, boxF.bottom - h}, brush, static_cast<float>(t));

    if (!m_keyPointImage)
        m_keyPointImage = GetSkinImage("key_point");
    const KeyPointIcon icon = FindKeyPointIcon(m_keyPointImage, dpi);
    if (!icon.step)
        return;
    DrawKeyPointIcon(view, dc, icon, m_keyPointBitmap, box.left + radius - icon.width / 2,
                     box.top + radius - icon.height / 2);
    const float margin = metrics ? static_cast<float>(metrics->margin) : 6.0f;
    DrawLabel(dc, {boxF.left + border, boxF.top + margin, boxF.right - border, boxF.bottom},
              kCentre | kOneLine | kEllipsis, metrics, *scheme);
}

} // namespace CVCTRL::IMGWND_TOOL
