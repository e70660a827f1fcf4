// A photo's capture time: one record of the local date and time as the photo states it, its
// offset from UTC when known and the same moment in UTC; the parser of the date-time texts
// photos carry (EXIF, XMP, IPTC), the search for the capture time among a photo's
// information texts, and the text form used for display and for XMP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/system/file_time.h"

namespace ImageFile {

struct IMAGE_FILE_DATA;
using SYSTEMTIME = platform::SystemTime;

struct DATE_TIME {
    // Everything zero: no date, no zone, `utc` 0 (not set).
    void Clear() { *this = DATE_TIME{}; }
    // `utc` from `local` (through the offset when known, else the computer's zone rules at
    // that moment); false for a date that does not exist.
    bool UpdateUtc();
    // `local` from `utc`, the same way round.
    bool UpdateLocal();

    SYSTEMTIME local;
    bool hasZone = false;
    std::int32_t zoneMinutes = 0; // east of UTC, -720..840
    std::uint64_t utc = 0;        // 100-ns units since 1601; 0: not set
};

// One run of digits found by ReadDigits: where it starts, how long it is, its value.
struct DIGITS_READ {
    std::size_t start = 0;
    std::size_t length = 0;
    std::uint32_t value = 0;
};

// Skips what is not a digit from `position`, then reads the digit run: exactly `count` digits
// (more may follow), or with count 0 the whole run, at most 9 digits. The position after the
// digits read, or npos when there are none, too few, or too many.
std::size_t ReadDigits(DIGITS_READ& digits, const std::string& text, std::size_t position, int count);

// Reads "YYYY MM DD [hh [mm [ss[.fraction]]]] [±hh[mm]]" with any separators (or none). The
// date must be there; a time that breaks off leaves the rest zero and no zone.
bool ParseDateTime(DATE_TIME& dateTime, const char* text);
// The EXIF form: a date-time text, its sub-second digits and its offset text ("+02:00").
bool ParseDateTimeParts(DATE_TIME& dateTime, const std::string& text, const std::string& subSecond,
                        const std::string& offset);
// The IPTC "Date Created" (8 digits) and "Time Created" items of a photo's texts.
bool ParseIptcDateTime(DATE_TIME& dateTime, const std::map<std::string, std::string>& iptcTexts);
// UTC and local time of a file time, with the local offset in force at that moment.
bool DateTimeFromFileTime(DATE_TIME& dateTime, std::uint64_t fileTime);

// The photo's capture time from its information texts, in order of trust: the EXIF original
// time, the XMP creation date, the IPTC date, the digitised time, the modification time, and
// finally the file's last write time.
bool GetCaptureTime(DATE_TIME& dateTime, const IMAGE_FILE_DATA& data);

// "2021-06-01 12:34:56[.007][+02:00]"; empty when `utc` is not set.
std::string FormatDateTime(const DATE_TIME& dateTime);

} // namespace ImageFile
