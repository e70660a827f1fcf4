// The tooltip control: a hidden pop-up owned by a window that knows tools (a window, or an id
// with a rectangle of its owner) and, once active, shows a tool's text after the pointer
// rested over it: it asks its owner for the text (TTN_NEEDTEXT), announces the tip (TTN_SHOW)
// and shows it, drawn in a frame sized to the text (wrapped at the maximum width when one is
// set), below the pointer and inside the monitor's work area. Pointer moves reach it through
// RelayEvent. One tip shows at a time, and it takes no input. It goes when the pointer leaves
// its tool, at a click, a key or a wheel turn anywhere in the program (the tool's tip then
// waits until the pointer left the tool), and when the tool's window hides or moves or
// another window becomes the active one.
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
constexpr UINT TTM_POP = WM_USER + 28;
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

// Whether an input message anywhere in the program ends a tip or a notice shown like one: a
// press of any button, a key, a wheel turn.
bool IsTipClosingInput(UINT message);

class CToolTipCtrl : public CWnd {
public:
    // The time the pointer must rest over a tool before its tip shows.
    static constexpr UINT kHoverMilliseconds = 500;
    // How often a tip that shows, or waits to, looks at the pointer and the tool's window.
    static constexpr UINT kWatchMilliseconds = 100;

    CToolTipCtrl() = default;
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;
    ~CToolTipCtrl() override;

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
    // Hides the tip now (and forgets one waiting to show).
    void Pop() { SendMessage(TTM_POP, 0, 0); }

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
    // A tool by its window and id; window 0 for none.
    struct ToolKey {
        HWND window = 0;
        std::uintptr_t id = 0;
        bool operator==(const ToolKey&) const = default;
    };
    const Tool* ToolAt(HWND window, POINT client) const;
    static ToolKey KeyOf(const Tool* tool) { return tool ? ToolKey{tool->window, tool->id} : ToolKey{}; }
    void OnRelayedMove(HWND window, POINT client);
    void ShowTip();
    // Hides the tip and stops waiting; `dismissed` keeps the tool's tip away until the pointer
    // left the tool.
    void Hide(bool dismissed);
    // The watch: the pointer off its tool, the tool's window hidden or moved, another window
    // active.
    void Watch();
    static void OnInput(const Message& message, void* context);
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
    // The pointer on the screen when the last move was relayed: the watch judges the tool left
    // only once the pointer moved on from there.
    POINT relayedCursor_;
    ToolKey hoverTool_;
    ToolKey dismissedTool_;
    bool waiting_ = false;
    std::string shown_;
    // What the tip was shown over: its window's and its top-level window's rectangles, and
    // the active window.
    RECT shownWindowRect_;
    RECT shownTopRect_;
    HWND shownActive_ = 0;
    std::uint32_t inputWatch_ = 0;
};

} // namespace platform::appkit
