// The result code a writer returns when the system refused to write its target, by the
// system's error number, so that the message names the cause: no room, a name too long for
// the folder's file system, or a target or folder that cannot be written.
#pragma once

#include "imagefile/image_file.h"

namespace ImageFile {

// ERR_DISK_FULL for a full disk or quota, ERR_NAME_TOO_LONG for a name the file system
// cannot hold, ERR_FILE_NOT_ACCESSIBLE for any other error (0 included).
ERR_CODE WriteFailureCode(int error);

} // namespace ImageFile
