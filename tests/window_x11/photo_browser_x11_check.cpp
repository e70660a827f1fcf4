// The bottom panel with the photo browser on an X display at 96 DPI: "run <status file>
// <folder>" docks the panel along the bottom of a window at (0, 0), shows the folder in the
// browser, and once every photo has its thumbnail and the strip is drawn at full quality
// writes "ready <x> <y> <background>": a screen point inside the first photo cell's picture
// and the strip's background colour there would be without it. It ends on the key 'q'.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/morvane_app.h"
#include "mainwindow/bottom_panel.h"
#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"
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

constexpr std::uintptr_t kPollTimer = 7;

class MainWnd : public CD2DBaseWnd {
public:
    CBottomPanel* panel = nullptr;
    bool said = false;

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
        if (message == WM_TIMER && wParam == kPollTimer) {
            Poll();
            return 0;
        }
        if (message == WM_DESTROY)
            platform::PostQuitMessage(0);
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }

private:
    void Poll()
    {
        const CFolderPhotoList& list = panel->m_photoBrowser.list;
        if (said || !list.fineQuality || list.GetCount() < 2)
            return;
        std::int64_t first = -1;
        for (std::int64_t i = 1; i < list.GetCount(); ++i) {
            const auto* item = list.GetItem(i);
            if (item->type != 0)
                continue;
            if (!item->thumbnail)
                return;
            if (first < 0)
                first = i;
        }
        if (first < 0)
            return;
        said = true;
        POINT p{list.CellRect(first).left + list.geometry.pitch / 2, list.geometry.cellSize * 2 / 5};
        platform::ClientToScreen(list.m_hWnd, p);
        Say("ready " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
            Hex(SchemeColor(panel->m_photoBrowser.list.GetColorScheme(), 0)) + " " +
            panel->m_photoBrowser.statusText);
    }
};

int Run(const char* statusPath, const char* folder)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    LoadStringDictionaries(platform::ProgramFolder() / "dict");
    CMVMorvaneApp app;
    app.m_bottomPanelHeight = 160;
    CImageCache skins, icons;
    SetImageCaches(&skins, &icons);
    MainWnd main;
    main.colorIndex = 22;
    if (!main.CreateWnd(WS_VISIBLE, {0, 0, 900, 420}, "Photo browser check", 0, 0))
        return 3;
    platform::appkit::SetMainWnd(&main);
    app.m_pMainWnd = &main;

    CBottomPanel panel;
    main.panel = &panel;
    if (!panel.Create(main.m_hWnd, kDockBottom, true))
        return 4;
    RECT client;
    platform::GetClientRect(main.m_hWnd, client);
    const int height = RectInParent(panel.m_hWnd).bottom - RectInParent(panel.m_hWnd).top;
    platform::MoveWindow(panel.m_hWnd, 0, client.bottom - height, client.right, height, true);
    platform::ShowWindow(panel.m_hWnd, SW_SHOW);
    if (!panel.m_photoBrowser.folderBox.SetFolder(folder))
        return 5;
    platform::SetTimer(main.m_hWnd, kPollTimer, 100);
    platform::SetFocus(main.m_hWnd);
    platform::Message m;
    while (platform::GetMessage(m))
        if (!platform::appkit::PreTranslateInput(m))
            platform::DispatchMessage(m);
    platform::appkit::SetMainWnd(nullptr);
    app.m_pMainWnd = nullptr;
    SetImageCaches(nullptr, nullptr);
    Say("ended");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3]);
    std::cerr << "usage: photo_browser_x11_check run <status file> <folder>\n";
    return 1;
}
