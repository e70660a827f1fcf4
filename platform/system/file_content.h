// What a file holds, as a fingerprint of its bytes: tells a file that still holds the bytes it
// held from one changed, where its stamp (file_stamp.h) moved without its bytes changing, as
// after a write into the file that failed and put its old bytes back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

struct FileContent {
    std::uint64_t size = 0;
    std::string hash; // the SHA-256 of every byte, in order
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileContent&) const = default;
};

// Reads the regular file at `path` (links followed) whole. False when it cannot be read or is
// no regular file (which is never opened, as for the stamp: the call does not wait).
bool GetFileContent(const std::filesystem::path& path, FileContent& content);

} // namespace platform
