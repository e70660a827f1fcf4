// Tooltips on an X display at 96 DPI: "run <status file>" shows a panel against the screen's
// right edge with a "Red-eye" button above a slider and a "Next" button in the right-hand
// corner, both with tooltips, and writes:
//   shown <red-eye x y> <next x y> <slider left top right bottom>   once painted (screen)
//   tip <left> <top> <right> <bottom> <text>     a tip shows (screen rectangle)
//   tip gone                                     no tip shows any more
//   scroll <code> <value>                        the slider's WM_HSCROLL
// The key 'q' ends it.
#include <string>

#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/push_button.h"
#include "uiframework/slider.h"

namespace {

using x11check::Say;

class Panel : public x11check::EndsOnQ<CVCTRL::CD2DBaseWnd> {
public:
    Panel() : EndsOnQ(kAnyWindow) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_HSCROLL) {
            Say("scroll " + std::to_string(LOWORD(wParam)) + " " + std::to_string(static_cast<std::int16_t>(HIWORD(wParam))));
            return 0;
        }
        return EndsOnQ::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);

    Panel panel;
    panel.colorIndex = 18;
    if (!panel.CreateWnd(WS_VISIBLE, {624, 100, 1024, 300}, "Tooltip check", 0, 0))
        return 3;
    const HWND p = panel.m_hWnd;
    CVCTRL::CPushButton redeye, next;
    CVCTRL::CSlider slider;
    if (!redeye.Create("Red-eye", {12, 12, 112, 38}, p, 100) || !next.Create("Next", {300, 160, 396, 196}, p, 101) ||
        !slider.Create(12, 56, 300, p, 102))
        return 4;
    CVCTRL::CBaseButton::SetToolTipText(&redeye, "[E] Red-eye removal");
    CVCTRL::CBaseButton::SetToolTipText(&next, "Go on to the next step");
    platform::SetFocus(p);

    HWND shownTip = 0;
    bool told = false;
    platform::PostMessage(p, WM_NULL, 0, 0);
    x11check::RunMessageLoop([&](const platform::Message& m) {
        if (!told && m.message == WM_NULL) {
            told = true;
            platform::UpdateWindow(p);
            Say("shown " + x11check::Text(x11check::OnScreen(redeye.m_hWnd, {50, 22})) + " " +
                x11check::Text(x11check::OnScreen(next.m_hWnd, {90, 30})) + " " +
                x11check::Text(x11check::WindowRect(slider.m_hWnd)));
        }
        HWND now = 0;
        for (CVCTRL::CPushButton* button : {&redeye, &next})
            if (button->toolTip.m_hWnd && platform::IsWindowVisible(button->toolTip.m_hWnd))
                now = button->toolTip.m_hWnd;
        if (now == shownTip)
            return;
        shownTip = now;
        if (now) {
            const auto* tip = now == redeye.toolTip.m_hWnd ? &redeye.toolTip : &next.toolTip;
            Say("tip " + x11check::Text(x11check::WindowRect(now)) + " " + tip->GetShownText());
        } else {
            Say("tip gone");
        }
    });
    CVCTRL::SetImageCaches(nullptr, nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
