#include "platform/system/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/file_replace.h"

namespace platform {
namespace {

// What a file system that does not say takes, and what a temporary name adds to the target's
// name: "." before it, "." and the 16-digit random part and ".tmp" after it.
constexpr std::size_t kDefaultNameLimit = 255;
constexpr std::size_t kTemporaryNameExtra = 1 + 1 + 16 + 4;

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

std::size_t NameLimit(const std::filesystem::path& folder)
{
    const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kDefaultNameLimit;
}

std::string ShortenName(const std::string& name, std::size_t bytes)
{
    if (name.size() <= bytes)
        return name;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

FileReplacer::FileReplacer(const std::filesystem::path& target, const std::filesystem::path& scratch, Road road)
    : scratch(scratch), road(road)
{
    if (target.empty() || !target.has_filename())
        return;
    // The file the name's links lead to is the one replaced, in its own folder.
    std::filesystem::path followed;
    if (!FollowNameLinks(target, followed, error))
        return;
    viaLink = followed != target;
    targetName = followed.filename().string();
    // Both names are looked up in the folder opened once, so neither path's length counts,
    // only the names'.
    const auto folder = followed.parent_path().empty() ? std::filesystem::path(".") : followed.parent_path();
    folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        error = errno;
        return;
    }
    const long said = fpathconf(folderFd, _PC_NAME_MAX);
    const std::size_t limit = said > 0 ? static_cast<std::size_t>(said) : kDefaultNameLimit;
    if (targetName.empty() || targetName.size() > limit) {
        error = targetName.empty() ? EISDIR : ENAMETOOLONG;
        return;
    }
    const std::string kept = ShortenName(targetName, limit > kTemporaryNameExtra ? limit - kTemporaryNameExtra : 0);
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const std::string token = RandomNameToken();
        if (token.empty()) {
            error = errno != 0 ? errno : EIO;
            return;
        }
        const std::string name = "." + kept + "." + token + ".tmp";
        // 0666 lets the umask decide, as for any new file; a replaced file's mode is taken at
        // Commit.
        fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            temporary = name;
        else if (errno != EEXIST)
            break;
    }
    if (fd >= 0)
        return;
    error = errno;
    // A folder that takes no new file may still hold a file that may be written: the new
    // content waits in a scratch file and is written into that file at Commit.
    struct stat existing {};
    if (road == Road::KeepTheFile && (error == EACCES || error == EPERM) &&
        fstatat(folderFd, targetName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode) &&
        faccessat(folderFd, targetName.c_str(), W_OK, AT_EACCESS) == 0) {
        folderError = error;
        fd = OpenScratchFile(scratch);
        error = fd < 0 ? errno : 0;
        inScratch = fd < 0;
        failed = fd < 0;
    }
}

FileReplacer::~FileReplacer()
{
    Discard();
    if (folderFd >= 0)
        close(folderFd);
}

void FileReplacer::Discard()
{
    if (fd >= 0)
        close(fd);
    fd = -1;
    if (!temporary.empty())
        unlinkat(folderFd, temporary.c_str(), 0);
    temporary.clear();
}

bool FileReplacer::Write(const void* data, std::size_t count)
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
            inScratch = temporary.empty();
            failed = true;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        length += written;
    }
    return true;
}

bool FileReplacer::Commit(bool replace)
{
    if (fd < 0 || failed) {
        Discard();
        return false;
    }
    struct stat existing {};
    const bool exists = fstatat(folderFd, targetName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replace && (exists || viaLink)) {
        error = EEXIST;
        Discard();
        return false;
    }
    if (temporary.empty()) {
        // Only a write into the file itself is left; a file gone since cannot be made again in
        // its folder.
        bool done = false;
        if (exists && S_ISREG(existing.st_mode))
            done = CommitInPlace();
        else
            error = folderError;
        Discard();
        return done;
    }
    // A rename keeps the file as it was only when this name is its one name and the new file
    // can take its owner, group, attributes and mode; else the file itself is written.
    if (replace && exists && S_ISREG(existing.st_mode)) {
        bool kept = existing.st_nlink == 1;
        if (kept) {
            const int existingFd = openat(folderFd, targetName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            kept = existingFd >= 0 && TakeFileAttributes(fd, existingFd, existing);
            if (existingFd >= 0)
                close(existingFd);
        }
        if (!kept && road == Road::KeepTheFile) {
            const bool done = CommitInPlace();
            Discard();
            return done;
        }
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
    bool linked = false;
    bool moved =
        renameat2(folderFd, temporary.c_str(), folderFd, targetName.c_str(), replace ? 0 : RENAME_NOREPLACE) == 0;
    if (!moved && !replace && errno == EINVAL) {
        // A file system without the no-replace rename: a hard link also refuses an existing name.
        moved = linked = linkat(folderFd, temporary.c_str(), folderFd, targetName.c_str(), 0) == 0;
    }
    if (!moved) {
        error = errno;
        Discard();
        return false;
    }
    if (linked)
        unlinkat(folderFd, temporary.c_str(), 0);
    temporary.clear();
    leftAsItWas = false;
    // The new name is durable once its folder is; a failure here cannot undo the rename.
    if (const int dirFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool FileReplacer::CommitInPlace()
{
    // The new content is read back from where it waits, so it must be readable there.
    const int content =
        temporary.empty() ? dup(fd) : openat(folderFd, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int target = openat(folderFd, targetName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    bool done = false;
    if (content < 0 || target < 0) {
        error = errno;
    } else {
        // The record of the write names the file by its folder's path as the system now gives it.
        std::error_code ec;
        const auto folder = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folderFd), ec);
        InPlaceResult result;
        if (ec || !folder.is_absolute()) {
            result.error = ec ? ec.value() : ENOENT;
        } else {
            done = WriteIntoFile(target, content, length,
                                 {folder / targetName, temporary.empty() ? std::filesystem::path() : folder / temporary},
                                 result);
        }
        error = result.error;
        oldNotKept = result.oldNotKept;
        leftAsItWas = !done && result.leftAsItWas;
        keptOld = result.keptOld;
    }
    if (content >= 0)
        close(content);
    if (target >= 0)
        close(target);
    wroteInPlace = done;
    return done;
}

bool WriteFileAtomically(const std::filesystem::path& target, const void* data, std::size_t count)
{
    FileReplacer writer(target, {}, FileReplacer::Road::RenameOnly);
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
