#include "foundation/shell.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/diagnostics.h"
#include "platform/shell/file_operations.h"
#include "platform/shell/folders.h"
#include "platform/shell/launch.h"

namespace {

constexpr const char* ErrorFormat = "Error: 0x%.8X. Source: %s";

// A name that stays inside its folder: not empty, no separator, not "." or "..".
bool IsPlainName(const char* name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

} // namespace

std::filesystem::path GetSpecialFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOPDIRECTORY:
        return platform::GetUserFolder(platform::UserFolder::Desktop);
    case CSIDL_MYPICTURES:
        return platform::GetUserFolder(platform::UserFolder::Pictures);
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_DOCUMENTS:
        return platform::GetUserFolder(platform::UserFolder::DataHome);
    default:
        return {};
    }
}

bool DeleteFSObjects(const std::filesystem::path* paths, int count, int* systemError)
{
    if (systemError)
        *systemError = EINVAL;
    if (!paths || count < 1)
        return false;
    // Everything is checked before the first item moves, so a bad item leaves all in place.
    for (int i = 0; i < count; ++i) {
        std::error_code ec;
        if (paths[i].empty() || std::filesystem::symlink_status(paths[i], ec).type() == std::filesystem::file_type::not_found) {
            if (systemError)
                *systemError = ENOENT;
            ReportError("DeleteFSObjects", "Item: %s", paths[i].c_str());
            ReportError("DeleteFSObjects", ErrorFormat, static_cast<unsigned>(HResultFromWin32(ERROR_FILE_NOT_FOUND)),
                        "SHCreateItemFromParsingName");
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        std::string reason;
        const HRESULT hr = platform::MoveToTrash(paths[i], &reason, systemError);
        if (Failed(hr)) {
            ReportError("DeleteFSObjects", "Delete item: %s (%s)", paths[i].c_str(), reason.c_str());
            ReportError("DeleteFSObjects", ErrorFormat, static_cast<unsigned>(hr), "PerformOperations");
            return false;
        }
    }
    if (systemError)
        *systemError = 0;
    return true;
}

bool RenameFSObjects(const std::filesystem::path& folder, const char* oldName, const char* newName, bool, bool, bool,
                     void*, int* systemError)
{
    if (systemError)
        *systemError = EINVAL;
    if (folder.empty() || !oldName || !*oldName || !newName || !*newName)
        return false;
    if (systemError)
        *systemError = 0;
    if (std::strcmp(oldName, newName) == 0)
        return true;
    const auto from = folder / oldName;
    HRESULT hr = E_INVALIDARG;
    if (IsPlainName(oldName) && IsPlainName(newName))
        hr = platform::RenameItem(from, folder / newName, systemError);
    else if (systemError)
        *systemError = EINVAL;
    if (Failed(hr)) {
        ReportError("RenameFSObjects", "Rename item: %s, to %s", from.c_str(), newName);
        ReportError("RenameFSObjects", ErrorFormat, static_cast<unsigned>(hr), "RenameItem");
        return false;
    }
    return true;
}

int ShowInExplorer(const std::filesystem::path& path, bool openFolder)
{
    constexpr int FileNotFound = 2;
    constexpr int NoApplication = 31;
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return FileNotFound;
    const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    const auto target = openFolder ? absolute : absolute.parent_path();
    return platform::OpenWithDesktop(target) ? 0 : NoApplication;
}
