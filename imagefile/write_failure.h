// The result code a writer returns when the system refused to write its target, by the
// system's error number and where it failed, so that the message names the cause: no room on
// the target's disk or in the program's temporary folder, a name or a whole path too long for
// the system, a file that may not be changed, or a folder that cannot be written.
#pragma once

#include <filesystem>

#include "foundation/files.h"
#include "imagefile/image_file.h"

namespace ImageFile {

// ERR_DISK_FULL for a full disk or quota (ERR_TEMP_FOLDER_FULL when it was a file in the
// program's temporary folder that found no room while the target's disk has some),
// ERR_NAME_TOO_LONG for a name the file system cannot hold (ERR_PATH_TOO_LONG when the name
// itself fits and the whole path is what the system refuses), ERR_FILE_READ_ONLY for an
// existing target the user may not write, ERR_FILE_NOT_ACCESSIBLE for any other error (0
// included). Without `target` only the error number counts.
ERR_CODE WriteFailureCode(int error, const std::filesystem::path& target = {}, bool inTempFolder = false);
// The same for a failed copy onto the target, where a write into the file itself has causes of
// its own: ERR_FILE_NOT_PUT_BACK when its old bytes could not be put back (they wait in
// `failure.keptOldContent`), ERR_OLD_CONTENT_NOT_KEPT when they could not be kept aside first.
ERR_CODE WriteFailureCode(const CopyWriteFailure& failure, const std::filesystem::path& target);

// Whether the disk holding `folder` has less room left than a few of an encoder's blocks (a
// folder that cannot be asked counts as having room).
bool NoRoomLeft(const std::filesystem::path& folder);

} // namespace ImageFile
