#include "platform/system/old_content_keeper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/file_io.h"
#include "platform/system/in_place_steps.h"
#include "platform/system/unfinished_write.h"

namespace platform {
namespace {

// What a copy's name adds to the file's: the 16-digit token and "-".
constexpr std::size_t kCopyNameExtra = 16 + 1;
constexpr std::string_view kUnfinishedRecordEnd = ".part";

bool WriteAll(int fd, const std::string& text, int& error)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            error = put < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool SyncFolder(int folderFd)
{
    return fsync(folderFd) == 0;
}

// A new file of the folder's, locked for this process.
int CreateLocked(int folderFd, const std::string& name)
{
    const int fd = openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        close(fd);
        unlinkat(folderFd, name.c_str(), 0);
        errno = why;
        return -1;
    }
    return fd;
}

} // namespace

OldContentKeeper::~OldContentKeeper() { Close(); }

void OldContentKeeper::Close()
{
    for (int* fd : {&copyFd, &recordFd, &folderFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

bool OldContentKeeper::Keep(int targetFd, const struct stat& old, const std::filesystem::path& target, int contentFd,
                            off_t count, const std::filesystem::path& temporary, int& error)
{
    folderFd = OpenUnfinishedWriteFolder(folder);
    const std::string token = RandomNameToken();
    if (folderFd < 0 || token.empty()) {
        error = errno != 0 ? errno : EIO;
        Close();
        return false;
    }
    const long said = fpathconf(folderFd, _PC_NAME_MAX);
    const std::size_t limit = said > 0 ? static_cast<std::size_t>(said) : 255;
    copyName = token + "-" +
               ShortenName(target.filename().string(), limit > kCopyNameExtra ? limit - kCopyNameExtra : 0);

    UnfinishedWrite write;
    write.target = target;
    write.device = old.st_dev;
    write.inode = old.st_ino;
    write.oldLength = old.st_size;
    write.oldAccess = old.st_atim;
    write.oldWrite = old.st_mtim;
    write.newLength = count;
    write.copyName = copyName;
    write.temporary = temporary;
    struct stat content {};
    if (!temporary.empty() && fstat(contentFd, &content) == 0) {
        write.temporaryDevice = content.st_dev;
        write.temporaryInode = content.st_ino;
    }
    // The record first, so that whatever this process leaves from here on (the new content's
    // file beside the target too) a later start finds; it goes under a name of its own until
    // it is whole.
    const std::string part = token + std::string(kUnfinishedRecordEnd);
    bool kept = HashFileStart(targetFd, old.st_size, write.oldHash, error) &&
                HashFileStart(contentFd, count, write.newHash, error);
    if (kept) {
        recordFd = CreateLocked(folderFd, part);
        kept = recordFd >= 0;
        if (!kept)
            error = errno;
    }
    kept = kept && WriteAll(recordFd, WriteUnfinishedWriteRecord(write), error);
    if (kept && fsync(recordFd) != 0) {
        error = errno;
        kept = false;
    }
    recordName = token + std::string(kUnfinishedWriteRecordEnd);
    if (kept && renameat(folderFd, part.c_str(), folderFd, recordName.c_str()) != 0) {
        error = errno;
        kept = false;
    }
    // Then the copy, which a later start trusts only where its bytes are the ones recorded.
    if (kept) {
        copyFd = CreateLocked(folderFd, copyName);
        kept = copyFd >= 0;
        if (!kept)
            error = errno;
    }
    ByteHash copied;
    bool writing = false;
    kept = kept && CopyFileStart(targetFd, copyFd, old.st_size, InPlaceStep::KeepingOld, error, writing, &copied);
    if (kept && copied.Hex() != write.oldHash) {
        error = EIO; // the file changed while it was read
        kept = false;
    }
    if (kept && (fsync(copyFd) != 0 || !SyncFolder(folderFd))) {
        error = errno;
        kept = false;
    }
    if (!kept) {
        unlinkat(folderFd, part.c_str(), 0);
        Drop();
    }
    return kept;
}

void OldContentKeeper::Drop()
{
    if (folderFd < 0)
        return;
    // The record first: a copy without its record is one a later start removes.
    if (!recordName.empty())
        unlinkat(folderFd, recordName.c_str(), 0);
    if (!copyName.empty())
        unlinkat(folderFd, copyName.c_str(), 0);
    SyncFolder(folderFd);
    recordName.clear();
    copyName.clear();
    Close();
}

} // namespace platform
