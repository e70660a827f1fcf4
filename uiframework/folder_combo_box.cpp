#include "uiframework/folder_combo_box.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/file_dialog.h"

namespace CVCTRL {

namespace {

// The history is group 0, the dialog item group 1.
constexpr int kHistory = 0;
constexpr int kDialogItem = 1;
constexpr char kEllipsis[] = "\u2026";

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

} // namespace

CFolderComboBox::CFolderComboBox() = default;

bool CFolderComboBox::OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!CMenuComboBox::OnInitWindow(metrics, scheme))
        return false;
    AddString(std::string(localization::GetDictionary().GetText("IDS_FOLDERCOMBO_SELECTFOLDER")) + kEllipsis,
              kDialogItem, false);
    return true;
}

void CFolderComboBox::AdjustText(std::string& text) { AdjustItemText(&text); }

void CFolderComboBox::AdjustItemText(std::string* text)
{
    if (text && *text == kComputerFolder)
        *text = localization::GetDictionary().GetText("IDS_COMPUTER");
}

bool CFolderComboBox::CanSelect(std::int64_t index, std::int64_t group)
{
    if (group > kHistory) {
        if (index == 0)
            BrowseFolder();
        return false;
    }
    if (group < 0 || groups.empty() || index < 0 || static_cast<std::size_t>(index) >= groups[0].size())
        return false;
    const std::string& folder = groups[0][static_cast<std::size_t>(index)];
    return folder == kComputerFolder || IsFolder(folder);
}

void CFolderComboBox::MoveSelectionToFront()
{
    if (selGroup != kHistory || selIndex <= 0 || groups.empty() ||
        static_cast<std::size_t>(selIndex) >= groups[0].size())
        return;
    auto& history = groups[0];
    std::rotate(history.begin(), history.begin() + selIndex, history.begin() + selIndex + 1);
    selIndex = 0;
}

bool CFolderComboBox::SetFolder(const std::string& path)
{
    if (path != kComputerFolder && !IsFolder(path))
        return false;
    std::string folder = path;
    // One trailing separator goes; the root keeps its only one.
    if (folder.size() > 1 && folder.back() == std::filesystem::path::preferred_separator)
        folder.pop_back();
    AddString(folder, kHistory, true);
    if (selGroup != kHistory || selIndex != 0) {
        selGroup = kHistory;
        selIndex = 0;
        UpdateText();
    }
    auto& history = groups[0];
    // The older copy of the folder, compared exactly: the file system tells letter cases apart.
    auto older = std::find(history.begin() + 1, history.end(), folder);
    if (older != history.end())
        history.erase(older);
    while (history.size() > 2 && static_cast<std::int64_t>(history.size()) - 1 >= maxHistory)
        history.pop_back();
    return true;
}

void CFolderComboBox::BrowseFolder()
{
    const std::string shown = GetWindowText();
    const std::filesystem::path start =
        shown == kComputerFolder ? std::filesystem::path("/") : std::filesystem::path(shown);
    // The main window owns the dialog; before there is one, the box's own window does.
    platform::appkit::CWnd* main = platform::appkit::AfxGetMainWnd();
    const HWND owner = main && main->m_hWnd ? main->m_hWnd : m_hWnd;
    const std::optional<std::string> chosen = platform::appkit::ShowFolderDialog(
        owner, start, localization::GetDictionary().GetText("IDS_FOLDERCOMBO_SELECTFOLDER"));
    if (!chosen)
        return;
    std::error_code error;
    if (std::filesystem::exists(*chosen, error))
        SetFolder(*chosen);
}

} // namespace CVCTRL
