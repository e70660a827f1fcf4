// The strip of face thumbnails in the face list: one framed cell per face of the open photo,
// the current face bright and the others dimmed (a dimmed face under the mouse shows its
// frame), and a click that makes a face current or centres the view on the current one. It
// keeps no copy of the faces: every paint and click reads the application's.
#pragma once

#include "imageprocess/d2d_renderer.h"
#include "mainwindow/face_list_geometry.h"
#include "uiframework/d2d_base_wnd.h"

class CThumbsWnd : public CVCTRL::CD2DBaseWnd {
public:
    // A cell wide and as high as the faces need, keeping its place; then repainted.
    void FitToFaceCount();

    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override;

    ImageProcess::D2D::WICBitmapRenderer thumbRenderer;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnClick(POINT point);
    void RedrawIfVisible();
};
