#include "platform/system/file_replace.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system/file_io.h"
#include "platform/system/in_place_steps.h"
#include "platform/system/old_content_keeper.h"

namespace platform {
namespace {

constexpr int kLinkLimit = 40;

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

// Whether a disk plainly lacks `bytes` more room, as the system counts it for this user; a
// disk that cannot be asked counts as having room.
bool PlainlyFull(int fd, off_t bytes)
{
    struct statvfs space {};
    if (bytes <= 0 || fstatvfs(fd, &space) != 0)
        return false;
    const auto blocks = geteuid() == 0 ? space.f_bfree : space.f_bavail;
    return static_cast<unsigned long long>(blocks) * space.f_frsize < static_cast<unsigned long long>(bytes);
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

bool WriteIntoFile(int targetFd, int contentFd, off_t count, const InPlaceNames& names, InPlaceResult& result)
{
    result = {};
    struct stat old {};
    if (fstat(targetFd, &old) != 0) {
        result.error = errno;
        return false;
    }
    // A disk without the room refuses before anything is made or the file touched.
    if (PlainlyFull(targetFd, count - old.st_size)) {
        result.error = ENOSPC;
        return false;
    }
    OldContentKeeper kept;
    if (!kept.Keep(targetFd, old, names.target, contentFd, count, names.temporary, result.error)) {
        result.oldNotKept = true;
        return false;
    }
    // The room reserved first where the file system can: a full disk then refuses before a
    // byte of the file is changed.
    if (count > old.st_size && fallocate(targetFd, FALLOC_FL_KEEP_SIZE, 0, count) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        result.error = errno;
        // Room reserved part way stays beyond the file's end until a truncation gives it back,
        // which moves the write time; where none was, the file is left untouched.
        struct stat now {};
        if (fstat(targetFd, &now) == 0 && now.st_blocks != old.st_blocks && ftruncate(targetFd, old.st_size) == 0)
            PutTimesBack(targetFd, old.st_atim, old.st_mtim);
        kept.Drop();
        return false;
    }
    result.leftAsItWas = false;
    bool writing = false;
    bool written = CopyFileStart(contentFd, targetFd, count, InPlaceStep::Writing, result.error, writing);
    if (written && ftruncate(targetFd, count) != 0) {
        result.error = errno;
        written = false;
    }
    if (written && fsync(targetFd) != 0) {
        result.error = errno;
        written = false;
    }
    if (written && (result.error = ReportInPlaceStep(InPlaceStep::Written, count)) != 0)
        written = false;
    if (written) {
        kept.Drop();
        return true;
    }
    int restoreError = 0;
    result.leftAsItWas =
        CopyFileStart(kept.CopyFd(), targetFd, old.st_size, InPlaceStep::PuttingBack, restoreError, writing) &&
        ftruncate(targetFd, old.st_size) == 0 && fsync(targetFd) == 0;
    if (result.leftAsItWas) {
        PutTimesBack(targetFd, old.st_atim, old.st_mtim);
        fsync(targetFd);
        kept.Drop();
    } else {
        // The file is torn and its old bytes are only in the copy: it stays, with its record,
        // for the user and for the next start.
        result.keptOld = kept.CopyPath();
    }
    return false;
}

} // namespace platform
