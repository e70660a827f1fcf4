#include "platform/shell/file_operations.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The errno behind a file error of the trash; GIO keeps only its own code.
int ErrnoFromIoError(int code)
{
    switch (code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_EXISTS: return EEXIST;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
    case G_IO_ERROR_NOT_EMPTY: return ENOTEMPTY;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
    case G_IO_ERROR_INVALID_FILENAME: return EINVAL;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_BUSY: return EBUSY;
    case G_IO_ERROR_TOO_MANY_LINKS: return EMLINK;
    default: return EIO;
    }
}

void Keep(int* target, int value)
{
    if (target)
        *target = value;
}

} // namespace

HRESULT MoveToTrash(const std::filesystem::path& item, std::string* reason, int* systemError)
{
    Keep(systemError, 0);
    struct stat info {};
    if (lstat(item.c_str(), &info) != 0) {
        const int error = errno;
        Keep(systemError, error);
        return FromErrno(error);
    }
    // Nothing moves out of a folder that cannot be written; the system's own reason is kept
    // (the trash would only report a permission failure, whoever refused).
    const std::filesystem::path folder = item.has_parent_path() ? item.parent_path() : std::filesystem::path(".");
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        const int error = errno;
        Keep(systemError, error);
        if (reason)
            *reason = std::strerror(error);
        return FromErrno(error);
    }
    GFile* file = g_file_new_for_path(item.c_str());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed)
        return S_OK;
    HRESULT hr = E_FAIL;
    Keep(systemError, EIO);
    if (error) {
        if (error->domain == G_IO_ERROR)
            Keep(systemError, ErrnoFromIoError(error->code));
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

HRESULT RenameItem(const std::filesystem::path& from, const std::filesystem::path& to, int* systemError)
{
    Keep(systemError, 0);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return S_OK;
    int error = errno;
    if (error == EINVAL) {
        // A file system without the no-replace rename.
        struct stat info {};
        if (lstat(to.c_str(), &info) == 0) {
            Keep(systemError, EEXIST);
            return HResultFromWin32(ERROR_ALREADY_EXISTS);
        }
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return S_OK;
        error = errno;
    }
    Keep(systemError, error);
    return FromErrno(error);
}

} // namespace platform
