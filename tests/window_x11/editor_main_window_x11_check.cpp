// The editor's main window on an X display, empty, with its menu bar. "run <status file>"
// shows it with the English texts and the program's pictures and writes
// "shown <client left> <client top> <client right> <client bottom> <bar height>" and one
// "title <n> <left> <right>" per title of the bar (screen coordinates); then every popup that
// opens as "popup <position>", every command that reaches the application as
// "command <id>", and "done" once command 400 (Help) arrived and the window is gone.
#include <string>

#include "imageview/editor_main_wnd.h"
#include "platform/appkit/menu_bar.h"
#include "platform/appkit/message_loop.h"
#include "platform/thread/message_queue.h"
#include "platform/window/frame.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/calvero_app.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

class TestApp : public CVCTRL::CCalveroApp {
public:
    TestApp() : CCalveroApp("Orvessa", "Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013) {}
    bool CreateMainWindow() override { return true; }
    int DestroyMainWindow() override { return 0; }
    bool CanRunBatch() override { return true; }
    bool CanInstallPlugin() override { return true; }
    void OnAppCommand(UINT command) override
    {
        Say("command " + std::to_string(command));
        if (command == 400)
            finished = true;
    }
    bool finished = false;
};

class CheckedEditor : public CVCTRL::CEditorMainWnd {
public:
    CheckedEditor() : CEditorMainWnd(true, 0) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITMENUPOPUP && reinterpret_cast<platform::appkit::CMenu*>(wParam) != &m_recentMenu)
            Say("popup " + std::to_string(lParam));
        return CEditorMainWnd::WindowProc(message, wParam, lParam);
    }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    x11check::LoadTexts();
    CVCTRL::SetRecentFileStore({[](const std::string&, const std::string&) { return std::vector<std::string>(); },
                                [](const std::string&, const std::string&, const std::vector<std::string>&) {}});
    TestApp app;
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    {
        CheckedEditor editor;
        if (!editor.Create({40, 40, 40 + 900, 40 + 640}, "Morvane", 0)) {
            Say("failed");
            return 1;
        }
        platform::SetWindowText(editor.m_hWnd, "Morvane");
        platform::ShowWindow(editor.m_hWnd, SW_SHOW);
        editor.SetEmpty(1);
        platform::SetFocus(editor.m_hWnd);
        platform::UpdateWindow(editor.m_hWnd);
        platform::appkit::PumpPendingMessages();
        RECT client;
        platform::GetClientRect(editor.m_hWnd, client);
        const POINT origin = x11check::OnScreen(editor.m_hWnd, {0, 0});
        const int bar = platform::GetMenuBarHeight(editor.m_hWnd);
        Say("shown " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
            std::to_string(origin.x + client.right) + " " + std::to_string(origin.y + client.bottom) + " " +
            std::to_string(bar));
        const auto layout = platform::appkit::LayOutMenuBar(editor.m_menuBar, 96);
        for (std::size_t i = 0; i < layout.titles.size(); ++i)
            Say("title " + std::to_string(i) + " " + std::to_string(origin.x + layout.titles[i].left) + " " +
                std::to_string(origin.x + layout.titles[i].right));
        while (!app.finished && platform::IsWindow(editor.m_hWnd)) {
            platform::appkit::PumpPendingMessages();
            platform::WaitForMessage(100);
        }
        editor.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }
    CVCTRL::SetImageCaches(nullptr, nullptr);
    CVCTRL::ClearImageCache(icons);
    CVCTRL::ClearImageCache(skins);
    Say("done");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 2;
}
