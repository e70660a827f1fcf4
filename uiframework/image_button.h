// Buttons drawn from the pictures of the image caches (dpi_aware_image.h): the image button
// base with its renderer, and the push button that shows its hot picture under the pointer.
// The buttons only point to their pictures; the cache owns them.
#pragma once

#include <memory>
#include <string>

#include "imageprocess/d2d_renderer.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/push_button.h"

namespace CVCTRL {

// A picture's step for the DPI drawn centred in a width × height client area through the
// renderer (shared by the image buttons and the image radio button). The picture is drawn
// only when it has a 96-DPI step; `shiftDown` moves it one pixel down.
void DrawButtonImage(platform::gfx::RenderTarget* dc, ImageProcess::D2D::WICBitmapRenderer& renderer,
                     const CDpiAwareImage* image, int width, int height, unsigned dpi, bool shiftDown);

// The renderer's resources on a drawing context of the window's device (made after the
// window's own), and its colour contexts: the display's as destination, sRGB pictures as
// source.
HRESULT CreateButtonRenderer(const ImageProcess::D2D::DeviceInfo& device, ImageProcess::D2D::WICBitmapRenderer& renderer,
                             std::shared_ptr<platform::gfx::DrawingContext>& drawingContext);
// The error line of a failed resource creation, returning the code.
HRESULT ReportButtonFailure(const char* source, HRESULT hr, const char* call);
void SetButtonRendererColor(ImageProcess::D2D::WICBitmapRenderer& renderer, const CWICColorContext* displayContext);

class CImageButton : public CBaseButton {
public:
    explicit CImageButton(bool pressShift);

    // `name` is the button's picture name: loads "icon_btn_<name>" and its "_hot" picture,
    // then makes the window with the name as its text.
    bool Create(const std::string& name, const RECT& rect, HWND parent, std::intptr_t id) override;
    // The picture to draw now.
    virtual CDpiAwareImage* GetCurrentImage() = 0;

    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    CDpiAwareImage* image = nullptr;
    CDpiAwareImage* hotImage = nullptr;
    std::int32_t pressShift;
    std::int32_t forceHot = 0;
    ImageProcess::D2D::WICBitmapRenderer imgRenderer;

private:
    std::shared_ptr<platform::gfx::DrawingContext> drawingContext_;
};

class CImagePushButton : public CImageButton {
public:
    explicit CImagePushButton(bool pressShift) : CImageButton(pressShift) {}
    // The hot picture when forced, or under the pointer of an enabled button; else the normal one.
    CDpiAwareImage* GetCurrentImage() override;
};

} // namespace CVCTRL
