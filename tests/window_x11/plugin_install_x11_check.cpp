// The plug-in install dialog on an X display. "run <status file> <program folder> <target>"
// shows the dialog with the English texts, as the program in <program folder> would, with the
// target folder typed in; once shown it writes "shown <left> <top> <right> <bottom> <install
// x> <install y>" (screen coordinates; the install button's centre), and "result <text>" for
// each install message, which it then shows in the message box.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "batch/plugin_install_dlg.h"
#include "platform/appkit/app.h"
#include "platform/appkit/dialog.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/sound.h"
#include "platform/window/window.h"
#include "uiframework/ui_texts.h"

namespace {

std::ofstream g_status;

void Say(const std::string& line) { g_status << line << std::endl; }

class CheckedDlg : public CVCTRL::CPluginInstallDlg {
public:
    int OnInitDialog() override
    {
        const int result = CPluginInstallDlg::OnInitDialog();
        platform::appkit::SetModalIdleHook([this](HWND) {
            platform::appkit::SetModalIdleHook({}); // once: then the loop waits for input
            RECT window, button;
            platform::GetWindowRect(m_hWnd, window);
            platform::GetWindowRect(installButton.m_hWnd, button);
            Say("shown " + std::to_string(window.left) + " " + std::to_string(window.top) + " " +
                std::to_string(window.right) + " " + std::to_string(window.bottom) + " " +
                std::to_string((button.left + button.right) / 2) + " " + std::to_string((button.top + button.bottom) / 2));
        });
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
    g_status.open(statusPath);
    std::string error;
    if (!platform::UseX11Backend(error)) {
        std::cerr << "no X display: " << error << "\n";
        return 2;
    }
    platform::SetSoundOutputForTesting(false);
    CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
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
    if (argc == 5 && std::string(argv[1]) == "run")
        return Run(argv[2], argv[3], argv[4]);
    std::cerr << "usage: plugin_install_x11_check run <status file> <program folder> <target folder>\n";
    return 2;
}
