// The steps by which a finished new content takes the place of an existing file while the file
// stays what it was: the file a name's symbolic links lead to, its owner, group, mode and
// extended attributes carried to the new file, and where that cannot be, the new bytes written
// into the file itself with its old bytes kept aside, on disk, until the new ones are down.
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

// Where a write into a file stands on disk, for the record a later start finds it by.
struct InPlaceNames {
    std::filesystem::path target;    // the file's absolute path, every link followed
    std::filesystem::path temporary; // the new content's own file beside it; empty: none
};

// How a write into a file ended when it failed.
struct InPlaceResult {
    int error = 0;           // the errno of the step that failed
    bool oldNotKept = false; // the copy of the old bytes or its record could not be made (the file untouched)
    bool leftAsItWas = true; // the file holds its old bytes and length (perhaps written and put back)
    // Where the old bytes are when they could not be put back: the file is torn until they are.
    std::filesystem::path keptOld;
};

// Writes the first `count` bytes of `contentFd` into the file open for reading and writing at
// `targetFd`, from its start, and cuts the file to that length, flushed to disk. Before the
// file's first byte changes, its old bytes are copied into the unfinished-writes folder with a
// record of the write (old_content_keeper.h), and a write that cannot keep them there is
// refused. Should a later step fail, the old bytes, length and (where the system lets this
// user) write time are put back; the copy goes once the file is whole, new or old, and stays
// for the next start (unfinished_write_recovery.h) when the process ends part way or the old
// bytes cannot be put back. A disk that plainly lacks the room refuses before anything is
// touched.
bool WriteIntoFile(int targetFd, int contentFd, off_t count, const InPlaceNames& names, InPlaceResult& result);

} // namespace platform
