#include "uiframework/image_button.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "uiframework/display_context.h"

namespace CVCTRL {

namespace {

constexpr char kImageButtonSource[] = "CVCTRL::CImageButton::CreateDeviceResources";

} // namespace

HRESULT ReportButtonFailure(const char* source, HRESULT hr, const char* call)
{
    ReportError(source, "Error: 0x%.8X. Source: %s", static_cast<unsigned>(hr), call);
    return hr;
}

void DrawButtonImage(platform::gfx::RenderTarget* dc, ImageProcess::D2D::WICBitmapRenderer& renderer,
                     const CDpiAwareImage* image, int width, int height, unsigned dpi, bool shiftDown)
{
    if (!dc || !image)
        return;
    const SIZE size = image->GetSize(dpi);
    const int x = std::max(0, (width - size.cx) / 2);
    const int y = std::max(0, (height - size.cy) / 2) + (shiftDown ? 1 : 0);
    // A picture without its 96-DPI step has no size to scale from: it is not drawn.
    if (!image->Get(96))
        return;
    const __DPIAWAREBITMAP* step = image->Find(dpi);
    if (!step || !step->bitmap)
        return;
    const auto source = AsBitmapSource(step->bitmap);
    if (renderer.GetSource() != source && Failed(renderer.SetBitmap(source)))
        return;
    if (Failed(renderer.SetOutputSize(float(size.cx), float(size.cy))) || !renderer.GetOutput())
        return;
    dc->PushAxisAlignedClip({0, 0, float(width), float(height)}, platform::gfx::AntialiasMode::Aliased);
    dc->DrawImage(*renderer.GetOutput(), {float(x), float(y)}, platform::gfx::InterpolationMode::Linear);
    dc->PopAxisAlignedClip();
}

HRESULT CreateButtonRenderer(const ImageProcess::D2D::DeviceInfo& device, ImageProcess::D2D::WICBitmapRenderer& renderer,
                             std::shared_ptr<platform::gfx::DrawingContext>& drawingContext)
{
    HRESULT hr = device.d2dDevice ? device.d2dDevice->CreateDeviceContext(drawingContext) : E_UNEXPECTED;
    if (Succeeded(hr))
        hr = renderer.CreateDeviceResources(drawingContext);
    return hr;
}

void SetButtonRendererColor(ImageProcess::D2D::WICBitmapRenderer& renderer, const CWICColorContext* displayContext)
{
    auto* display = displayContext && displayContext->object ? const_cast<CWICColorContext*>(displayContext) : nullptr;
    try {
        renderer.SetColorContextsFromWIC(display, nullptr);
    } catch (HRESULT) {
        // Reported where the context was refused; the renderer keeps what it had.
    }
}

CImageButton::CImageButton(bool shift) : CBaseButton(false), pressShift(shift) { dimWhenDisabled = 1; }

bool CImageButton::Create(const std::string& name, const RECT& rect, HWND parent, std::intptr_t id)
{
    GetButtonIcons(name, image, hotImage);
    return CBaseButton::Create(name, rect, parent, id);
}

HRESULT CImageButton::CreateDeviceResources()
{
    if (HRESULT hr = CBaseButton::CreateDeviceResources(); Failed(hr))
        return ReportButtonFailure(kImageButtonSource, hr, "super");
    if (HRESULT hr = CreateButtonRenderer(device, imgRenderer, drawingContext_); Failed(hr))
        return ReportButtonFailure(kImageButtonSource, hr, "imgRenderer");
    const DISPLAY_CONTEXT* display = GetContextInUse();
    SetButtonRendererColor(imgRenderer, display && display->profile ? &display->profile->colorContext : nullptr);
    return S_OK;
}

void CImageButton::DiscardDeviceResources()
{
    imgRenderer.DiscardDeviceResources();
    drawingContext_.reset();
    CBaseButton::DiscardDeviceResources();
}

void CImageButton::OnColorContextChanged(const CWICColorContext* displayContext)
{
    SetButtonRendererColor(imgRenderer, displayContext);
}

void CImageButton::FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                                  const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    CBaseButton::FillBackground(dc, width, height, update, metrics, scheme);
    DrawButtonImage(dc, imgRenderer, GetCurrentImage(), width, height, metrics ? metrics->dpiX : 96,
                    pressShift && pressState == 1);
}

CDpiAwareImage* CImagePushButton::GetCurrentImage()
{
    if (forceHot || (!disabledLook && mouseInside))
        return hotImage;
    return image;
}

} // namespace CVCTRL
