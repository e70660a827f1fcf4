#include "mainwindow/guide_picture_panel.h"

#include "uiframework/display_context.h"
#include "uiframework/image_button.h"
#include "uiframework/panel_geometry.h"

namespace {

constexpr std::size_t kPictureColor = 21;

} // namespace

CGuidePicturePanel::CGuidePicturePanel(const char* deviceSource) : deviceSource_(deviceSource) {}

HRESULT CGuidePicturePanel::CreateDeviceResources()
{
    if (HRESULT hr = CFixedHeightPanel::CreateDeviceResources(); Failed(hr))
        return CVCTRL::ReportButtonFailure(deviceSource_, hr, "super");
    if (HRESULT hr = CVCTRL::CreateButtonRenderer(device, imgRenderer, drawingContext_); Failed(hr))
        return CVCTRL::ReportButtonFailure(deviceSource_, hr, "imgRenderer");
    const CVCTRL::DISPLAY_CONTEXT* display = GetContextInUse();
    OnColorContextChanged(display && display->profile ? &display->profile->colorContext : nullptr);
    return S_OK;
}

void CGuidePicturePanel::DiscardDeviceResources()
{
    imgRenderer.DiscardDeviceResources();
    drawingContext_.reset();
    CFixedHeightPanel::DiscardDeviceResources();
}

void CGuidePicturePanel::OnColorContextChanged(const CWICColorContext* displayContext)
{
    // A refused context is reported where it was refused; the picture keeps its colours.
    CVCTRL::SetButtonRendererColor(imgRenderer, displayContext);
}

bool CGuidePicturePanel::FillPictureRect(platform::gfx::RenderTarget* dc, const RECT& rect,
                                         const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme)
{
    if (!brush || !metrics || rect.bottom <= rect.top)
        return false;
    brush->SetColor(CVCTRL::SchemeColor(scheme, kPictureColor));
    dc->FillRectangle({float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)}, *brush);
    return true;
}

void CGuidePicturePanel::DrawPicture(platform::gfx::RenderTarget* dc, const CWICBitmap& picture, float width,
                                     float height, platform::gfx::PointF at, const platform::gfx::RectF& clip)
{
    const auto source = AsBitmapSource(picture);
    if (imgRenderer.GetSource() != source && Failed(imgRenderer.SetBitmap(source)))
        return;
    if (Failed(imgRenderer.SetOutputSize(width, height)) || !imgRenderer.GetOutput())
        return;
    dc->PushAxisAlignedClip(clip, platform::gfx::AntialiasMode::Aliased);
    dc->DrawImage(*imgRenderer.GetOutput(), at, platform::gfx::InterpolationMode::Linear);
    dc->PopAxisAlignedClip();
}
