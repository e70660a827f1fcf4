// The navigator section on an X display: "run <status file> <photo>" shows the photo in a main
// view beside a panel column holding the section with its zoom controls. The section's small
// copy appears after its refresh delay ("small <w>x<h>"); every view change of the main view
// is written as "view <mode> <step>". "ready <x> <y>" gives the screen point of the section's
// one-to-one button; the key 'q' ends it.
#include <iostream>
#include <string>

#include "imageview/navi_panel.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/window.h"
#include "tests/imageview/test_photo.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

using Host = x11check::QuitsWhenDestroyed<CVCTRL::CBaseWnd>;

// A view of the photo; the key 'q' closes the window round it.
using View = x11check::ClosesParentOnQ<CVCTRL::CImageWnd>;

// Writes the main view's zoom as it changes.
class ZoomWatcher : public CVCTRL::INavigatorCtrl {
public:
    explicit ZoomWatcher(platform::appkit::CWnd* window) : INavigatorCtrl(window) {}
    void OnImageChanged(int, int) override {}
    void OnViewChanged(const float*, int, int, int mode, int step) override
    {
        Say("view " + std::to_string(mode) + " " + std::to_string(step));
    }
    void SetNavigationLocked(int) override {}
};

// Writes the small copy's size once it shows.
class Section : public CVCTRL::CNaviPanel {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const LRESULT result = CNaviPanel::WindowProc(message, wParam, lParam);
        if (message == WM_TIMER && subPanel.view.HasImage())
            Say("small " + std::to_string(subPanel.view.m_imageWidth) + "x" +
                std::to_string(subPanel.view.m_imageHeight));
        return result;
    }
};

int Run(const char* statusPath, const char* photoPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    CImageDataInfo photo;
    if (!viewtest::LoadPngPhoto(photoPath, photo, 1)) {
        std::cerr << "cannot read " << photoPath << "\n";
        return 3;
    }
    Host host;
    host.colorIndex = 22;
    if (!host.CreateWnd(WS_VISIBLE, {100, 100, 960, 560}, "Navigator", 0, 0))
        return 3;
    Host column;
    column.colorIndex = 19;
    if (!column.CreateWnd(WS_CHILD | WS_VISIBLE, {540, 0, 860, 460}, "column", host.m_hWnd, 2))
        return 3;
    View main;
    if (!main.Create({8, 8, 532, 452}, host.m_hWnd, 1))
        return 3;
    main.m_notifyNavigators = 1;
    Section section;
    section.zoomControls = 1;
    if (!section.CreateSection(0, "navigator", column.m_hWnd, 1000))
        return 4;
    ZoomWatcher watcher(&host);
    watcher.m_view = &main;
    section.m_view = &main;
    main.SetImage(&photo, nullptr, nullptr, nullptr);
    const int step = 7;
    main.SetZoom(CVCTRL::kZoomStepMode, &step, nullptr);
    main.CenterOnImagePoint(180, 130);
    platform::appkit::PumpPendingMessages();
    Say("ready " + x11check::Text(x11check::ClientCentreOnScreen(section.oneToOneButton.m_hWnd)));
    platform::SetFocus(main.m_hWnd);
    x11check::RunMessageLoop();
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<photo>") ? Run(argv[2], argv[3]) : 1;
}
