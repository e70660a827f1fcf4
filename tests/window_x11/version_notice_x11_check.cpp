// The new-version link on an X display: "run <status file>" asks a loopback server for the
// published version (it answers 7.0.0), puts the answer on a link of a top-bar-like panel
// (UpdateNewVersionTooltip), writes "shown <left> <top> <width> <height> <link x> <link y>
// <link width> <link height> <found> <text>" once painted, and ends on the key 'q'.
#include <string>

#include "app/morvane_app.h"
#include "uiframework/http_helpers.h"
#include "platform/window/window.h"
#include "tests/support/loopback_http_server.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/push_button.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

using Bar = x11check::EndsOnQ<CVCTRL::CD2DBaseWnd>;

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();

    testsupport::LoopbackHttpServer server;
    CMVMorvaneApp app;
    app.m_versionCheckAddressFormat = server.Url("/version?os=%s&id=%s");
    server.Answer("/version?os=" + CVCTRL::CCalveroApp::EscapeAddressPart(CVCTRL::GetOSVersionText()) +
                      "&id=morvane_zentor",
                  {200, "7000000\n"});
    app.StartVersionCheck();
    app.m_versionCheckDone.Wait(-1);

    Bar bar(Bar::kAnyWindow);
    bar.colorIndex = 2;
    if (!bar.CreateWnd(WS_VISIBLE, {100, 100, 620, 148}, "Version notice check", 0, 0))
        return 3;
    CVCTRL::CTextPushButton open, link;
    link.linkStyle = 1;
    if (!open.Create("Open", {12, 10, 92, 38}, bar.m_hWnd, 100) ||
        !link.Create("", {228, 10, 508, 38}, bar.m_hWnd, 1012))
        return 4;
    const int found = app.UpdateNewVersionTooltip(&link);
    platform::SetFocus(bar.m_hWnd);

    x11check::RunMessageLoop(bar.m_hWnd, [&] {
        platform::UpdateWindow(bar.m_hWnd);
        RECT client{};
        platform::GetClientRect(bar.m_hWnd, client);
        const RECT linkRect = x11check::WindowRect(link.m_hWnd);
        Say("shown " + x11check::Text(x11check::OnScreen(bar.m_hWnd, {0, 0})) + " " + std::to_string(client.right) +
            " " + std::to_string(client.bottom) + " " + std::to_string(linkRect.left) + " " +
            std::to_string(linkRect.top) + " " + std::to_string(linkRect.right - linkRect.left) + " " +
            std::to_string(linkRect.bottom - linkRect.top) + " " + std::to_string(found) + " " +
            platform::GetWindowText(link.m_hWnd));
    });
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
