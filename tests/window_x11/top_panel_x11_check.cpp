// The panels around the steps on an X display: "run <status file> <photo>" shows a window
// holding the top bar in the make-over step with three faces cut from the photo and a newer
// version known, the face list below it at the left and the key-point guide beside the list.
// Once painted it writes "ready <dpi> <x> <y> <checked colour> <fx> <fy> <panel colour>" in
// screen pixels: a point inside the checked make-over tab with the colour its fill must have,
// and a point inside the unchecked fitting tab with the panel's colour; then "logo <x> <y>", a
// point on the logo's tile, which must not show the panel's colour; then "face <x> <y>
// <colour>", a pixel of the first (current) thumbnail's frame and the frame's colour. The key
// 'q' ends it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/face_list.h"
#include "mainwindow/prepare_guide_panel2.h"
#include "mainwindow/top_panel.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "tests/window_x11/cut_faces.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

std::string Hex(const ColorF& c)
{
    auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return hex;
}

class MainWnd : public CD2DBaseWnd {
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

// A point two pixels inside the window's top left corner, on the screen.
POINT InsideCorner(HWND window)
{
    POINT p{2, 2};
    platform::ClientToScreen(window, p);
    return p;
}

int Run(const char* statusPath, const char* photoPath)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    LoadStringDictionaries(platform::ProgramFolder() / "dict");
    CMVMorvaneApp app;
    app.SetupImageCaches();
    MainWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 1400, 860}, "Step panels check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    app.m_pMainWnd = &main;

    app.m_step = 3;
    app.m_highestStep = 3;
    AddFacesCutFrom(app, photoPath, {{190, 80, 300, 210}, {40, 300, 200, 460}, {330, 250, 480, 400}}, 0);
    app.m_keyPointTool = std::make_unique<IMGWND_TOOL::CKeyPointTool>();
    app.m_magnifier = std::make_unique<IMGWND_TOOL::CMagnifier>();
    {
        std::lock_guard<std::mutex> hold(app.m_versionLock);
        app.m_newVersion = 1;
        app.m_newVersionText = "7.1.0";
    }

    CTopPanel bar;
    if (!bar.Create(main.m_hWnd, kDockTop, false))
        return 4;
    RECT client;
    platform::GetClientRect(main.m_hWnd, client);
    const int barHeight = RectInParent(bar.m_hWnd).bottom;
    platform::MoveWindow(bar.m_hWnd, 0, 0, client.right, barHeight, true);
    platform::ShowWindow(bar.m_hWnd, SW_SHOW);
    CLeftPanel faceList;
    if (!faceList.Create(main.m_hWnd, kDockLeft, false))
        return 4;
    const int listWidth = RectInParent(faceList.m_hWnd).right;
    platform::MoveWindow(faceList.m_hWnd, 0, barHeight, listWidth, client.bottom - barHeight, true);
    platform::ShowWindow(faceList.m_hWnd, SW_SHOW);
    CPrepareGuidePanel2 guide;
    const int margin = main.GetMetrics()->ScaleX(10);
    if (!guide.CreatePanel(listWidth + margin, barHeight + margin, main.GetMetrics()->ScaleX(300), main.m_hWnd, 1))
        return 4;
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();
    platform::UpdateWindow(bar.m_hWnd);

    const POINT checked = InsideCorner(bar.m_makeover.m_hWnd);
    const POINT unchecked = InsideCorner(bar.m_fitting.m_hWnd);
    Say("ready " + std::to_string(bar.GetMetrics()->dpiX) + " " + std::to_string(checked.x) + " " +
        std::to_string(checked.y) + " " + Hex(bar.m_makeover.GetColorScheme()->entries[41]) + " " +
        std::to_string(unchecked.x) + " " + std::to_string(unchecked.y) + " " + Hex(bar.GetBackgroundColor()) + " " +
        std::to_string(bar.m_makeover.checked) + std::to_string(bar.m_fitting.checked));
    POINT logo{(bar.m_logoRect.left + bar.m_logoRect.right) / 2, bar.m_logoRect.top + bar.GetMetrics()->ScaleY(3)};
    platform::ClientToScreen(bar.m_hWnd, logo);
    Say("logo " + std::to_string(logo.x) + " " + std::to_string(logo.y));
    const FACE_LIST_GEOMETRY g = FaceListGeometry(faceList.GetMetrics());
    const RECT cell = FaceCellRect(g, 0);
    POINT frame{cell.left + g.cell / 2, cell.top};
    platform::ClientToScreen(faceList.m_list.m_thumbs.m_hWnd, frame);
    Say("face " + std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
        Hex(faceList.GetColorScheme()->entries[1]));
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    app.ReleaseImageCaches();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: top_panel_x11_check run <status file> <photo>\n";
    return 1;
}
