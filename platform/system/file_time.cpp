#include "platform/system/file_time.h"

#include "platform/system/file_stamp.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600;

FileTime FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds)
{
    return static_cast<FileTime>((seconds + kEpochDifference) * 10000000 + nanoseconds / 100);
}

bool GetFileLastWriteTime(const std::filesystem::path& path, FileTime& time, std::uint64_t* size)
{
    FileStamp stamp;
    if (!GetFileStamp(path, stamp))
        return false;
    time = stamp.writeTime;
    if (size)
        *size = stamp.size;
    return true;
}

} // namespace platform

namespace platform {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMillisecond = 10000;

// Days from 1970-01-01 to the date (proleptic Gregorian), and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Seconds since 1970 and the ticks below a second.
void SplitFileTime(FileTime fileTime, std::int64_t& seconds, std::int64_t& ticks)
{
    const auto all = static_cast<std::int64_t>(fileTime);
    seconds = all / kTicksPerSecond - kEpochDifference;
    ticks = all % kTicksPerSecond;
}

bool FromSeconds(std::int64_t seconds, std::int64_t ticks, FileTime& fileTime)
{
    if (seconds < -kEpochDifference)
        return false;
    fileTime = static_cast<FileTime>((seconds + kEpochDifference) * kTicksPerSecond + ticks);
    return true;
}

// The wall-clock fields of a file time read as seconds since 1970 in "UTC" arithmetic.
bool ToBrokenDown(FileTime fileTime, std::tm& parts, std::int64_t& ticks)
{
    std::int64_t seconds = 0;
    SplitFileTime(fileTime, seconds, ticks);
    const std::time_t t = static_cast<std::time_t>(seconds);
    return ::gmtime_r(&t, &parts) != nullptr;
}

} // namespace

bool SystemTimeToFileTime(const SystemTime& time, FileTime& fileTime)
{
    if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > DaysInMonth(time.year, time.month) || time.hour > 23 || time.minute > 59 || time.second > 59 ||
        time.milliseconds > 999)
        return false;
    const std::int64_t days = DaysFromCivil(time.year, time.month, time.day);
    const std::int64_t seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
    return FromSeconds(seconds, time.milliseconds * kTicksPerMillisecond, fileTime);
}

bool FileTimeToSystemTime(FileTime fileTime, SystemTime& time)
{
    std::int64_t seconds = 0, ticks = 0;
    SplitFileTime(fileTime, seconds, ticks);
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    if (year < 1601 || year > 30827)
        return false;
    time.year = static_cast<std::uint16_t>(year);
    time.month = static_cast<std::uint16_t>(month);
    time.day = static_cast<std::uint16_t>(day);
    time.dayOfWeek = static_cast<std::uint16_t>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    time.hour = static_cast<std::uint16_t>(rest / 3600);
    time.minute = static_cast<std::uint16_t>(rest / 60 % 60);
    time.second = static_cast<std::uint16_t>(rest % 60);
    time.milliseconds = static_cast<std::uint16_t>(ticks / kTicksPerMillisecond);
    return true;
}

bool LocalFileTimeToUtc(FileTime local, FileTime& utc)
{
    std::tm parts{};
    std::int64_t ticks = 0;
    if (!ToBrokenDown(local, parts, ticks))
        return false;
    parts.tm_isdst = -1;
    errno = 0;
    const std::time_t t = std::mktime(&parts);
    if (t == static_cast<std::time_t>(-1) && errno != 0)
        return false;
    return FromSeconds(static_cast<std::int64_t>(t), ticks, utc);
}

bool UtcToLocalFileTime(FileTime utc, FileTime& local)
{
    std::int32_t minutes = 0;
    if (!LocalOffsetMinutesAt(utc, minutes))
        return false;
    const std::int64_t shifted = static_cast<std::int64_t>(utc) + std::int64_t{minutes} * 60 * kTicksPerSecond;
    if (shifted < 0)
        return false;
    local = static_cast<FileTime>(shifted);
    return true;
}

bool LocalOffsetMinutesAt(FileTime utc, std::int32_t& minutes)
{
    std::int64_t seconds = 0, ticks = 0;
    SplitFileTime(utc, seconds, ticks);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (::localtime_r(&t, &parts) == nullptr)
        return false;
    minutes = static_cast<std::int32_t>(parts.tm_gmtoff / 60);
    return true;
}

bool StandardOffsetMinutes(std::int32_t& minutes)
{
    ::tzset();
    // POSIX keeps the standard zone's offset west of UTC in seconds.
    minutes = static_cast<std::int32_t>(-timezone / 60);
    return true;
}

} // namespace platform
