// The framework's clickable buttons: press tracking with capture, the command to the parent,
// the right-click notification, the hand cursor and the common background; a two-tone
// bevelled push button and a text-only button that can look like a link.
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

// WM_NOTIFY code of a right-button press on a button.
constexpr UINT kNotifyRightClick = static_cast<UINT>(-5);
// A drop-down push button asks its parent to fill its menu (lParam the empty
// platform::appkit::CMenu), then tells it the chosen item (wParam its id).
constexpr UINT kMsgDropMenuFill = WM_USER + 8;   // 1032
constexpr UINT kMsgDropMenuChosen = WM_USER + 9; // 1033

class CBaseButton : public CD2DBaseWnd {
public:
    explicit CBaseButton(bool hoverFill);

    virtual bool Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id);
    bool FocusDefaultCtrl() override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    void OnMouseEnter(WPARAM keys, POINT point) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    std::uint32_t GetDrawTextFlags() override;

    // Gives any framework window a tooltip over its client area.
    static void SetToolTipText(CBaseWnd* window, const std::string& text);

    std::int32_t disabledLook = 0;
    std::int32_t pressedLook = 0;
    std::int32_t hoverFill;
    std::int32_t pressedFill = 0;
    std::int32_t handCursor = 1;
    platform::appkit::CWnd* focusTarget = nullptr;
    std::int32_t pressState = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Press();
    void SendCommand();
    // The parent's background: its scheme colour when it is a framework window, else ours.
    ColorF ParentBackground();
};

class CPushButton : public CBaseButton {
public:
    CPushButton();
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    SIZE GetHorzPadding(const UI_METRICS* metrics) override;

    // The release of the button's own press first opens the menu the parent fills, right-
    // aligned under the button; a parent that adds nothing gets only the command.
    std::int32_t dropMenu = 0; // a down arrow drawn at the right

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowDropMenu();
    bool menuOpen_ = false; // the pressed look lasts while the menu holds the pointer
};

class CTextPushButton : public CBaseButton {
public:
    CTextPushButton();
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    // Alignment from the button styles; single line, never mnemonics.
    std::uint32_t GetDrawTextFlags() override;

    std::int32_t linkStyle = 0;
};

// A button that draws a glyph: 0 plus, 1 minus, 2 up arrow, 3 down arrow.
class CCustomPushButton : public CBaseButton {
public:
    explicit CCustomPushButton(int glyph);
    // Creates the window; a text becomes the tooltip.
    bool Create(const std::string& text, const RECT& rect, HWND parent, std::intptr_t id) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    std::int32_t glyph;
};

} // namespace CVCTRL
