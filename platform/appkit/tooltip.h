// The tooltip control: a hidden pop-up owned by a window that knows tools (a window, or an id
// with a rectangle of its owner) and, once active, shows a tool's text after the pointer
// rested over it: it asks its owner for the text (TTN_NEEDTEXT), announces the tip (TTN_SHOW)
// and shows it, drawn in a frame sized to the text (wrapped at the maximum width when one is
// set). Pointer moves reach it through RelayEvent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"
#include "platform/window/gdi.h"

constexpr UINT TTS_NOPREFIX = 0x02;
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTN_SHOW = static_cast<UINT>(-521);
constexpr UINT TTN_NEEDTEXT = static_cast<UINT>(-530);
constexpr UINT TTF_IDISHWND = 0x0001;

namespace platform::appkit {

// Given with TTN_NEEDTEXT; the owner fills `text`.
struct NMTTDISPINFO {
    NMHDR hdr;
    UINT flags = 0; // TTF_IDISHWND when idFrom is the tool's window
    std::string text;
};

class CToolTipCtrl : public CWnd {
public:
    // The time the pointer must rest over a tool before its tip shows.
    static constexpr UINT kHoverMilliseconds = 500;

    bool Create(CWnd* owner, UINT style);
    // A tool for a whole window (identified by its handle) or for a rectangle of the owner
    // (identified by the id); the text is asked for when empty.
    bool AddTool(CWnd* window, const std::string& text = {});
    // A rectangle tool replaces the owner's tool of the same id.
    bool AddTool(CWnd* owner, const std::string& text, const RECT& rect, std::uintptr_t id);
    // Moves the owner's rectangle tool of the id (false when there is none).
    bool SetToolRect(CWnd* owner, std::uintptr_t id, const RECT& rect);
    void Activate(bool active) { SendMessage(TTM_ACTIVATE, active ? 1 : 0, 0); }
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
    void RelayEvent(const Message& message)
    {
        SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
    }

    bool IsActive() const { return active_; }
    int GetMaxTipWidth() const { return maxWidth_; }
    HFONT GetFont() const { return font_; }
    // The text shown (empty while hidden).
    const std::string& GetShownText() const { return shown_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Tool {
        HWND window = 0;
        std::uintptr_t id = 0;
        RECT rect;
        std::string text;
        bool byWindow = false;
    };
    void ShowTip();
    void Paint();
    // The shown text as drawn: without mnemonic marks unless the style keeps them.
    std::string Drawn() const;

    HWND owner_ = 0;
    std::vector<Tool> tools_;
    bool active_ = false;
    int maxWidth_ = -1;
    HFONT font_ = nullptr;
    HWND hoverWindow_ = 0;
    POINT hoverPoint_;
    std::string shown_;
};

} // namespace platform::appkit
