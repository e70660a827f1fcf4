// The two navigation tools of an image view. CNavigator gives a main view its pan and zoom
// behaviour: dragging scrolls, a click toggles between the whole picture and the
// magnification used before, the wheel scrolls (zooms with Ctrl), arrows scroll and plus and
// minus zoom. CNaviRectTool lives in the navigator's small view: it draws the frame of what
// the main view shows and reports clicks and drags as a point in fractions of the image.
#pragma once

#include "imageview/image_wnd.h"

namespace CVCTRL {

// The program's view cursors by resource number: 1100 pan, 1102 panning, 1103 zoom in,
// 1105 frame, 1106 moving point. 0 for another number.
HCURSOR LoadViewCursor(int id);

namespace IMGWND_TOOL {

class CNavigator : public IImageWndTool {
public:
    CNavigator();

    void OnZoomChanged() override;
    int OnSetCursor(POINT point) override;
    int OnLClick(WPARAM flags, POINT point) override;
    int OnMouseWheel(WPARAM flags, std::int16_t delta, POINT screen) override;
    int OnLDragBegin(WPARAM flags, POINT point) override;
    void OnLDragMove(WPARAM flags, POINT point) override;
    int OnRDragBegin(WPARAM flags, POINT point) override;
    void OnRDragMove(WPARAM flags, POINT point) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;

    // While clear, a left click does nothing (and is consumed).
    std::int32_t m_clickZoom = 1;
    std::int32_t m_dragStartX = 0;
    std::int32_t m_dragStartY = 0;

private:
    bool Locked() const;
    bool OnShownImage(POINT point) const;
    void DragTo(POINT point);
};

class CNaviRectTool : public IImageWndTool {
public:
    CNaviRectTool();

    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnZoomChanged() override { UpdateFrame(); }
    void OnViewChanged() override { UpdateFrame(); }
    int OnSetCursor(POINT point) override;
    int OnLButtonDown(WPARAM flags, POINT point) override;
    int OnLDragBegin(WPARAM flags, POINT point) override;
    void OnLDragMove(WPARAM flags, POINT point) override;
    // Recomputes both rectangles from m_frame and the small view's geometry and redraws.
    void UpdateFrame();

    // The main view's visible part in fractions of the image: left, top, width, height.
    float m_frame[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    platform::gfx::RectF m_innerRect;
    platform::gfx::RectF m_outerRect;

private:
    bool CoversImage() const { return m_frame[2] >= 1.0f && m_frame[3] >= 1.0f; }
    int LineWidth() const;
    // Notifies kToolChanged with the point as two floats u, v in fractions of the image.
    void ReportPoint(POINT point);
};

} // namespace IMGWND_TOOL
} // namespace CVCTRL
