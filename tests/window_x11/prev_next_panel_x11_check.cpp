// The previous/next strip and the face list on an X display: "run <status file> <photo>"
// shows the face list at the left with three faces cut from the photo (the second current),
// and two strips, one made in the face-point step (previous, next) and one in the last step
// (previous, save as). Once painted it writes "ready <dpi> <x> <y> <panel colour> <gap x>"
// with the save-as button's centre and the gap column between the second strip's buttons
// in screen pixels, then "faces <frame x> <frame y> <frame colour>" with a pixel of the
// current face's frame. Each command the main window is sent is written as
// "command <id> step <step>". The key 'q' ends it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/face_list.h"
#include "mainwindow/prev_next_panel.h"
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
CMVMorvaneApp* g_app = nullptr;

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
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_COMMAND:
            Say("command " + std::to_string(LOWORD(wParam)) + " step " + std::to_string(g_app->m_step));
            platform::SetFocus(m_hWnd); // the key that ends the check comes here
            return 0;
        case WM_CHAR:
            if (wParam == 'q')
                DestroyWindow();
            return 0;
        case WM_DESTROY: {
            const LRESULT result = CD2DBaseWnd::WindowProc(message, wParam, lParam);
            platform::PostQuitMessage(0);
            return result;
        }
        default: return CD2DBaseWnd::WindowProc(message, wParam, lParam);
        }
    }
};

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
    g_app = &app;
    MainWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 800, 420}, "Previous and next check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    app.m_pMainWnd = &main;

    AddFacesCutFrom(app, photoPath, {{40, 300, 200, 460}, {190, 80, 300, 210}, {330, 250, 480, 400}}, 1);
    CLeftPanel faceList;
    if (!faceList.Create(main.m_hWnd, kDockLeft, false))
        return 4;
    RECT client;
    platform::GetClientRect(main.m_hWnd, client);
    const int listWidth = RectInParent(faceList.m_hWnd).right;
    platform::MoveWindow(faceList.m_hWnd, 0, 0, listWidth, client.bottom, true);
    platform::ShowWindow(faceList.m_hWnd, SW_SHOW);

    const int margin = main.GetMetrics()->ScaleX(16);
    const int width = 601; // odd: the last column stays the panel's
    CPrevNextPanel facePoints, reshape;
    app.m_step = 2;
    if (!facePoints.CreatePanel(listWidth + margin, margin, width, main.m_hWnd, 1))
        return 4;
    app.m_step = 4;
    const RECT first = RectInParent(facePoints.m_hWnd);
    if (!reshape.CreatePanel(listWidth + margin, first.bottom + margin, width, main.m_hWnd, 2))
        return 4;
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();

    RECT button = RectInParent(reshape.m_next.m_hWnd);
    POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    platform::ClientToScreen(reshape.m_hWnd, centre);
    POINT gap{button.left - CPrevNextPanel::kGap / 2, 0};
    platform::ClientToScreen(reshape.m_hWnd, gap);
    Say("ready " + std::to_string(reshape.GetMetrics()->dpiX) + " " + std::to_string(centre.x) + " " +
        std::to_string(centre.y) + " " + Hex(reshape.GetBackgroundColor()) + " " + std::to_string(gap.x));
    const FACE_LIST_GEOMETRY g = FaceListGeometry(faceList.GetMetrics());
    const RECT cell = FaceCellRect(g, 1);
    POINT frame{cell.left + g.cell / 2, cell.top};
    platform::ClientToScreen(faceList.m_list.m_thumbs.m_hWnd, frame);
    Say("faces " + std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
        Hex(faceList.GetColorScheme()->entries[1]));
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: prev_next_panel_x11_check run <status file> <photo>\n";
    return 1;
}
