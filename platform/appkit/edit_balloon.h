// The notice an edit shows under itself, as a balloon tip: a pop-up owned by the edit's
// top-level window, its text in a frame below the edit (above it at the work area's bottom),
// inside the work area. It takes no input and goes at the next click, key or wheel turn of the
// program, when the edit loses the focus or goes, or kShownMilliseconds after it showed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/appkit/wnd.h"

namespace platform::appkit {

class CEditBalloon : public CWnd {
public:
    static constexpr UINT kShownMilliseconds = 10000;

    CEditBalloon() = default;
    CEditBalloon(const CEditBalloon&) = delete;
    CEditBalloon& operator=(const CEditBalloon&) = delete;
    ~CEditBalloon() override;

    void Show(HWND edit, const std::string& text);
    void Hide();
    // The text shown (empty while hidden).
    const std::string& GetShownText() const { return shown_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static void OnInput(const Message& message, void* context);
    void Paint();

    std::string shown_;
    std::uint32_t inputWatch_ = 0;
};

} // namespace platform::appkit
