#include "platform/shell/file_operations.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

HRESULT FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return HResultFromWin32(ERROR_FILE_NOT_FOUND);
    case ENOTDIR:
        return HResultFromWin32(ERROR_PATH_NOT_FOUND);
    case EACCES:
    case EPERM:
    case EROFS:
        return E_ACCESSDENIED;
    case EEXIST:
    case ENOTEMPTY:
        return HResultFromWin32(ERROR_ALREADY_EXISTS);
    default:
        return E_FAIL;
    }
}

} // namespace

HRESULT MoveToTrash(const std::filesystem::path& item, std::string* reason)
{
    struct stat info {};
    if (lstat(item.c_str(), &info) != 0)
        return FromErrno(errno);
    GFile* file = g_file_new_for_path(item.c_str());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return S_OK;
    HRESULT hr = E_FAIL;
    if (error) {
        if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED)
            hr = E_ACCESSDENIED;
        else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_FOUND)
            hr = HResultFromWin32(ERROR_FILE_NOT_FOUND);
        else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_NOT_SUPPORTED)
            hr = HResultFromWin32(ERROR_NOT_SUPPORTED);
        if (reason)
            *reason = error->message;
        g_error_free(error);
    }
    return hr;
}

HRESULT RenameItem(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return S_OK;
    if (errno != EINVAL)
        return FromErrno(errno);
    // A file system without the no-replace rename.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0)
        return HResultFromWin32(ERROR_ALREADY_EXISTS);
    return std::rename(from.c_str(), to.c_str()) == 0 ? S_OK : FromErrno(errno);
}

} // namespace platform
