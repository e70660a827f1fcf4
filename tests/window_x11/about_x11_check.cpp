// The about box on an X display. "run <status file>" shows it with the English texts and the
// program's pictures (bin/skins, bin/icons), writes "shown <left> <top> <right> <bottom>"
// (screen coordinates) once it is up, and "closed <code>" when it ends.
#include <fstream>
#include <iostream>
#include <string>

#include "batch/about_dlg.h"
#include "uiframework/calvero_app.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace {

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

class TestApp : public CVCTRL::CCalveroApp {
public:
    TestApp() : CCalveroApp("Orvessa", "MV Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013) {}
    bool CreateMainWindow() override { return true; }
    int DestroyMainWindow() override { return 0; }
};

class CheckedDlg : public CVCTRL::CAboutDlg {
public:
    using CAboutDlg::CAboutDlg;
    int OnInitDialog() override
    {
        const int result = CAboutDlg::OnInitDialog();
        platform::appkit::SetModalIdleHook([this](HWND) {
            platform::appkit::SetModalIdleHook({});
            RECT window;
            platform::GetWindowRect(m_hWnd, window);
            Say("shown " + std::to_string(window.left) + " " + std::to_string(window.top) + " " +
                std::to_string(window.right) + " " + std::to_string(window.bottom));
        });
        return result;
    }
};

int Run(const char* statusPath)
{
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    platform::SetSoundOutputForTesting(false);
    CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
    TestApp app;
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    CheckedDlg dialog(&app);
    const auto code = dialog.DoModal();
    Say("closed " + std::to_string(code));
    CVCTRL::SetImageCaches(nullptr, nullptr);
    CVCTRL::ClearImageCache(icons);
    CVCTRL::ClearImageCache(skins);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "run")
        return Run(argv[2]);
    std::cerr << "usage: about_x11_check run <status file>\n";
    return 2;
}
