// The computer's volumes as the photo browser lists them in its "computer" view: the root
// folder, and the mount points of file systems on block devices mounted under /media,
// /run/media and /mnt (where desktops put removable and extra disks). Read afresh from the
// mount table at every call; any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

// "/" first, then the mount points in the table's order, each once, without a trailing "/".
std::vector<std::string> ListMountedVolumes();

// The same from the text of a mount table (the form of /proc/self/mounts: device, mount
// point, type, options, with spaces and other bytes in names written as "\ooo" escapes).
std::vector<std::string> ParseMountedVolumes(const std::string& mountTable);

} // namespace platform
