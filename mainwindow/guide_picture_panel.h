// The base of the two guide panels beside the view in the key-point and face-point steps: a
// fixed-height panel that paints a rectangle in the guide colour and draws a picture into it,
// through a renderer made and dropped with the panel's device and kept on the display's
// colours.
#pragma once

#include <memory>

#include "foundation/wic_wrappers.h"
#include "imageprocess/d2d_renderer.h"
#include "uiframework/fixed_height_panel.h"

class CGuidePicturePanel : public CVCTRL::CFixedHeightPanel {
public:
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;

protected:
    // `deviceSource` names the panel in the error lines of a failed CreateDeviceResources.
    explicit CGuidePicturePanel(const char* deviceSource);

    // Paints `rect` in the guide colour; false when nothing can be drawn there (no brush yet,
    // no metrics or an empty rectangle).
    bool FillPictureRect(platform::gfx::RenderTarget* dc, const RECT& rect, const CVCTRL::UI_METRICS* metrics,
                         const CVCTRL::COLOR_SCHEME* scheme);
    // Draws `picture` scaled to width × height with its top left at `at`, clipped to `clip`;
    // nothing when the renderer refuses the picture or the size.
    void DrawPicture(platform::gfx::RenderTarget* dc, const CWICBitmap& picture, float width, float height,
                     platform::gfx::PointF at, const platform::gfx::RectF& clip);

private:
    const char* deviceSource_;
    ImageProcess::D2D::WICBitmapRenderer imgRenderer;
    std::shared_ptr<platform::gfx::DrawingContext> drawingContext_;
};
