#include "imageprocess/d2d_brush.h"

#include "foundation/diagnostics.h"

namespace ImageProcess::D2D {

SolidColorBrush::SolidColorBrush(platform::gfx::RenderTarget* target, const platform::gfx::ColorF& color)
{
    const HRESULT hr = Recreate(target, color);
    if (Failed(hr)) {
        ReportError("ImageProcess::D2D::SolidColorBrush::SolidColorBrush", "Error: 0x%.8X. Source: %s",
                    static_cast<unsigned>(hr), "CreateSolidColorBrush");
        throw hr;
    }
}

HRESULT SolidColorBrush::Recreate(platform::gfx::RenderTarget* target, const platform::gfx::ColorF& color)
{
    brush_.reset();
    if (!target)
        return E_POINTER;
    return target->CreateSolidColorBrush(color, brush_);
}

HRESULT SolidColorBrush::RecreateBlack(platform::gfx::RenderTarget* target)
{
    return Recreate(target, {0.0f, 0.0f, 0.0f, 1.0f});
}

} // namespace ImageProcess::D2D
