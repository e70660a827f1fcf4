// The previous/next strip and the face list on an X display: "run <status file> <photo>"
// shows the face list at the left with three faces cut from the photo (the second current),
// and two strips, one made in the face-point step (previous, next) and one in the last step
// (previous, save as). Once painted it writes "ready <dpi> <x> <y> <panel colour> <gap x>"
// with the save-as button's centre and the gap column between the second strip's buttons
// in screen pixels, then "faces <frame x> <frame y> <frame colour>" with a pixel of the
// current face's frame. Each command the main window is sent is written as
// "command <id> step <step>". The key 'q' ends it.
#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/face_list.h"
#include "mainwindow/prev_next_panel.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "tests/window_x11/cut_faces.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

CMVMorvaneApp* g_app = nullptr;

using x11check::Hex;
using x11check::Say;

class MainWnd : public x11check::EndsOnQ<CD2DBaseWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_COMMAND)
            return EndsOnQ::WindowProc(message, wParam, lParam);
        Say("command " + std::to_string(LOWORD(wParam)) + " step " + std::to_string(g_app->m_step));
        platform::SetFocus(m_hWnd); // the key that ends the check comes here
        return 0;
    }
};

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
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

    const RECT button = RectInParent(reshape.m_next.m_hWnd);
    const POINT centre = x11check::CentreOnScreen(reshape.m_hWnd, button);
    const POINT gap = x11check::OnScreen(reshape.m_hWnd, {button.left - CPrevNextPanel::kGap / 2, 0});
    Say("ready " + std::to_string(reshape.GetMetrics()->dpiX) + " " + x11check::Text(centre) + " " +
        Hex(reshape.GetBackgroundColor()) + " " + std::to_string(gap.x));
    Say("faces " + x11check::Text(FaceFrameOnScreen(faceList, 1)) + " " + Hex(faceList.GetColorScheme()->entries[1]));
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
