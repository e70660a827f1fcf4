// The record of a write into a file's own bytes while it is under way: which file it is, what
// it held and what it is to hold, kept with a copy of its old bytes in the unfinished-writes
// folder, so that a start after a cut-off write can tell a torn file from a finished one and
// put the old bytes back. One reader and one writer of the record, side by side.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the copies and records go: the folder set at start-up, else "unfinished-writes" in the
// program's data folder (empty without one). Not made here.
std::filesystem::path UnfinishedWriteFolder();
// Sets the folder for the whole process; an empty path goes back to the default.
void SetUnfinishedWriteFolder(const std::filesystem::path& folder);
// The folder made private (mode 0700, the user's own, no link) and opened; -1 with errno set
// when that fails.
int OpenUnfinishedWriteFolder(std::filesystem::path& folder);

struct UnfinishedWrite {
    std::filesystem::path target; // the file written into, every link followed
    dev_t device = 0;
    ino_t inode = 0;
    off_t oldLength = 0;
    std::string oldHash; // SHA-256 of the old bytes, hexadecimal
    timespec oldAccess{};
    timespec oldWrite{};
    off_t newLength = 0;
    std::string newHash;
    std::string copyName; // the copy of the old bytes, in the record's folder
    // The new content's own file beside the target, when it waited there; removed once the
    // write is over, as it would have been.
    std::filesystem::path temporary;
    dev_t temporaryDevice = 0;
    ino_t temporaryInode = 0;
};

std::string WriteUnfinishedWriteRecord(const UnfinishedWrite& write);
// Nothing for a record that is damaged, cut short or of another layout.
std::optional<UnfinishedWrite> ReadUnfinishedWriteRecord(std::string_view text);

// A record's name ends so; the copy beside it is named "<token>-<the file's name>".
inline constexpr std::string_view kUnfinishedWriteRecordEnd = ".record";

// The SHA-256 of the first `count` bytes of the file open at `fd`, as hexadecimal; false with
// the errno in `error` when they cannot all be read.
bool HashFileStart(int fd, off_t count, std::string& hash, int& error);

// Sums bytes as they pass, for a copy that hashes what it copies.
class ByteHash {
public:
    ByteHash();
    ~ByteHash();
    ByteHash(const ByteHash&) = delete;
    ByteHash& operator=(const ByteHash&) = delete;
    void Add(const void* data, std::size_t count);
    std::string Hex(); // once, at the end

private:
    void* state;
};

} // namespace platform
