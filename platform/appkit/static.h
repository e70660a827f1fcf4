// The standard static control "Static": a text on its parent's background. Each paint asks
// the parent for its colours (WM_CTLCOLORSTATIC) and draws with what the parent answers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/appkit/control.h"

constexpr UINT SS_LEFT = 0x0000;
constexpr UINT SS_CENTER = 0x0001;
constexpr UINT SS_RIGHT = 0x0002;
constexpr UINT SS_LEFTNOWORDWRAP = 0x000C;
constexpr UINT SS_TYPEMASK = 0x001F;
constexpr UINT SS_NOPREFIX = 0x0080;
constexpr UINT SS_CENTERIMAGE = 0x0200; // the text line centred vertically
constexpr UINT SS_ENDELLIPSIS = 0x4000;
constexpr UINT SS_PATHELLIPSIS = 0x8000;

namespace platform::appkit {

class CStatic : public CControl {
public:
    bool Create(const std::string& text, UINT style, const RECT& rect, CWnd* parent, std::intptr_t id = 0xFFFF);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
};

} // namespace platform::appkit
