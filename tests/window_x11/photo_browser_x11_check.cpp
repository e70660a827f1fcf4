// The bottom panel with the photo browser on an X display at 96 DPI: "run <status file>
// <folder>" docks the panel along the bottom of a window at (0, 0), shows the folder in the
// browser, and once every photo has its thumbnail and the strip is drawn at full quality
// writes "ready <x> <y> <background>": a screen point inside the first photo cell's picture
// and the strip's background colour there would be without it. It ends on the key 'q'.
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/bottom_panel.h"
#include "platform/appkit/app.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;

using x11check::Hex;
using x11check::Say;

using MainWnd = x11check::EndsOnQ<x11check::Polls<CD2DBaseWnd>>;

// Ready once every photo has its thumbnail and the strip is drawn at full quality.
bool ReportWhenReady(CBottomPanel& panel)
{
    const CFolderPhotoList& list = panel.m_photoBrowser.list;
    if (!list.fineQuality || list.GetCount() < 2)
        return false;
    std::int64_t first = -1;
    for (std::int64_t i = 1; i < list.GetCount(); ++i) {
        const auto* item = list.GetItem(i);
        if (item->type != 0)
            continue;
        if (!item->thumbnail)
            return false;
        if (first < 0)
            first = i;
    }
    if (first < 0)
        return false;
    const POINT p{list.CellRect(first).left + list.geometry.pitch / 2, list.geometry.cellSize * 2 / 5};
    Say("ready " + x11check::Text(x11check::OnScreen(list.m_hWnd, p)) + " " +
        Hex(SchemeColor(panel.m_photoBrowser.list.GetColorScheme(), 0)) + " " + panel.m_photoBrowser.statusText);
    return true;
}

int Run(const char* statusPath, const char* folder)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CMVMorvaneApp app;
    app.m_bottomPanelHeight = 160;
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);
    MainWnd main(MainWnd::kAnyWindow);
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 900, 420}, "Photo browser check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    app.m_pMainWnd = &main;

    CBottomPanel panel;
    if (!panel.Create(main.m_hWnd, kDockBottom, true))
        return 4;
    RECT client;
    platform::GetClientRect(main.m_hWnd, client);
    const int height = RectInParent(panel.m_hWnd).bottom - RectInParent(panel.m_hWnd).top;
    platform::MoveWindow(panel.m_hWnd, 0, client.bottom - height, client.right, height, true);
    platform::ShowWindow(panel.m_hWnd, SW_SHOW);
    if (!panel.m_photoBrowser.folderBox.SetFolder(folder))
        return 5;
    main.PollUntil([&] { return ReportWhenReady(panel); });
    platform::SetFocus(main.m_hWnd);
    x11check::RunMessageLoop();
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    SetImageCaches(nullptr, nullptr);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 1, "<folder>") ? Run(argv[2], argv[3]) : 1;
}
