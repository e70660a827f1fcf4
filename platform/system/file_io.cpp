#include "platform/system/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Empties the folder open at dirFd; the descriptor stays the caller's.
void RemoveContentsAt(int dirFd)
{
    const int listFd = dup(dirFd);
    if (listFd < 0)
        return;
    DIR* list = fdopendir(listFd);
    if (!list) {
        close(listFd);
        return;
    }
    while (const dirent* entry = readdir(list)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            const int childFd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                continue;
            RemoveContentsAt(childFd);
            close(childFd);
            unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dirFd, name.c_str(), 0);
        }
    }
    closedir(list);
}

} // namespace

bool RandomBytes(void* out, std::size_t count)
{
    auto* bytes = static_cast<unsigned char*>(out);
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string RandomNameToken()
{
    unsigned char bytes[8];
    if (!RandomBytes(bytes, sizeof bytes))
        return {};
    std::string token;
    for (unsigned char b : bytes) {
        static const char digits[] = "0123456789abcdef";
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

int CreateNewFile(const std::filesystem::path& path)
{
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool IsReadableFile(const std::filesystem::path& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& target) : target(target)
{
    if (target.empty() || !target.has_filename())
        return;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const std::string token = RandomNameToken();
        if (token.empty())
            return;
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += token;
        name += ".tmp";
        temporary = target.parent_path() / name;
        // 0666 lets the umask decide, as for any new file; a replaced file's mode is copied below.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = errno;
        temporary.clear();
        return;
    }
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        fchmod(fd, existing.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
    if (!temporary.empty())
        unlink(temporary.c_str());
    temporary.clear();
}

bool AtomicFileWriter::Write(const void* data, std::size_t count)
{
    if (fd < 0 || failed)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A regular file that takes no byte without saying why is out of room.
            error = written < 0 ? errno : ENOSPC;
            failed = true;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Commit(bool replace)
{
    if (fd < 0 || failed) {
        Discard();
        return false;
    }
    const bool synced = fsync(fd) == 0;
    if (!synced)
        error = errno;
    const bool closed = close(fd) == 0;
    if (!closed && synced)
        error = errno;
    fd = -1;
    if (!synced || !closed) {
        Discard();
        return false;
    }
    bool moved = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0;
    if (!moved && !replace && errno == EINVAL) {
        // A file system without the no-replace rename: a hard link also refuses an existing name.
        moved = link(temporary.c_str(), target.c_str()) == 0;
        if (moved)
            unlink(temporary.c_str());
    }
    if (!moved) {
        error = errno;
        Discard();
        return false;
    }
    temporary.clear();
    // The new name is durable once its folder is; a failure here cannot undo the rename.
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    if (const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, std::size_t count)
{
    AtomicFileWriter writer(target);
    return writer.Write(data, count) && writer.Commit();
}

void RemoveFolderContents(const std::filesystem::path& folder, bool removeFolder)
{
    if (folder.empty())
        return;
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return;
    RemoveContentsAt(dirFd);
    close(dirFd);
    if (removeFolder)
        rmdir(folder.c_str());
}

} // namespace platform
