// The new-version link on an X display: "run <status file>" asks a loopback server for the
// published version (it answers 7.0.0), puts the answer on a link of a top-bar-like panel
// (UpdateNewVersionTooltip), writes "shown <left> <top> <width> <height> <link x> <link y>
// <link width> <link height> <found> <text>" once painted, and ends on the key 'q'.
#include <fstream>
#include <iostream>
#include <string>

#include "app/morvane_app.h"
#include "uiframework/http_helpers.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "tests/support/loopback_http_server.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/push_button.h"
#include "uiframework/ui_texts.h"

namespace {

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

class Bar : public CVCTRL::CD2DBaseWnd {
protected:
    bool PreTranslateMessage(platform::Message& message) override
    {
        if (message.message == WM_CHAR && message.wParam == 'q') {
            DestroyWindow();
            return true;
        }
        return CD2DBaseWnd::PreTranslateMessage(message);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DESTROY) {
            const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
            platform::PostQuitMessage(0);
            return result;
        }
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");

    testsupport::LoopbackHttpServer server;
    CMVMorvaneApp app;
    app.m_versionCheckAddressFormat = server.Url("/version?os=%s&id=%s");
    server.Answer("/version?os=" + CVCTRL::CCalveroApp::EscapeAddressPart(CVCTRL::GetOSVersionText()) +
                      "&id=morvane_zentor",
                  {200, "7000000\n"});
    app.StartVersionCheck();
    app.m_versionCheckDone.Wait(-1);

    Bar bar;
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

    platform::PostMessage(bar.m_hWnd, WM_NULL, 0, 0);
    bool announced = false;
    platform::Message m;
    while (platform::GetMessage(m)) {
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
        if (!announced && m.message == WM_NULL) {
            platform::UpdateWindow(bar.m_hWnd);
            RECT client{}, linkRect{};
            platform::GetClientRect(bar.m_hWnd, client);
            platform::GetWindowRect(link.m_hWnd, linkRect);
            POINT origin{0, 0};
            platform::ClientToScreen(bar.m_hWnd, origin);
            Say("shown " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
                std::to_string(client.right) + " " + std::to_string(client.bottom) + " " + std::to_string(linkRect.left) +
                " " + std::to_string(linkRect.top) + " " + std::to_string(linkRect.right - linkRect.left) + " " +
                std::to_string(linkRect.bottom - linkRect.top) + " " + std::to_string(found) + " " +
                platform::GetWindowText(link.m_hWnd));
            announced = true;
        }
    }
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "run")
        return Run(argv[2]);
    std::cerr << "usage: version_notice_x11_check run <status file>\n";
    return 1;
}
