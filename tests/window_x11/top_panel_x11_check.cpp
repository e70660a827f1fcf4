// The panels around the steps on an X display: "run <status file> <photo>" shows a window
// holding the top bar in the make-over step with three faces cut from the photo and a newer
// version known, the face list below it at the left and the key-point guide beside the list.
// Once painted it writes "ready <dpi> <x> <y> <checked colour> <fx> <fy> <panel colour>" in
// screen pixels: a point inside the checked make-over tab with the colour its fill must have,
// and a point inside the unchecked fitting tab with the panel's colour; then "logo <x> <y>", a
// point on the logo's tile, which must not show the panel's colour; then "face <x> <y>
// <colour>", a pixel of the first (current) thumbnail's frame and the frame's colour. The key
// 'q' ends it.
#include <mutex>
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/face_list.h"
#include "mainwindow/prepare_guide_panel2.h"
#include "mainwindow/top_panel.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "tests/window_x11/cut_faces.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Hex;
using x11check::Say;

using MainWnd = x11check::EndsOnQ<CD2DBaseWnd>;

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CMVMorvaneApp app;
    app.SetupImageCaches();
    MainWnd main(MainWnd::kAnyWindow);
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

    // Points two pixels inside the tabs' top left corners.
    const POINT checked = x11check::OnScreen(bar.m_makeover.m_hWnd, {2, 2});
    const POINT unchecked = x11check::OnScreen(bar.m_fitting.m_hWnd, {2, 2});
    Say("ready " + std::to_string(bar.GetMetrics()->dpiX) + " " + x11check::Text(checked) + " " +
        Hex(bar.m_makeover.GetColorScheme()->entries[41]) + " " + x11check::Text(unchecked) + " " +
        Hex(bar.GetBackgroundColor()) + " " + std::to_string(bar.m_makeover.checked) +
        std::to_string(bar.m_fitting.checked));
    const POINT logo{(bar.m_logoRect.left + bar.m_logoRect.right) / 2, bar.m_logoRect.top + bar.GetMetrics()->ScaleY(3)};
    Say("logo " + x11check::Text(x11check::OnScreen(bar.m_hWnd, logo)));
    Say("face " + x11check::Text(FaceFrameOnScreen(faceList, 0)) + " " + Hex(faceList.GetColorScheme()->entries[1]));
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    app.ReleaseImageCaches();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
