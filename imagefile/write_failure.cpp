#include "imagefile/write_failure.h"

#include <cerrno>

namespace ImageFile {

ERR_CODE WriteFailureCode(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return ERR_DISK_FULL;
    case ENAMETOOLONG: return ERR_NAME_TOO_LONG;
    default: return ERR_FILE_NOT_ACCESSIBLE;
    }
}

} // namespace ImageFile
