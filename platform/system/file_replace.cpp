#include "platform/system/file_replace.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system/file_io.h"

namespace platform {
namespace {

constexpr int kLinkLimit = 40;
constexpr std::size_t kCopyBlock = 1 << 20;

std::string ProcPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// The names of a file's extended attributes; an empty list where the file system keeps none.
bool ListAttributes(const std::string& path, int fd, std::vector<std::string>& names)
{
    names.clear();
    for (;;) {
        const ssize_t size = fd >= 0 ? flistxattr(fd, nullptr, 0) : listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::string all(static_cast<std::size_t>(size), '\0');
        const ssize_t got =
            fd >= 0 ? flistxattr(fd, all.data(), all.size()) : listxattr(path.c_str(), all.data(), all.size());
        if (got < 0 && errno == ERANGE)
            continue; // grown meanwhile
        if (got < 0)
            return false;
        all.resize(static_cast<std::size_t>(got));
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = all.find('\0', start);
            names.push_back(all.substr(start, end - start));
            start = end == std::string::npos ? all.size() : end + 1;
        }
        return true;
    }
}

bool ReadAttribute(const std::string& path, int fd, const std::string& name, std::string& value)
{
    for (;;) {
        const ssize_t size =
            fd >= 0 ? fgetxattr(fd, name.c_str(), nullptr, 0) : getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fd >= 0 ? fgetxattr(fd, name.c_str(), value.data(), value.size())
                                    : getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

// The new file's extended attributes made those of the old one: the old one's set where the
// new one's differ, and those the new file got from its folder but the old one lacks removed.
bool TakeAttributes(int fd, int existingFd)
{
    const std::string source = ProcPath(existingFd);
    std::vector<std::string> wanted, present;
    if (!ListAttributes(source, -1, wanted) || !ListAttributes({}, fd, present))
        return false;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : wanted) {
        std::string value, mine;
        if (!ReadAttribute(source, -1, name, value))
            return false;
        if (ReadAttribute({}, fd, name, mine) && mine == value)
            continue;
        if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// Copies `count` bytes from the start of one file to the start of the other. False with the
// errno in `error`, and `writing` telling whether the write side refused.
bool CopyBytes(int from, int to, off_t count, int& error, bool& writing)
{
    std::vector<unsigned char> block(static_cast<std::size_t>(std::min<off_t>(std::max<off_t>(count, 1), kCopyBlock)));
    for (off_t at = 0; at < count;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(count - at, static_cast<off_t>(block.size())));
        const ssize_t got = pread(from, block.data(), want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO; // the file is shorter than it said
            writing = false;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                error = put < 0 ? errno : ENOSPC;
                writing = true;
                return false;
            }
            done += put;
        }
        at += got;
    }
    return true;
}

} // namespace

bool FollowNameLinks(const std::filesystem::path& path, std::filesystem::path& followed, int& error)
{
    followed = path;
    for (int step = 0; step < kLinkLimit; ++step) {
        struct stat info {};
        if (lstat(followed.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::string to(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 256, '\0');
        const ssize_t length = readlink(followed.c_str(), to.data(), to.size());
        if (length < 0 || static_cast<std::size_t>(length) >= to.size()) {
            error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        to.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(to);
        followed = next.is_absolute() ? next : followed.parent_path() / next;
    }
    error = ELOOP;
    return false;
}

int OpenScratchFile(const std::filesystem::path& folder)
{
    std::filesystem::path where = folder;
    if (where.empty()) {
        std::error_code ec;
        where = std::filesystem::temp_directory_path(ec);
        if (ec)
            where = "/tmp";
    }
    const int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    // A file system without unnamed files: a private name, removed at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string token = RandomNameToken();
        if (token.empty())
            return -1;
        const std::filesystem::path name = where / ("." + token + ".scratch");
        const int named = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (named >= 0) {
            unlink(name.c_str());
            return named;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool TakeFileAttributes(int fd, int existingFd, const struct stat& existing)
{
    struct stat mine {};
    if (fstat(fd, &mine) != 0)
        return false;
    const uid_t owner = mine.st_uid != existing.st_uid ? existing.st_uid : static_cast<uid_t>(-1);
    const gid_t group = mine.st_gid != existing.st_gid ? existing.st_gid : static_cast<gid_t>(-1);
    if ((owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1)) && fchown(fd, owner, group) != 0)
        return false;
    // The mode last: a change of owner clears the set-user and set-group bits, and an access
    // list's mask follows the group bits.
    if (!TakeAttributes(fd, existingFd) || fchmod(fd, existing.st_mode & 07777) != 0 || fstat(fd, &mine) != 0)
        return false;
    return mine.st_uid == existing.st_uid && mine.st_gid == existing.st_gid &&
           (mine.st_mode & 07777) == (existing.st_mode & 07777);
}

bool WriteIntoFile(int targetFd, int contentFd, off_t count, const std::filesystem::path& scratch, int& error,
                   bool& inScratch)
{
    error = 0;
    inScratch = false;
    struct stat old {};
    if (fstat(targetFd, &old) != 0) {
        error = errno;
        return false;
    }
    bool writing = false;
    const int kept = OpenScratchFile(scratch);
    if (kept < 0 || !CopyBytes(targetFd, kept, old.st_size, error, writing)) {
        if (kept < 0)
            error = errno;
        inScratch = kept < 0 || writing;
        if (kept >= 0)
            close(kept);
        return false;
    }
    // The room reserved first where the file system can: a full disk then refuses before a
    // byte of the file is changed.
    if (count > old.st_size && fallocate(targetFd, FALLOC_FL_KEEP_SIZE, 0, count) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        error = errno;
        // What part of the room was reserved beyond the file's end goes again, and so does the
        // write time the truncation sets.
        if (ftruncate(targetFd, old.st_size) == 0) {
            const timespec times[2] = {old.st_atim, old.st_mtim};
            futimens(targetFd, times);
        }
        close(kept);
        return false;
    }
    bool written = CopyBytes(contentFd, targetFd, count, error, writing);
    if (written && ftruncate(targetFd, count) != 0) {
        error = errno;
        written = false;
    }
    if (written && fsync(targetFd) != 0) {
        error = errno;
        written = false;
    }
    if (!written) {
        int restoreError = 0;
        if (CopyBytes(kept, targetFd, old.st_size, restoreError, writing) && ftruncate(targetFd, old.st_size) == 0) {
            const timespec times[2] = {old.st_atim, old.st_mtim};
            futimens(targetFd, times);
            fsync(targetFd);
        }
    }
    close(kept);
    return written;
}

} // namespace platform
