#include "imagefile/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/strings.h"
#include "imagefile/image_file.h"

namespace ImageFile {

namespace {

constexpr std::int64_t kTicksPerMinute = 600000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Why a parse stopped early; never leaves this file.
struct ParseStop {
    const char* reason;
};

// The zone part of a date-time text from `position` on: true with the offset in minutes.
bool ReadZone(const std::string& text, std::size_t position, std::int32_t& minutes)
{
    std::size_t sign = text.find('+', position);
    if (sign == std::string::npos)
        sign = text.find('-', position);
    if (sign == std::string::npos || sign + 1 >= text.size() || !IsDigit(text[sign + 1]))
        return false;
    DIGITS_READ hours, mins;
    const std::size_t afterHours = ReadDigits(hours, text, sign + 1, 2);
    if (afterHours == std::string::npos)
        throw ParseStop{"no timezone hour"};
    const bool negative = text[sign] == '-' && hours.value != 0; // a zero hour counts as positive
    std::int32_t minutePart = 0;
    if (ReadDigits(mins, text, afterHours, 2) != std::string::npos)
        minutePart = static_cast<std::int32_t>(mins.value);
    const std::int32_t signedHours = negative ? -static_cast<std::int32_t>(hours.value)
                                              : static_cast<std::int32_t>(hours.value);
    if (signedHours < -12 || signedHours > 14 || minutePart > 59)
        throw ParseStop{"timezone out of range"};
    const std::int32_t offset = signedHours * 60 + (negative ? -minutePart : minutePart);
    if (offset < -720 || offset > 840)
        throw ParseStop{"timezone out of range"};
    minutes = offset;
    return true;
}

const std::string* Find(const std::map<std::uint16_t, std::string>& texts, std::uint16_t tag)
{
    const auto it = texts.find(tag);
    return it == texts.end() ? nullptr : &it->second;
}

std::string Oem(const std::string* text)
{
    std::string out;
    if (text != nullptr)
        WideToOEM(text->c_str(), out);
    return out;
}

bool FromTags(DATE_TIME& dateTime, const METADATA_TEXTS& texts, std::uint16_t time, std::uint16_t subSecond,
              std::uint16_t offset)
{
    const std::string* text = Find(texts.tagTexts, time);
    return text != nullptr &&
           ParseDateTimeParts(dateTime, Oem(text), Oem(Find(texts.tagTexts, subSecond)),
                              Oem(Find(texts.tagTexts, offset)));
}

} // namespace

bool DATE_TIME::UpdateUtc()
{
    platform::FileTime wall = 0;
    if (!platform::SystemTimeToFileTime(local, wall))
        return false;
    if (!hasZone)
        return platform::LocalFileTimeToUtc(wall, utc);
    const std::int64_t shifted = static_cast<std::int64_t>(wall) - std::int64_t{zoneMinutes} * kTicksPerMinute;
    if (shifted <= 0)
        return false;
    utc = static_cast<std::uint64_t>(shifted);
    return true;
}

bool DATE_TIME::UpdateLocal()
{
    platform::FileTime wall = 0;
    if (!hasZone) {
        if (!platform::UtcToLocalFileTime(utc, wall))
            return false;
    } else {
        const std::int64_t shifted = static_cast<std::int64_t>(utc) + std::int64_t{zoneMinutes} * kTicksPerMinute;
        if (shifted < 0)
            return false;
        wall = static_cast<platform::FileTime>(shifted);
    }
    return platform::FileTimeToSystemTime(wall, local);
}

std::size_t ReadDigits(DIGITS_READ& digits, const std::string& text, std::size_t position, int count)
{
    std::size_t start = position;
    while (start < text.size() && !IsDigit(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    std::size_t length = end - start;
    if (length == 0)
        return std::string::npos;
    if (count > 0) {
        if (length < static_cast<std::size_t>(count))
            return std::string::npos;
        length = static_cast<std::size_t>(count);
    }
    if (length > 9)
        return std::string::npos;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[start + i] - '0');
    digits.start = start;
    digits.length = length;
    digits.value = value;
    return start + length;
}

bool ParseDateTime(DATE_TIME& dateTime, const char* text)
{
    dateTime.Clear();
    if (text == nullptr)
        return false;
    const std::string input(text);
    DIGITS_READ year, month, day;
    std::size_t at = ReadDigits(year, input, 0, 4);
    if (at != std::string::npos)
        at = ReadDigits(month, input, at, 2);
    if (at != std::string::npos)
        at = ReadDigits(day, input, at, 2);
    if (at == std::string::npos)
        return false;
    SYSTEMTIME& local = dateTime.local;
    local.year = static_cast<std::uint16_t>(year.value);
    local.month = static_cast<std::uint16_t>(month.value);
    local.day = static_cast<std::uint16_t>(day.value);

    try {
        DIGITS_READ part;
        const char* const missing[3] = {"no hour", "no minute", "no second"};
        std::uint16_t* const fields[3] = {&local.hour, &local.minute, &local.second};
        for (int i = 0; i < 3; ++i) {
            at = ReadDigits(part, input, at, 2);
            if (at == std::string::npos)
                throw ParseStop{missing[i]};
            *fields[i] = static_cast<std::uint16_t>(part.value);
        }
        if (at + 1 < input.size() && input[at] == '.' && IsDigit(input[at + 1])) {
            DIGITS_READ fraction;
            const std::size_t end = ReadDigits(fraction, input, at + 1, 0);
            if (end == std::string::npos)
                throw ParseStop{"no sub-second"};
            const double seconds = std::strtod(input.substr(at, end - at).c_str(), nullptr);
            local.milliseconds = static_cast<std::uint16_t>(std::min(std::lround(seconds * 1000.0), 999L));
            at = end;
        }
        std::int32_t minutes = 0;
        if (ReadZone(input, at, minutes)) {
            dateTime.hasZone = true;
            dateTime.zoneMinutes = minutes;
        }
    } catch (const ParseStop&) {
        // What was read so far stands.
    }
    return dateTime.UpdateUtc();
}

bool ParseDateTimeParts(DATE_TIME& dateTime, const std::string& text, const std::string& subSecond,
                        const std::string& offset)
{
    if (text.empty()) {
        dateTime.Clear();
        return false;
    }
    std::string whole = text;
    if (!subSecond.empty())
        whole += "." + subSecond;
    whole += offset;
    return ParseDateTime(dateTime, whole.c_str());
}

bool ParseIptcDateTime(DATE_TIME& dateTime, const std::map<std::string, std::string>& iptcTexts)
{
    const auto date = iptcTexts.find("Date Created");
    if (date == iptcTexts.end()) {
        dateTime.Clear();
        return false;
    }
    std::string text = Oem(&date->second);
    if (text.size() != 8) {
        dateTime.Clear();
        return false;
    }
    const auto time = iptcTexts.find("Time Created");
    if (time != iptcTexts.end() && time->second.size() > 5) {
        text += ' ';
        text += Oem(&time->second);
    }
    return ParseDateTime(dateTime, text.c_str());
}

bool DateTimeFromFileTime(DATE_TIME& dateTime, std::uint64_t fileTime)
{
    dateTime.Clear();
    // The offset in force at that moment, summer time included: the photo was taken then.
    std::int32_t minutes = 0;
    if (platform::LocalOffsetMinutesAt(fileTime, minutes)) {
        dateTime.hasZone = true;
        dateTime.zoneMinutes = minutes;
    }
    dateTime.utc = fileTime;
    return dateTime.UpdateLocal();
}

bool GetCaptureTime(DATE_TIME& dateTime, const IMAGE_FILE_DATA& data)
{
    const METADATA_TEXTS& texts = data.texts;
    if (FromTags(dateTime, texts, 36867, 37521, 36881))
        return true;
    const auto xmp = texts.toolTexts.find("XMP-photoshop:DateCreated");
    if (xmp != texts.toolTexts.end() && ParseDateTime(dateTime, Oem(&xmp->second).c_str()))
        return true;
    if (ParseIptcDateTime(dateTime, texts.iptcTexts))
        return true;
    if (FromTags(dateTime, texts, 36868, 37522, 36882) || FromTags(dateTime, texts, 306, 37520, 36880))
        return true;
    return DateTimeFromFileTime(dateTime, data.lastWriteTime);
}

std::string FormatDateTime(const DATE_TIME& dateTime)
{
    if (dateTime.utc == 0)
        return {};
    const SYSTEMTIME& t = dateTime.local;
    char text[64];
    int n = std::snprintf(text, sizeof(text), "%d-%.2d-%.2d %.2d:%.2d:%.2d", t.year, t.month, t.day, t.hour, t.minute,
                          t.second);
    if (t.milliseconds != 0)
        n += std::snprintf(text + n, sizeof(text) - static_cast<std::size_t>(n), ".%.3d", t.milliseconds);
    if (dateTime.hasZone) {
        const std::int32_t offset = std::clamp(dateTime.zoneMinutes, -720, 840);
        const std::int32_t magnitude = offset < 0 ? -offset : offset;
        std::snprintf(text + n, sizeof(text) - static_cast<std::size_t>(n), "%c%.2d:%.2d", offset < 0 ? '-' : '+',
                      magnitude / 60, magnitude % 60);
    }
    return text;
}

} // namespace ImageFile
