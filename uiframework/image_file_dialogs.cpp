// The open and save dialogs for photos.
#include <filesystem>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/file_dialog.h"
#include "uiframework/file_dialog_ex.h"
#include "uiframework/file_types.h"

namespace CVCTRL {

namespace {

// The entry that lists every kind of the mask at once, then one entry per kind.
std::string OpenFilter(std::uint32_t mask)
{
    std::string patterns;
    GetFileFormatExtensions(patterns, mask);
    std::string filter = std::string(localization::GetDictionary().GetText("IDS_FILE_FORMAT_NAME_ALL_SUPPORT")) +
                         " (" + patterns + ")|" + patterns + "|";
    for (int kind = 0; kind < kFileKindCount; ++kind) {
        if (!(mask & (1u << kind)))
            continue;
        std::string entry;
        GetFileFilter(entry, kind);
        filter += entry;
    }
    return filter;
}

void SetInitialFolder(platform::appkit::CFileDialog& dialog, const char* folder)
{
    std::error_code error;
    if (folder && *folder && std::filesystem::is_directory(folder, error))
        dialog.SetInitialFolder(folder);
}

} // namespace

bool ShowOpenImageDialog(std::string& path, platform::appkit::CWnd* owner, const char* initialFolder)
{
    platform::appkit::CFileDialog dialog(true, std::string(), std::string(),
                                         OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                                             OFN_NONETWORKBUTTON | OFN_ENABLESIZING,
                                         OpenFilter(kAllFileKinds), owner);
    SetInitialFolder(dialog, initialFolder);
    if (!dialog.DoModal()) {
        path.clear();
        return false;
    }
    path = dialog.GetPathName();
    return true;
}

int ShowOpenImagesDialog(std::vector<std::string>& paths, std::uint32_t mask, const char* initialFolder)
{
    paths.clear();
    CFileDialogEx dialog(OpenFilter(mask));
    SetInitialFolder(dialog, initialFolder);
    if (dialog.DoModal())
        paths = dialog.GetPathNames();
    return static_cast<int>(paths.size());
}

bool ShowSaveImageDialog(std::string& path, int kind, const std::string& proposedName, const char* initialFolder)
{
    std::string filter;
    GetFileFilter(filter, kind);
    platform::appkit::CFileDialog dialog(false, std::string(), proposedName,
                                         OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                             OFN_NOREADONLYRETURN | OFN_NONETWORKBUTTON | OFN_ENABLESIZING,
                                         filter, platform::appkit::AfxGetMainWnd());
    SetInitialFolder(dialog, initialFolder);
    if (!dialog.DoModal()) {
        path.clear();
        return false;
    }
    path = dialog.GetPathName();
    return true;
}

} // namespace CVCTRL
