// The plug-in install dialog on an X display. "run <status file> <program folder> <target>"
// shows the dialog with the English texts, as the program in <program folder> would, with the
// target folder typed in; once shown it writes "shown <left> <top> <right> <bottom> <install
// x> <install y>" (screen coordinates; the install button's centre), and "result <text>" for
// each install message, which it then shows in the message box.
#include <filesystem>
#include <string>

#include "batch/plugin_install_dlg.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "tests/window_x11/check_window.h"
#include "uiframework/ui_texts.h"

namespace {

using x11check::Say;

class CheckedDlg : public CVCTRL::CPluginInstallDlg {
public:
    int OnInitDialog() override
    {
        const int result = CPluginInstallDlg::OnInitDialog();
        x11check::ReportWhenShown([this] { return x11check::Text(x11check::WindowCentre(installButton.m_hWnd)); });
        return result;
    }
    void ShowResult(const std::string& text) override
    {
        Say("result " + text);
        CPluginInstallDlg::ShowResult(text);
    }
};

int Run(const char* statusPath, const std::filesystem::path& programFolder, const std::string& target)
{
    if (!x11check::StartX11(statusPath))
        return 2;
    platform::SetSoundOutputForTesting(false);
    x11check::LoadTexts();
    platform::appkit::SetAppName("Morvane");
    CheckedDlg dialog;
    dialog.programFolder = programFolder;
    dialog.programPath = programFolder / "Morvane";
    dialog.folder = target;
    dialog.isAdministrator = [] { return false; }; // as a standard user sees it, even under root
    dialog.DoModal();
    Say("closed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return x11check::IsRun(argc, argv, 2, "<program folder> <target folder>") ? Run(argv[2], argv[3], argv[4]) : 2;
}
