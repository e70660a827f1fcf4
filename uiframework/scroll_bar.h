// The scroll bar of the framework's scrolling containers: a flat track in the panel colour and
// a pill-shaped thumb, no arrow buttons. It is moved by dragging the thumb, by pressing beside
// it (page steps that repeat while the button is held) and by the wheel, and reports to its
// parent as a system bar does: WM_VSCROLL or WM_HSCROLL with SB_THUMBTRACK while it moves and
// SB_ENDSCROLL when a move ends. Containers that do not scroll keep the same strip with the
// place holder, so their content lines up with scrolling neighbours.
#pragma once

#include <cstdint>
#include <memory>

#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

// Where a bar sits in its container: vertical at the left or right edge, horizontal at the top
// or bottom edge. The thumb keeps clear of the side that faces the content.
enum SCROLL_BAR_SIDE : int { kBarLeft = 0, kBarRight = 1, kBarTop = 2, kBarBottom = 3 };

// Timers of the bar: the page-step repeat while pressed, and the end of a wheel turn.
constexpr std::uintptr_t kPageRepeatTimer = 100;
constexpr std::uintptr_t kWheelEndTimer = 101;

class CNoArrowScrollBar : public CD2DBaseWnd {
public:
    CNoArrowScrollBar();

    virtual bool Create(int side, const RECT& rect, HWND parent, std::intptr_t id);
    // Both at least 1, the page at most the total; the position is clamped into the new range.
    void SetRange(int total, int page);
    // Clamped into the range; a change is reported with SB_THUMBTRACK. Returns the position.
    int SetPos(int position);
    // Thumb length, pixels per unit and thumb offset for the client size.
    void UpdateGeometry();

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    bool Vertical() const { return side == kBarLeft || side == kBarRight; }

    std::int32_t side = kBarLeft;
    std::int32_t minimum = 0;
    std::int32_t total = 1;
    std::int32_t page = 1;
    std::int32_t position = 0;
    std::int32_t minThumb = 1;
    float pixelsPerUnit = 1.0f;
    float thumbLength = 1.0f;
    float thumbOffset = 0.0f;
    std::int32_t pressed = 0;
    std::int32_t dragging = 0;
    float grabOffset = 0.0f;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SendScroll(WPARAM code);
    // The pointer's coordinate along the bar.
    float Along(POINT client) const;
    // One page towards the pointer; false (and the repeat over) once the thumb is under it.
    bool PageTowards(float along);
    void EndPress();
};

class CScrollBarPlaceHolder : public CD2DBaseWnd {
public:
    CScrollBarPlaceHolder();

    // Made with the rectangle 0, 0, 1, 1 and the id 0xFFFF; Reposition puts it in place.
    virtual bool Create(int side, HWND parent);
    // Moves to the strip of the parent's client area that a bar of that side would take.
    void Reposition();

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t side = kBarRight;
    std::shared_ptr<platform::gfx::BitmapBrush> patternBrush;
};

} // namespace CVCTRL
