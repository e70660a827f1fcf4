#include "platform/system/file_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600;

FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    return static_cast<FileTime>((seconds + kEpochDifference) * 10000000 + nanoseconds / 100);
}

bool GetFileLastWriteTime(const std::filesystem::path& path, FileTime& time)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (ok)
        time = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    return ok;
}

} // namespace platform
