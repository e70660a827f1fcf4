// The point tools on an X display, on a photo whose face is detected and fitted here.
//   faces <status file> <photo>: the face's points at 4:1; the status file says where the
//     left eyebrow's fourth point and the right eyebrow's third are on the screen ("ready"),
//     and after a drag of a point how the left eyebrow moved ("dragged <dx>,<dy> whole" when
//     all eight points moved alike, in image pixels).
//   keys <status file> <photo>: the photo at 1:4 with the key point tool and the magnifier;
//     "ready" gives the screen points of the outer eye corners, the chin and a mouth
//     corner; each placed point is reported ("placed <n>") and the magnifier's label names
//     the next one.
// The key 'q' ends either.
#include <iostream>
#include <memory>
#include <string>

#include "face/face_detection.h"
#include "face/face_model.h"
#include "imageprocess/color_profile.h"
#include "imageview/face_point_tool.h"
#include "imageview/key_point_tool.h"
#include "imageview/magnifier.h"
#include "imageview/tool_geometry.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/face/test_photos.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"

namespace {

using namespace CVCTRL::IMGWND_TOOL;

using x11check::Say;

class Host : public x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd> {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CVCTRL::WM_IMGWNDTOOL_NOTIFY)
            return 1;
        return QuitsWhenDestroyed::WindowProc(message, wParam, lParam);
    }
};

// A view of the photo; the key 'q' closes the window round it.
using View = x11check::ClosesParentOnQ<CVCTRL::CImageWnd>;

bool FitFace(const char* photoPath, CImageDataInfo& photo, CFace& face)
{
    ImageProcess::ColorProfile::Initialize();
    FACE_DETECT_SCALE scale;
    LoadNivraLibrary(scale);
    std::vector<FACE_DETECT_RESULT> faces;
    return facetest::LoadPhoto(photoPath, photo) &&
           DetectFaces(scale, photo, ImageProcess::ColorProfile::GetStandardProfile(0), faces) >= 1 &&
           face.InitFromLandmarks(faces[0].points, photo) == 1 && face.profile == 0;
}

std::string ScreenText(const CVCTRL::CImageWnd& view, LandmarkPoint p)
{
    const POINT at = x11check::OnScreen(view.m_hWnd, ImageToClient(view, p.x, p.y));
    return std::to_string(at.x) + "," + std::to_string(at.y);
}

CFacePointTool* g_facePoints = nullptr;
LandmarkPoint g_initialBrow[8];

void OnFacePoints(CVCTRL::IImageWndTool*, int code, LPARAM)
{
    if (code != CVCTRL::kToolChanged)
        return;
    const LandmarkPoint* brow = g_facePoints->m_frontalPoints + FRONTAL_LEFT_BROW;
    const int dx = brow[0].x - g_initialBrow[0].x, dy = brow[0].y - g_initialBrow[0].y;
    bool whole = true;
    for (int i = 1; i < 8; ++i)
        whole = whole && brow[i].x - g_initialBrow[i].x == dx && brow[i].y - g_initialBrow[i].y == dy;
    Say("dragged " + std::to_string(dx) + "," + std::to_string(dy) + (whole ? " whole" : " apart"));
}

CKeyPointTool* g_keyPoints = nullptr;
CMagnifier* g_magnifier = nullptr;
const char* const kTips[6] = {"Left eye", "Right eye", "Chin", "Left mouth corner", "Right mouth corner", "Nose tip"};

void OnKeyPoint(CVCTRL::IImageWndTool*, int code, LPARAM)
{
    if (code != CVCTRL::kToolChanged)
        return;
    const std::size_t n = g_keyPoints->m_keyPoints.size();
    g_magnifier->SetLabel(n < 6 ? kTips[n] : "");
    Say("placed " + std::to_string(n));
}

int Run(const std::string& mode, const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    CImageDataInfo photo;
    CFace face;
    if (!FitFace(photoPath, photo, face)) {
        std::cerr << "no face fitted on " << photoPath << "\n";
        return 3;
    }
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    Host host;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 660, 640}, "Points", 0, 0))
        return 3;
    View view;
    if (!view.Create({8, 8, 552, 532}, host.m_hWnd, 1))
        return 3;
    const LandmarkPoint* p = face.frontalPoints;

    if (mode == "faces") {
        CFacePointTool tool;
        tool.m_notifyWnd = host.m_hWnd;
        tool.m_callback = OnFacePoints;
        g_facePoints = &tool;
        std::copy_n(p + FRONTAL_LEFT_BROW, 8, g_initialBrow);
        view.AddTool(&tool);
        const int four = 9;
        view.SetZoom(CVCTRL::kZoomStepMode, &four, nullptr);
        view.SetImage(&photo, nullptr, nullptr, nullptr);
        view.CenterOnImagePoint(225, 125);
        view.m_zoomCacheReady.Wait(-1);
        tool.SetFacePoints(face.profile, face.mouthOpen, p, 0xFFFF);
        platform::appkit::PumpPendingMessages();
        Say("ready " + ScreenText(view, p[FRONTAL_LEFT_BROW + 3]) + " " + ScreenText(view, p[FRONTAL_RIGHT_BROW + 2]));
        platform::SetFocus(view.m_hWnd);
        x11check::RunMessageLoop();
        view.RemoveAllTools();
    } else {
        CKeyPointTool keys;
        CMagnifier loupe;
        keys.m_notifyWnd = host.m_hWnd;
        keys.m_callback = OnKeyPoint;
        g_keyPoints = &keys;
        g_magnifier = &loupe;
        view.AddTool(&loupe);
        view.AddTool(&keys);
        const int quarter = 4;
        view.SetZoom(CVCTRL::kZoomStepMode, &quarter, nullptr);
        view.SetImage(&photo, nullptr, nullptr, nullptr);
        view.m_zoomCacheReady.Wait(-1);
        keys.SetMaxKeyPoints(6);
        std::vector<CKeyPointTool::KEYPOINT_TIP> tips(6);
        const std::int32_t sides[6] = {CKeyPointTool::kTipLeft, CKeyPointTool::kTipRight, CKeyPointTool::kTipBelow,
                                       CKeyPointTool::kTipLeft, CKeyPointTool::kTipRight, CKeyPointTool::kTipAbove};
        for (int i = 0; i < 6; ++i) {
            tips[i].text = kTips[i];
            tips[i].placement = sides[i];
        }
        keys.SetTips(tips);
        loupe.SetLabel(kTips[0]);
        platform::appkit::PumpPendingMessages();
        Say("ready " + ScreenText(view, p[FRONTAL_LEFT_EYE + EYE_OUTER_CORNER]) + " " +
            ScreenText(view, p[FRONTAL_RIGHT_EYE + EYE_OUTER_CORNER]) + " " + ScreenText(view, p[FRONTAL_CHIN]) +
            " " + ScreenText(view, p[FRONTAL_MOUTH + MOUTH_LEFT_CORNER]));
        platform::SetFocus(view.m_hWnd);
        x11check::RunMessageLoop();
        view.RemoveAllTools();
    }
    CVCTRL::SetImageCaches(nullptr, nullptr);
    CVCTRL::ClearImageCache(skins);
    CVCTRL::ClearImageCache(icons);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::string(argv[1]) == "faces" || std::string(argv[1]) == "keys"))
        return Run(argv[1], argv[2], argv[3]);
    std::cerr << "usage: point_tools_x11_check faces|keys <status file> <photo>\n";
    return 1;
}
