// The about box on an X display. "run <status file>" shows it with the English texts and the
// program's pictures (bin/skins, bin/icons), writes "shown <left> <top> <right> <bottom>"
// (screen coordinates) once it is up, and "closed <code>" when it ends.
#include <string>

#include "batch/about_dlg.h"
#include "uiframework/calvero_app.h"
#include "platform/appkit/app.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

class TestApp : public CVCTRL::CCalveroApp {
public:
    TestApp() : CCalveroApp("Orvessa", "MV Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013) {}
    bool CreateMainWindow() override { return true; }
    int DestroyMainWindow() override { return 0; }
};

int Run(const char* statusPath)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    platform::SetSoundOutputForTesting(false);
    x11check::LoadTexts();
    TestApp app;
    CVCTRL::CImageCache skins, icons;
    CVCTRL::SetImageCaches(&skins, &icons);
    CVCTRL::CAboutDlg dialog(&app);
    x11check::ReportWhenShown();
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
    return x11check::IsRun(argc, argv, 0) ? Run(argv[2]) : 2;
}
