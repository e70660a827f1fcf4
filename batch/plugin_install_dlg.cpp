#include "batch/plugin_install_dlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/dictionary.h"
#include "foundation/files.h"
#include "platform/appkit/file_dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/registry/registry.h"
#include "platform/shell/launch.h"
#include "platform/system/clock.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/system_metrics.h"
#include "uiframework/calvero_app.h"
#include "uiframework/message_box.h"
#include "uiframework/text_fit.h"

namespace CVCTRL {

namespace fs = std::filesystem;
using platform::appkit::CWnd;

namespace {

constexpr UINT kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kMinimumCaptionWidth = 300;
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// Where image editors commonly keep their plug-ins, after "Example".
constexpr const char* kExampleFolder = ": ~/.local/share/<image editor>/plug-ins/";

std::string Text(const char* key)
{
    const char* text = localization::GetDictionary().GetText(key);
    return text ? text : "";
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// A new file created exclusively in the folder, then removed: can the user write there?
bool CanWriteInto(const std::string& folder, const std::string& probeName)
{
    const std::string probe = folder + "/~" + probeName + "_" + std::to_string(platform::MonotonicMilliseconds()) + ".tmp";
    const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    ::close(file);
    ::unlink(probe.c_str());
    return true;
}

} // namespace

CPluginInstallDlg::CPluginInstallDlg(CWnd* parent)
    : CBaseDialog(platform::appkit::kEmptyDialogTemplate, parent), isAdministrator(platform::IsUserAnAdmin)
{
    if (const CCalveroApp* app = GetCalveroApp()) {
        programFolder = app->m_programFolder;
        programPath = app->m_modulePath;
    }
}

fs::path CPluginInstallDlg::ConsolePath(const fs::path& programPath)
{
    // "Morvane" gives "MorvaneCL", "Morvane.bin" "MorvaneCL.bin"; a dot in a folder name
    // above it plays no part.
    fs::path console = programPath;
    console.replace_filename(programPath.stem().string() + "CL" + programPath.extension().string());
    return console;
}

bool CPluginInstallDlg::IsInProgramFolder(const std::string& folder) const
{
    if (programFolder.empty())
        return false;
    std::error_code ec;
    const fs::path inner = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const fs::path outer = fs::weakly_canonical(programFolder, ec);
    return IsSameOrUnderFolder(inner, outer);
}

int CPluginInstallDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    platform::SetWindowText(m_hWnd, Text("IDS_PLUGININSTALLDLG_TITLE"));
    const RECT start{0, 0, 80, 20};
    pathCaption.Create(Text("IDS_PLUGININSTALLDLG_TEXT_PATH"), kChild | SS_LEFT, start, this);
    example.Create(Text("IDS_EXAMPLE") + kExampleFolder, kChild | SS_LEFT, start,
                   this);
    folderEdit.Create(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, start, this, kFolderEditId);
    browseButton.Create(Text("IDS_BROWSE") + kEllipsis, kChild | WS_TABSTOP | BS_PUSHBUTTON, start, this, kBrowseId);
    shortcutCheck.Create(Text("IDS_PLUGININSTALLDLG_CHECK_CREATE_SHORTCUT"), kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
                         start, this, kShortcutId);
    installButton.Create(Text("IDS_PLUGININSTALLDLG_BUTTON_INSTALL64"), kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, start,
                         this, kInstallId);
    shortcutCheck.SetCheck(createShortcuts ? BST_CHECKED : BST_UNCHECKED);
    ApplyUIFont(this);
    RelayoutNow();
    CenterWindow();
    folderEdit.SetWindowText(folder); // runs the folder check
    platform::SetFocus(folderEdit.m_hWnd);
    return 0;
}

void CPluginInstallDlg::OnLayout(int cx, int cy, const UI_METRICS* m)
{
    if (!installButton.m_hWnd || !m)
        return;
    if (dpiChanging)
        ApplyUIFont(this);
    const int margin = m->dialogMargin, row = m->controlHeight, gap = m->gap;
    const int checkHeight = m->textHeight, minButton = m->wideButtonWidth;

    const int captionWidth = std::max(kMinimumCaptionWidth, FitWndToText(&pathCaption, 0, true));
    const int textWidth = std::max(captionWidth, CalcTextWidth(&example, nullptr, nullptr, 0));
    const int installWidth = std::max(minButton, CalcTextWidth(&installButton, nullptr, nullptr, gap));
    const int content = std::max(textWidth, 2 * installWidth + gap);
    const int width = content + 2 * margin;
    const int height = checkHeight + 3 * margin + 4 * row + 2 * gap;
    if (cx != width || cy != height) {
        SetDialogClientSize(this, width, height);
        return; // the resize brings the layout back here
    }
    auto place = [](CWnd& control, int x, int y, int w, int h) {
        platform::SetWindowPos(control.m_hWnd, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    place(pathCaption, margin, margin, textWidth, row);
    place(example, margin, margin + row, textWidth, row);
    const int browseWidth = std::max(minButton, CalcTextWidth(&browseButton, nullptr, nullptr, gap));
    const int editTop = 2 * margin + 2 * row;
    place(folderEdit, margin, editTop, textWidth - browseWidth - gap, row);
    place(browseButton, margin + content - browseWidth, editTop, browseWidth, row);
    place(shortcutCheck, margin, 2 * margin + 3 * row + gap, content, checkHeight);
    FitWndToText(&shortcutCheck, platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1, true);
    const int half = (content - gap) / 2;
    place(installButton, margin + content - half, 2 * margin + 3 * row + 2 * gap + checkHeight, half, row);
}

void CPluginInstallDlg::OnBrowse()
{
    // A folder that is not there starts the chooser at the top of the file system.
    const fs::path start = IsFolder(folder) ? fs::path(folder) : fs::path("/");
    if (const auto chosen = platform::appkit::ShowFolderDialog(m_hWnd, start))
        folderEdit.SetWindowText(*chosen);
}

void CPluginInstallDlg::OnFolderChange()
{
    folder = folderEdit.GetWindowText();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const bool usable = IsFolder(folder) && !IsInProgramFolder(folder);
    elevate = 0;
    platform::EnableWindow(installButton.m_hWnd, usable);
    if (usable) {
        const bool writable = CanWriteInto(folder, probeName);
        elevate = platform::ElevationPolicy() != 0 && !writable && !(isAdministrator && isAdministrator()) ? 1 : 0;
    }
    installButton.SendMessage(BCM_SETSHIELD, static_cast<WPARAM>(elevate));
}

void CPluginInstallDlg::OnShortcutClicked() { createShortcuts = shortcutCheck.GetCheck() == BST_CHECKED ? 1 : 0; }

void CPluginInstallDlg::OnInstall()
{
    bool installed = false;
    if (IsFolder(folder)) {
        // An argument vector, never a command line: the folder is one argument whatever it holds.
        const std::vector<std::string> argv{ConsolePath(programPath).string(), createShortcuts ? "/insPS" : "/insPSf",
                                            folder};
        // The window keeps painting while the console works.
        const auto exitCode = platform::RunAndWait(argv, elevate != 0, [] { platform::appkit::PumpPendingMessages(); });
        installed = exitCode && *exitCode == 0;
    }
    ShowResult(Text(installed ? "IDS_MSG_INSTALL_PLUGIN_SUCCESS" : "IDS_MSG_INSTALL_PLUGIN_FAIL"));
}

void CPluginInstallDlg::ShowResult(const std::string& text) { ShowMessageBox(text, MB_OK, nullptr); }

LRESULT CPluginInstallDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kFolderEditId && code == EN_CHANGE) {
            OnFolderChange();
            return 0;
        }
        if (code == BN_CLICKED) {
            switch (id) {
            case kBrowseId: OnBrowse(); return 0;
            case kShortcutId: OnShortcutClicked(); return 0;
            case kInstallId: OnInstall(); return 0;
            default: break;
            }
        }
    }
    return CBaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace CVCTRL
