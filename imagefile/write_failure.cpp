#include "imagefile/write_failure.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/system/file_io.h"

namespace ImageFile {

ERR_CODE WriteFailureCode(int error, const std::filesystem::path& target, bool inTempFolder)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return inTempFolder && !NoRoomLeft(target.parent_path()) ? ERR_TEMP_FOLDER_FULL : ERR_DISK_FULL;
    case ENAMETOOLONG: {
        const std::size_t limit = platform::NameLimit(target.parent_path());
        return !target.empty() && target.filename().native().size() <= limit ? ERR_PATH_TOO_LONG : ERR_NAME_TOO_LONG;
    }
    case EACCES:
    case EPERM:
    case EROFS:
        // The file is there and refuses, whatever its folder allows.
        return !target.empty() && ::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0
                   ? ERR_FILE_READ_ONLY
                   : ERR_FILE_NOT_ACCESSIBLE;
    default: return ERR_FILE_NOT_ACCESSIBLE;
    }
}

ERR_CODE WriteFailureCode(const CopyWriteFailure& failure, const std::filesystem::path& target)
{
    if (!failure.keptOldContent.empty())
        return ERR_FILE_NOT_PUT_BACK;
    if (failure.oldContentNotKept)
        return ERR_OLD_CONTENT_NOT_KEPT;
    return WriteFailureCode(failure.error, target, failure.inScratch);
}

bool NoRoomLeft(const std::filesystem::path& folder)
{
    constexpr std::uintmax_t kFewBlocks = 1 << 20;
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder.empty() ? "." : folder, ec);
    return !ec && space.available < kFewBlocks;
}

} // namespace ImageFile
