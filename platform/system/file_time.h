// File times as the program's file layer counts them: 100-nanosecond intervals since
// 1 January 1601 (UTC), in 64 bits.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

using FileTime = std::uint64_t;

// Opens the file for reading and takes its last write time. False when the file cannot be
// opened (missing, not readable, a folder) or its time cannot be read.
bool GetFileLastWriteTime(const std::filesystem::path& path, FileTime& time);

// Seconds and nanoseconds since 1970 as a file time.
FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

} // namespace platform
