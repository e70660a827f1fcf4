// The dialog that installs the filter plug-in into an image editor's plug-in folder: the user
// types or browses for the folder, the dialog checks it and whether the install needs
// administrator rights, and runs the console companion beside the program with "/insPS"
// (shortcuts) or "/insPSf" (copies) and the folder, waiting for its exit code. The object
// lives as long as the application, so the folder and the shortcut choice come back at the
// next opening. User-interface thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "uiframework/base_dialog.h"
#include "uiframework/edit_ex.h"

namespace CVCTRL {

class CPluginInstallDlg : public CBaseDialog {
public:
    static constexpr int kFolderEditId = 1000;
    static constexpr int kBrowseId = 1001;
    static constexpr int kShortcutId = 1002;
    static constexpr int kInstallId = 1003;

    explicit CPluginInstallDlg(platform::appkit::CWnd* parent = nullptr);

    int OnInitDialog() override;
    void OnLayout(int cx, int cy, const UI_METRICS* metrics) override;

    void OnBrowse();
    void OnFolderChange();
    void OnShortcutClicked();
    void OnInstall();

    // The console companion beside the program: its file name with "CL" before the extension.
    static std::filesystem::path ConsolePath(const std::filesystem::path& programPath);
    // True when `folder` is the program folder or lies inside it (links resolved, whole path
    // components).
    bool IsInProgramFolder(const std::string& folder) const;
    // Tells the user how the install went (the framework's message box, OK only).
    virtual void ShowResult(const std::string& text);

    CStaticDef pathCaption;
    CStaticDef example;
    CEditEx folderEdit;
    CButtonDef browseButton;
    CButtonDef shortcutCheck;
    CButtonDef installButton;
    std::string folder;
    std::string probeName = "MV Morvane";
    std::int32_t createShortcuts = 1;
    std::int32_t elevate = 0;

    // Where the program lives (the application's folders unless set): folders inside it are
    // refused, and the console companion is found beside the program's file.
    std::filesystem::path programFolder;
    std::filesystem::path programPath;
    // Whether the user has administrator rights; tests answer for it.
    std::function<bool()> isAdministrator;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

} // namespace CVCTRL
