#include "platform/system/unfinished_write_recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "platform/system/in_place_steps.h"
#include "platform/system/unfinished_write.h"

namespace platform {
namespace {

constexpr std::size_t kTokenDigits = 16;
constexpr off_t kRecordLimit = 1 << 20;
// A copy whose file is gone or changed is kept for the user under this prefix, which no later
// start takes for a copy of its own.
constexpr std::string_view kKeptPrefix = "kept-";

bool IsToken(std::string_view name)
{
    return name.size() >= kTokenDigits &&
           std::all_of(name.begin(), name.begin() + kTokenDigits,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool EndsWith(std::string_view name, std::string_view end)
{
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
}

// The file open at `fd` holds `length` bytes whose hash is `hash`.
bool Holds(int fd, const struct stat& info, off_t length, const std::string& hash)
{
    std::string found;
    int error = 0;
    return info.st_size == length && HashFileStart(fd, length, found, error) && found == hash;
}

bool ReadRecord(int fd, std::string& text)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kRecordLimit)
        return false;
    text.assign(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Writes the copy's bytes back into the file open at `fd`, as they were with their times.
bool PutBack(int fd, int folderFd, const UnfinishedWrite& write)
{
    const int copy = openat(folderFd, write.copyName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    // A copy that is not what the record says would tear the file anew.
    bool done = copy >= 0 && fstat(copy, &info) == 0 && Holds(copy, info, write.oldLength, write.oldHash);
    int error = 0;
    bool writing = false;
    done = done && CopyFileStart(copy, fd, write.oldLength, InPlaceStep::PuttingBack, error, writing) &&
           ftruncate(fd, write.oldLength) == 0 && fsync(fd) == 0;
    if (done) {
        PutTimesBack(fd, write.oldAccess, write.oldWrite);
        fsync(fd);
    }
    if (copy >= 0)
        close(copy);
    return done;
}

// Makes the recorded file whole; what became of it.
UnfinishedWriteEnd Finish(const UnfinishedWrite& write, int folderFd)
{
    int fd = open(write.target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    const bool writable = fd >= 0;
    if (!writable && errno != ENOENT && errno != ELOOP)
        fd = open(write.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); // whole, perhaps, all the same
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_dev != write.device ||
        info.st_ino != write.inode) {
        if (fd >= 0)
            close(fd);
        return fd < 0 && errno != ENOENT && errno != ELOOP ? UnfinishedWriteEnd::NotPutBack
                                                           : UnfinishedWriteEnd::FileChanged;
    }
    UnfinishedWriteEnd end = UnfinishedWriteEnd::NotPutBack;
    if (Holds(fd, info, write.oldLength, write.oldHash)) {
        // Cut off before its first byte changed, or after all were put back.
        if (writable && (info.st_mtim.tv_sec != write.oldWrite.tv_sec || info.st_mtim.tv_nsec != write.oldWrite.tv_nsec))
            PutTimesBack(fd, write.oldAccess, write.oldWrite);
        end = UnfinishedWriteEnd::PutBack;
    } else if (Holds(fd, info, write.newLength, write.newHash)) {
        end = UnfinishedWriteEnd::KeptNew;
    } else if (writable && PutBack(fd, folderFd, write)) {
        end = UnfinishedWriteEnd::PutBack;
    }
    close(fd);
    return end;
}

// The new content's own file beside the target goes, as the write would have removed it; only
// the file the record names, never another that took its name.
void RemoveTemporary(const UnfinishedWrite& write)
{
    struct stat info {};
    if (!write.temporary.empty() && lstat(write.temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_dev == write.temporaryDevice && info.st_ino == write.temporaryInode)
        unlink(write.temporary.c_str());
}

} // namespace

std::vector<UnfinishedWriteReport> FinishUnfinishedWrites()
{
    std::vector<UnfinishedWriteReport> reports;
    std::filesystem::path folder;
    const int folderFd = OpenUnfinishedWriteFolder(folder);
    if (folderFd < 0)
        return reports;
    std::set<std::string> names;
    if (const int listFd = dup(folderFd); listFd >= 0) {
        if (DIR* list = fdopendir(listFd)) {
            while (const dirent* entry = readdir(list))
                names.insert(entry->d_name);
            closedir(list);
        } else {
            close(listFd);
        }
    }
    std::set<std::string> recorded; // the tokens of the records found, whatever became of them
    for (const std::string& name : names) {
        if (!IsToken(name) || name.size() != kTokenDigits + kUnfinishedWriteRecordEnd.size() ||
            !EndsWith(name, kUnfinishedWriteRecordEnd))
            continue;
        recorded.insert(name.substr(0, kTokenDigits));
        const int record = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (record < 0)
            continue;
        std::string text;
        std::optional<UnfinishedWrite> write;
        // A record still locked is a write under way in a running process.
        const bool ended = flock(record, LOCK_EX | LOCK_NB) == 0;
        if (ended && ReadRecord(record, text))
            write = ReadUnfinishedWriteRecord(text);
        if (!ended || !write) {
            // A record that cannot be read is left as it is, with its copy.
            close(record);
            continue;
        }
        UnfinishedWriteReport report{write->target, Finish(*write, folderFd), folder / write->copyName};
        switch (report.end) {
        case UnfinishedWriteEnd::PutBack:
        case UnfinishedWriteEnd::KeptNew:
            RemoveTemporary(*write);
            unlinkat(folderFd, name.c_str(), 0);
            unlinkat(folderFd, write->copyName.c_str(), 0);
            report.keptOld.clear();
            break;
        case UnfinishedWriteEnd::NotPutBack: break;
        case UnfinishedWriteEnd::FileChanged: {
            // Nothing left to put right: the old bytes stay for the user, the record goes. Without
            // a copy the write never reached the file, and there is nothing to tell.
            const std::string kept = std::string(kKeptPrefix) + write->copyName;
            const bool moved = renameat(folderFd, write->copyName.c_str(), folderFd, kept.c_str()) == 0;
            if (moved || errno == ENOENT)
                unlinkat(folderFd, name.c_str(), 0);
            report.keptOld = moved ? folder / kept : std::filesystem::path();
            break;
        }
        }
        fsync(folderFd);
        close(record);
        if (report.end != UnfinishedWriteEnd::FileChanged || !report.keptOld.empty())
            reports.push_back(std::move(report));
    }
    // A copy or an unfinished record without a record beside it: a process ended before its
    // write began, the file untouched. Gone, unless a running process still holds it.
    for (const std::string& name : names) {
        if (!IsToken(name) || EndsWith(name, kUnfinishedWriteRecordEnd) || recorded.count(name.substr(0, kTokenDigits)))
            continue;
        const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(folderFd, name.c_str(), 0);
        close(fd);
    }
    fsync(folderFd);
    close(folderFd);
    return reports;
}

} // namespace platform
