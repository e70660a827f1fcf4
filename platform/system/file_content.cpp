#include "platform/system/file_content.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/file_stamp.h"
#include "platform/system/unfinished_write.h"

namespace platform {

bool GetFileContent(const std::filesystem::path& path, FileContent& content)
{
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    struct stat info {};
    std::string hash;
    int error = 0;
    const bool ok = ::fstat(fd, &info) == 0 && HashFileStart(fd, info.st_size, hash, error);
    ::close(fd);
    if (ok)
        content = {static_cast<std::uint64_t>(info.st_size), hash, static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino)};
    return ok;
}

} // namespace platform
