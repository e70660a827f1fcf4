// The horizontal slider of every retouch setting: an integer value in a range, moved by
// dragging the thumb, clicking the track, the wheel and the arrow keys, and reset to its
// default by a double click. The parent hears WM_HSCROLL with SB_THUMBTRACK while the value
// moves (the live preview) and SB_ENDSCROLL when a press or a reset ends (the undo step);
// wheel and keys send no SB_ENDSCROLL. Linked with a label and a value edit it forms a
// slider row (slider_row.h).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/image_data_info.h"
#include "imageprocess/d2d_renderer.h"
#include "uiframework/connected_ctrl.h"
#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

// The thumb's place in client pixels.
struct SliderThumb {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class CSlider : public CD2DBaseWnd, public IConnectedCtrl {
public:
    CSlider();

    // A 16-pixel-high slider (scaled by the parent's vertical DPI) at x, y.
    virtual bool Create(int x, int y, int width, HWND parent, std::intptr_t id);

    // The range maximum at least minimum + 1, the wheel step at most the span, the default
    // value the minimum when both ends lie on one side of zero (else 0); the value is clamped
    // silently and nobody is told.
    void SetRange(int minimum, int maximum, int step);
    // Clamps and, when the value changes, moves the thumb and tells the linked controls; the
    // parent hears nothing.
    void SetValue(int value);
    // Links label and edit with the slider and with each other (either may be null).
    void Connect(IConnectedCtrl* label, IConnectedCtrl* valueEdit);

    // Track margin, thumb and track sizes, pixels per unit and the thumb from the client size.
    void UpdateGeometry();
    // The value a pointer at client x stands for (with the grab offset while the thumb is held).
    int ValueFromPoint(int x) const;

    bool PreTranslateMessage(platform::Message& message) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void OnMouseEnter(WPARAM keys, POINT point) override;
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    int OnConnectedNotify(IConnectedCtrl* sender, int code, void* data) override;
    void SetHighlight(bool on) override;

    std::int32_t dragging = 0;
    std::int32_t minimum = -100;
    std::int32_t maximum = 100;
    std::int32_t wheelStep = 1;
    std::int32_t defaultValue = 0;
    std::int32_t value = 0;
    std::int32_t trackMargin = 1;
    std::int32_t thumbSize = 3;
    std::int32_t trackThickness = 4;
    float pixelsPerUnit = 1.0f;
    // Drawn in place of the plain track while valid; the owner fills it (bitmap storage).
    CImageDataInfo trackImage;
    ImageProcess::D2D::WICBitmapRenderer trackRenderer;
    SliderThumb thumbRect;
    std::int32_t grabOffset = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // WM_HSCROLL to the parent with the code and the value's low 16 bits.
    void NotifyParent(UINT code);
    void PlaceThumb();
    void EndDrag();
    bool TrackImageValid() const;

    std::shared_ptr<platform::gfx::DrawingContext> drawingContext_;
};

} // namespace CVCTRL
