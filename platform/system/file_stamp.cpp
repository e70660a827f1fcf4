#include "platform/system/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenRegularFileForReading(const std::filesystem::path& path)
{
    // Opening a FIFO for reading waits for a writer, and opening a device may act on it: only
    // a regular file is opened, and without waiting, in case another took its name meanwhile.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool GetFileStamp(const std::filesystem::path& path, FileStamp& stamp)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0;
    ::close(fd);
    if (ok)
        stamp = {static_cast<std::uint64_t>(info.st_size), FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                 FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec), static_cast<std::uint64_t>(info.st_dev),
                 static_cast<std::uint64_t>(info.st_ino)};
    return ok;
}

} // namespace platform
