// The guide panels of the key-point and face-point steps on an X display: "run <status file>"
// shows the key-point guide at the left (a photo's tags in its information rows) and the
// face-point guide of one frontal face at the right. The key-point guide's blink is held on
// its lit frame so the screen can be read. Once painted it writes
// "ready <dpi> <lit x> <lit y> <guide x> <guide y> <guide colour> <profile x> <profile y>
// <profile lit x> <profile lit y>" in screen pixels: the lit first key point of the frontal
// strip, a corner pixel of the guide rectangle and its colour, the profile button's centre and
// where the profile strip's first point is lit. A change of face type is written as
// "face type <type> points <count>". The key 'q' ends it.
#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "mainwindow/prepare_guide_panel2.h"
#include "mainwindow/prepare_guide_panel3.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

CMVMorvaneApp* g_app = nullptr;

using x11check::Hex;
using x11check::OnScreen;
using x11check::Say;
using x11check::Text;

using MainWnd = x11check::EndsOnQ<CD2DBaseWnd>;

// The key-point guide with its blink held on the lit frame, telling of face-type changes.
class StillGuide : public CPrepareGuidePanel2 {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kBlinkTimer)
            return 0;
        const LRESULT result = CPrepareGuidePanel2::WindowProc(message, wParam, lParam);
        if (message == WM_COMMAND && (LOWORD(wParam) == kFrontalId || LOWORD(wParam) == kProfileId)) {
            Say("face type " + std::to_string(g_app->m_profileFace) + " points " +
                std::to_string(g_app->m_keyPointTool->m_keyPoints.size()));
            platform::SetFocus(platform::GetParent(m_hWnd)); // the key that ends the check goes there
        }
        return result;
    }
};

void AddFace(CMVMorvaneApp& app)
{
    auto* face = new CFace;
    face->fitted = 1;
    face->mouthOpen = 1;
    face->visibleParts = 0xFFFE; // the left eyebrow hidden
    app.m_faces.faces.push_back(face);
    app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
    app.m_faces.current = 0;
}

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);
    CMVMorvaneApp app;
    g_app = &app;
    app.m_keyPointTool = std::make_unique<IMGWND_TOOL::CKeyPointTool>();
    app.m_magnifier = std::make_unique<IMGWND_TOOL::CMagnifier>();
    app.m_fileData.texts.tagTexts = {{256, "4000"}, {257, "3000"}, {306, "2024:05:17 10:21:07"},
                                     {272, "Camera X100"}, {37386, "85 mm"}, {33437, "\u0192/2.8"},
                                     {33434, "1/250 s"}, {34855, "ISO-200"}};
    AddFace(app);
    app.m_step = 1;

    MainWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 1000, 980}, "Guide panels check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    app.m_pMainWnd = &main;
    const UI_METRICS* metrics = main.GetMetrics();
    const int width = metrics->ScaleX(300), margin = metrics->ScaleX(10);
    StillGuide keyPoints;
    CPrepareGuidePanel3 facePoints;
    if (!keyPoints.CreatePanel(margin, margin, width, main.m_hWnd, 1) ||
        !facePoints.CreatePanel(2 * margin + width, margin, width, main.m_hWnd, 2))
        return 4;
    platform::SetFocus(main.m_hWnd);
    platform::appkit::PumpPendingMessages();

    const int frame = ScaleValue(CPrepareGuidePanel2::kFrameSize, metrics->dpiX);
    const RECT g = keyPoints.m_guideRect;
    const int left = g.left + (g.right - g.left - frame) / 2, top = g.top + (g.bottom - g.top - frame) / 2;
    auto inFrame = [&](int x, int y) {
        return OnScreen(keyPoints.m_hWnd, {left + x * frame / 200, top + y * frame / 200});
    };
    const POINT lit = inFrame(76, 86), profileLit = inFrame(97, 88);
    const POINT corner = OnScreen(keyPoints.m_hWnd, {g.left + 2, g.top + 2});
    const POINT profile = x11check::CentreOnScreen(keyPoints.m_hWnd, RectInParent(keyPoints.m_profile.m_hWnd));
    Say("ready " + std::to_string(metrics->dpiX) + " " + Text(lit) + " " + Text(corner) + " " +
        Hex(keyPoints.GetColorScheme()->entries[21]) + " " + Text(profile) + " " + Text(profileLit));
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 1;
}
