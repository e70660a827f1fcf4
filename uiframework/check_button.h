// The framework's toggles: check boxes and radio buttons drawn as a picture, as centred text
// (tabs and segments) or as a box with a check mark and text. Unlike the push buttons a toggle
// acts on the press and sends its command at once, without capturing the mouse. Radio buttons
// form groups among their siblings: a group starts at a sibling with WS_GROUP and runs up to
// the next one with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imageprocess/d2d_renderer.h"
#include "platform/gfx/geometry.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/dpi_aware_image.h"

namespace CVCTRL {

class CCheckButton : public CD2DBaseWnd {
public:
    CCheckButton(bool radio, bool hoverFill, bool checkedFill);

    // A child window with the button styles (as a push button's).
    virtual bool Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id);
    // Sets the state and redraws; a radio button being checked unchecks the other radio
    // buttons of its group. Sends nothing; returns the old state.
    virtual bool SetCheck(bool state);
    virtual bool GetCheck();

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnMouseEnter(WPARAM keys, POINT point) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t radio;
    std::int32_t hoverFill;
    std::int32_t checkedFill;
    std::int32_t checked = 0;
    std::int32_t disabledLook = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CImageRadioButton : public CCheckButton {
public:
    CImageRadioButton();

    // `name` is the picture name: "icon_btn_<name>", its "_hot" picture and its "_chk" one
    // (the hot one when that is missing); the window gets the name as its text.
    virtual bool CreateWithImage(const std::string& name, const RECT& rect, HWND parent, std::intptr_t id);

    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    CDpiAwareImage* image = nullptr;
    CDpiAwareImage* hotImage = nullptr;
    CDpiAwareImage* checkedImage = nullptr;
    std::int32_t checkedShift = 0;
    ImageProcess::D2D::WICBitmapRenderer imgRenderer;

private:
    std::shared_ptr<platform::gfx::DrawingContext> drawingContext_;
};

class CTextRadioButton : public CCheckButton {
public:
    CTextRadioButton(bool hoverFill = false, bool checkedFill = false);

    std::uint32_t GetDrawTextFlags() override;
    SIZE GetHorzPadding(const UI_METRICS* metrics) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
};

class CTextCheckButton : public CCheckButton {
public:
    CTextCheckButton();

    std::uint32_t GetDrawTextFlags() override;
    SIZE GetHorzPadding(const UI_METRICS* metrics) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // The box's side: 12 pixels at 96 DPI.
    static int BoxSize(const UI_METRICS* metrics);

    std::int32_t boxLeft = 1;
    std::shared_ptr<platform::gfx::StrokeStyle> checkStroke;
};

} // namespace CVCTRL
