#include "platform/system/file_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool GetFileStamp(const std::filesystem::path& path, FileStamp& stamp)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (ok)
        stamp = {static_cast<std::uint64_t>(info.st_size), FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                 FileTimeFromUnix(info.st_ctim.tv_sec, info.st_ctim.tv_nsec), static_cast<std::uint64_t>(info.st_dev),
                 static_cast<std::uint64_t>(info.st_ino)};
    return ok;
}

} // namespace platform
