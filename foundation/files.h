// File helpers: a new file under an unpredictable name, a file copy that replaces its target
// (the target staying the file it was; by a rename, or written into with its old bytes kept),
// emptying a folder, and whether a path lies in a folder.
#pragma once

#include <cstdio>
#include <filesystem>

// Creates a new, empty file in the folder named by a random number and the suffix, readable
// by the owner only, and returns its path. The file is made exclusively (never an existing
// name, never through a link), so the name is the caller's alone. With `file` the created
// file is also handed back open for writing; the caller closes it. A suffix that would make
// the name longer than the folder's file system takes is shortened (at a character's start).
// False when the folder does not exist, the suffix would leave the folder, or no file could be
// made.
bool GetUniqueFileName(std::filesystem::path& out, const std::filesystem::path& folder, const char* suffix,
                       std::FILE** file = nullptr);

// Copies the bytes of source into destination as platform::FileReplacer replaces a file:
// through a temporary file beside it, renamed over the destination once every block is written
// and flushed, or written into the destination itself where a rename would not keep it the
// file it was (a link followed, its other names, owner and attributes kept), its old bytes
// kept aside on disk until the new ones are down. False
// (destination as it was) when the source is unreadable, the destination exists and overwrite
// is false, or any step fails. An empty source gives an empty destination. With `writeError`,
// a failure to write the destination leaves its errno there (0 for any other outcome).
bool CopyFileData(const std::filesystem::path& source, const std::filesystem::path& destination, bool overwrite,
                  int* writeError = nullptr);

// Why a copy's write failed: the errno of the step, whether that step wrote a scratch file
// rather than the destination or its folder, or kept the destination's old bytes aside for a
// write into it; whether the destination holds the bytes it held; and where its old bytes are
// when a write into it could not put them back.
struct CopyWriteFailure {
    int error = 0;
    bool inScratch = false;
    bool oldContentNotKept = false;
    bool leftAsItWas = true;
    std::filesystem::path keptOldContent;
};

// The same copy with the content's scratch file of a write in place in `scratch` (empty: the
// system's temporary folder) and the cause of a failed write in `failure`.
bool CopyFileData(const std::filesystem::path& source, const std::filesystem::path& destination, bool overwrite,
                  const std::filesystem::path& scratch, CopyWriteFailure* failure);

// Deletes everything inside an existing folder, and with removeFolder the folder too. Links
// are deleted, never followed, and the walk never leaves the folder; a path that is not a
// folder is left alone; what cannot be deleted stays.
void DeleteFolderContents(const std::filesystem::path& folder, bool removeFolder);

// Whether `path` is `folder` or lies below it, compared by whole path components after
// resolving "." and "..": a sibling "<folder>2" is not below it.
bool IsSameOrUnderFolder(const std::filesystem::path& path, const std::filesystem::path& folder);
