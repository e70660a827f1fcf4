// What tells one state of a file from another: the size and write time, which any program can
// put back, and the device, inode and change time, which no program can.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/system/file_time.h"

namespace platform {

struct FileStamp {
    std::uint64_t size = 0;
    FileTime writeTime = 0;
    FileTime changeTime = 0; // of the file's bytes or of anything about it (owner, mode, names)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// Opens the regular file at `path` (links followed) for reading and takes its stamp, all at
// one moment. False when the file cannot be opened (missing, not readable) or is no regular
// file (a folder, a FIFO, a device), which is never opened: the call does not wait.
bool GetFileStamp(const std::filesystem::path& path, FileStamp& stamp);

// The regular file at `path` (links followed) open for reading, without waiting: anything else
// (a folder, a FIFO, a device) is never opened. -1 when there is none such or it cannot be read.
int OpenRegularFileForReading(const std::filesystem::path& path);

} // namespace platform
