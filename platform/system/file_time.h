// File times as the program's file layer counts them: 100-nanosecond intervals since
// 1 January 1601 (UTC), in 64 bits; calendar times of 16-bit fields; and the conversions
// between UTC and the computer's local time, by the zone rules in force at each instant.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

using FileTime = std::uint64_t;

// Opens the file for reading and takes its last write time (and, when asked, its size in
// bytes, at the same moment). False when the file cannot be opened (missing, not readable, a
// folder) or its time cannot be read.
bool GetFileLastWriteTime(const std::filesystem::path& path, FileTime& time, std::uint64_t* size = nullptr);

// Seconds and nanoseconds since 1970 as a file time.
FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

// A calendar date and time; dayOfWeek 0 is Sunday.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

// False for a date that does not exist (30 February, month 13, hour 24, ...) or one before
// the year 1601 or after 30827. The day of the week is not looked at.
bool SystemTimeToFileTime(const SystemTime& time, FileTime& fileTime);
// Fills every field, the day of the week included.
bool FileTimeToSystemTime(FileTime fileTime, SystemTime& time);

// Local wall-clock time to UTC and back, with the zone's rules (summer time included) at that
// instant. A local time that occurs twice or not at all at a change of the clocks is taken as
// the C library's mktime takes it.
bool LocalFileTimeToUtc(FileTime local, FileTime& utc);
bool UtcToLocalFileTime(FileTime utc, FileTime& local);

// Minutes east of UTC of the local time in force at `utc`, and of the zone's standard time.
bool LocalOffsetMinutesAt(FileTime utc, std::int32_t& minutes);
bool StandardOffsetMinutes(std::int32_t& minutes);

} // namespace platform
