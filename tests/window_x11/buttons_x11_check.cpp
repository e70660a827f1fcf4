// The framework's buttons on an X display at 96 DPI: "run <status file>" shows a panel with
// push, text, picture, check and radio buttons and split lines at (100, 100), writes
// "shown <left> <top> <width> <height> <box x> <box y> <box size>" (screen coordinates of the
// panel and of the "Show grid" check box's box) once painted, "command <id> <checked>" for
// each command a toggle sends and "painted <id> <checked>" after the check box repaints, and
// ends on the key 'q'. The pictures come from the program folder, as the program's do.
#include <memory>
#include <string>

#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/check_button.h"
#include "uiframework/image_button.h"
#include "uiframework/push_button.h"
#include "uiframework/split_line.h"

namespace {

using namespace CVCTRL;

using x11check::Say;

constexpr int kGridId = 300;

class ShownCheck : public CTextCheckButton {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CTextCheckButton::WindowProc(message, wParam, lParam);
        if (message == WM_PAINT)
            Say("painted " + std::to_string(GetDlgCtrlID()) + " " + std::to_string(checked));
        return result;
    }
};

class Panel : public x11check::EndsOnQ<CD2DBaseWnd> {
public:
    Panel() : EndsOnQ(kAnyWindow) {}
    CTextCheckButton* grid = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            const auto id = LOWORD(static_cast<std::uintptr_t>(wParam));
            auto* toggle = dynamic_cast<CCheckButton*>(
                platform::appkit::CWnd::FromHandlePermanent(static_cast<HWND>(lParam)));
            Say("command " + std::to_string(id) + " " + std::to_string(toggle ? toggle->checked : -1));
            return 0;
        }
        return EndsOnQ::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);

    Panel panel;
    panel.colorIndex = 18;
    if (!panel.CreateWnd(WS_VISIBLE, {100, 100, 540, 300}, "Buttons check", 0, 0))
        return 3;
    const HWND p = panel.m_hWnd;

    CPushButton open, disabled;
    CTextPushButton link;
    link.linkStyle = 1;
    bool made = open.Create("Open", {12, 12, 92, 38}, p, 100) && disabled.Create("Disabled", {100, 12, 180, 38}, p, 101) &&
                link.Create("Online help", {190, 12, 280, 38}, p, 102);
    platform::EnableWindow(disabled.m_hWnd, false);
    CCustomPushButton plus(0), down(3);
    made = made && plus.Create("Add", {290, 12, 316, 38}, p, 103) && down.Create("Down", {320, 12, 346, 38}, p, 104);

    CImagePushButton pictures[5] = {CImagePushButton(true), CImagePushButton(true), CImagePushButton(true),
                                    CImagePushButton(true), CImagePushButton(true)};
    const char* names[5] = {"open", "save", "undo", "redo", "help"};
    for (int i = 0; i < 5; ++i)
        made = made && pictures[i].Create(names[i], {12 + i * 34, 48, 44 + i * 34, 80}, p, 200 + i);
    pictures[1].forceHot = 1;

    CSplitLine line;
    line.leftInset = 12;
    line.rightInset = 12;
    made = made && line.Create(90, p);

    ShownCheck grid;
    CTextCheckButton keep, off;
    made = made && grid.Create("Show grid", {12, 100, 112, 122}, p, kGridId) &&
           keep.Create("Keep size", {120, 100, 220, 122}, p, 301) && off.Create("Disabled", {228, 100, 328, 122}, p, 302);
    keep.SetCheck(true);
    off.SetCheck(true);
    platform::EnableWindow(off.m_hWnd, false);

    CTextRadioButton left(false, true), right(false, true), both(false, true);
    made = made && left.Create("Left", {12, 134, 72, 160}, p, 400) && right.Create("Right", {72, 134, 132, 160}, p, 401) &&
           both.Create("Both", {132, 134, 192, 160}, p, 402);
    CSplitVLine separator;
    made = made && separator.Create(p, 26, 200, 134);
    CImageRadioButton face, profile;
    made = made && face.CreateWithImage("face", {210, 130, 242, 162}, p, 403) &&
           profile.CreateWithImage("profile", {244, 130, 276, 162}, p, 404);
    if (!made)
        return 4;
    for (HWND group : {left.m_hWnd, face.m_hWnd})
        platform::SetWindowLongPtr(group, GWL_STYLE, platform::GetWindowLongPtr(group, GWL_STYLE) | WS_GROUP);
    right.SetCheck(true);
    face.SetCheck(true);
    platform::SetFocus(p);

    x11check::RunMessageLoop(p, [&] {
        platform::UpdateWindow(p);
        RECT client{};
        platform::GetClientRect(p, client);
        POINT box = x11check::OnScreen(grid.m_hWnd, {0, 0});
        const int boxSize = CTextCheckButton::BoxSize(grid.GetMetrics());
        box.y += (22 - boxSize) / 2 + 1;
        Say("shown " + x11check::Text(x11check::OnScreen(p, {0, 0})) + " " + std::to_string(client.right) + " " +
            std::to_string(client.bottom) + " " + x11check::Text(box) + " " + std::to_string(boxSize));
    });
    SetImageCaches(nullptr, nullptr);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
