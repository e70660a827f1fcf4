// The steps by which a finished new content takes the place of an existing file while the file
// stays what it was: the file a name's symbolic links lead to, its owner, group, mode and
// extended attributes carried to the new file, and where that cannot be, the new bytes written
// into the file itself with its old bytes kept aside until the new ones are down.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace platform {

// The name a path leads to once every symbolic link at its end is followed (a relative link
// from the link's own folder); the path itself when it is no link. The last name may not
// exist (a link into nothing names the file it would be). False with ELOOP in `error` after
// 40 links.
bool FollowNameLinks(const std::filesystem::path& path, std::filesystem::path& followed, int& error);

// A new file that no name leads to, open for reading and writing, in `folder` (empty: the
// system's temporary folder); it goes when it is closed. -1 with errno set when none can be made.
int OpenScratchFile(const std::filesystem::path& folder);

// Gives the new file open at `fd` the owner, group, extended attributes and mode of `existing`,
// the file open (O_PATH will do) at `existingFd`. True only when all of them now match, so that
// a rename of the new file onto the old one's name keeps the file as it was.
bool TakeFileAttributes(int fd, int existingFd, const struct stat& existing);

// Writes the first `count` bytes of `contentFd` into the file open for reading and writing at
// `targetFd`, from its start, and cuts the file to that length, flushed to disk. The old bytes
// are copied first into a scratch file in `scratch`, and written back (with the old length and
// write time) when any later step fails, so a failure leaves the file as it was. On failure
// `error` holds the errno of the step that failed and `inScratch` whether that step was the
// scratch copy (the target untouched then).
bool WriteIntoFile(int targetFd, int contentFd, off_t count, const std::filesystem::path& scratch, int& error,
                   bool& inScratch);

} // namespace platform
