// What the standard controls of the class library share: the font they draw with
// (WM_SETFONT, WM_GETFONT), a repaint when their text or enabled state changes, the
// WM_COMMAND notifications they send their parent, and the colours a parent gives the
// static kinds (WM_CTLCOLORSTATIC).
#pragma once

#include <string>

#include "platform/appkit/wnd.h"
#include "platform/window/gdi.h"

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

namespace platform::appkit {

class CControl : public CWnd {
public:
    HFONT GetFont() const { return font_; }
    void SetFont(HFONT font, bool redraw = true) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    void SetWindowText(const std::string& text) { platform::SetWindowText(m_hWnd, text); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // WM_COMMAND with the code and this control's id to the parent.
    void NotifyParent(UINT code);

    HFONT font_ = nullptr;
};

// Asks the control's parent for its colours with WM_CTLCOLORSTATIC: the brush to fill the
// control with, and in the context the text and background colours and background mode. A
// parent that answers 0 gets the system's: window text on the button face.
HBRUSH CtlColorStatic(HWND control, HDC dc);

// The text without its mnemonic marks: "&x" shows x, "&&" one ampersand.
std::string StripMnemonics(const std::string& text);

} // namespace platform::appkit
