// Capture times: the date-time parser's forms, the text form, the order of the sources, and
// file times read in the zone rules of their own moment. The zone is pinned for every case.
#include "imagefile/date_time.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "imagefile/image_file.h"

namespace {

using namespace ImageFile;

class CaptureTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        savedZone = old ? old : "";
        hadZone = old != nullptr;
        ::setenv("TZ", "Europe/Paris", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (hadZone)
            ::setenv("TZ", savedZone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::string savedZone;
    bool hadZone = false;
};

struct ParseCase {
    const char* text;
    bool ok;
    int year, month, day, hour, minute, second, milliseconds;
    bool hasZone;
    int zone;
};

TEST_F(CaptureTime, ParsesEveryFormPhotosWrite)
{
    const ParseCase cases[] = {
        {"2021:06:01 12:34:56", true, 2021, 6, 1, 12, 34, 56, 0, false, 0},
        {"2021-06-01T12:34:56.5+02:00", true, 2021, 6, 1, 12, 34, 56, 500, true, 120},
        {"20210601 123456-0530", true, 2021, 6, 1, 12, 34, 56, 0, true, -330},
        {"2021:06:01", true, 2021, 6, 1, 0, 0, 0, 0, false, 0},
        {"2021:06:01 12", true, 2021, 6, 1, 12, 0, 0, 0, false, 0},
        {"2021:06:01 12:34:56+15:00", true, 2021, 6, 1, 12, 34, 56, 0, false, 0},
        {"2021:06:01 12:34:56-00:30", true, 2021, 6, 1, 12, 34, 56, 0, true, 30},
        {"2021:06:01 12:34:56+14:00", true, 2021, 6, 1, 12, 34, 56, 0, true, 840},
        {"2021:06:01 12:34:56-12:30", true, 2021, 6, 1, 12, 34, 56, 0, false, 0},
        {"2021:06:01 12:34:56+02:61", true, 2021, 6, 1, 12, 34, 56, 0, false, 0},
        {"2021:06:01 12:34:56.1234567890+02:00", true, 2021, 6, 1, 12, 34, 56, 0, false, 0},
        {"2021:06:01 12:34:56.9996", true, 2021, 6, 1, 12, 34, 56, 999, false, 0},
        {"2021:06:01 12:34:56+", true, 2021, 6, 1, 12, 34, 56, 0, false, 0},
        {"2021:02:30 10:00:00", false, 0, 0, 0, 0, 0, 0, 0, false, 0},
        {"2021:13:01", false, 0, 0, 0, 0, 0, 0, 0, false, 0},
        {"2021:06:01 25:00:00", false, 0, 0, 0, 0, 0, 0, 0, false, 0},
        {"2021:06", false, 0, 0, 0, 0, 0, 0, 0, false, 0},
        {"", false, 0, 0, 0, 0, 0, 0, 0, false, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        DATE_TIME t;
        ASSERT_EQ(ParseDateTime(t, c.text), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(t.local.year, c.year);
        EXPECT_EQ(t.local.month, c.month);
        EXPECT_EQ(t.local.day, c.day);
        EXPECT_EQ(t.local.hour, c.hour);
        EXPECT_EQ(t.local.minute, c.minute);
        EXPECT_EQ(t.local.second, c.second);
        EXPECT_EQ(t.local.milliseconds, c.milliseconds);
        EXPECT_EQ(t.hasZone, c.hasZone);
        if (c.hasZone) {
            EXPECT_EQ(t.zoneMinutes, c.zone);
        }
        EXPECT_NE(t.utc, 0u);
    }
    DATE_TIME t;
    EXPECT_FALSE(ParseDateTime(t, nullptr));
}

TEST_F(CaptureTime, UtcFollowsTheOffsetOrTheZoneRulesOfThatDay)
{
    DATE_TIME withZone, summer, winter, reference;
    ASSERT_TRUE(ParseDateTime(withZone, "2021:06:01 12:00:00+02:00"));
    ASSERT_TRUE(ParseDateTime(reference, "2021:06:01 10:00:00+00:00"));
    EXPECT_EQ(withZone.utc, reference.utc);
    // Paris is two hours ahead in June and one in January.
    ASSERT_TRUE(ParseDateTime(summer, "2021:06:01 12:00:00"));
    EXPECT_EQ(summer.utc, reference.utc);
    ASSERT_TRUE(ParseDateTime(winter, "2021:01:01 12:00:00"));
    ASSERT_TRUE(ParseDateTime(reference, "2021:01:01 11:00:00+00:00"));
    EXPECT_EQ(winter.utc, reference.utc);

    DATE_TIME back = withZone;
    back.local = {};
    ASSERT_TRUE(back.UpdateLocal());
    EXPECT_EQ(back.local.hour, 12);
    EXPECT_EQ(back.local.dayOfWeek, 2); // a Tuesday
}

TEST_F(CaptureTime, DigitsAreReadInRunsOfAtMostNine)
{
    DIGITS_READ digits;
    EXPECT_EQ(ReadDigits(digits, "ab12345", 0, 2), 4u);
    EXPECT_EQ(digits.start, 2u);
    EXPECT_EQ(digits.value, 12u);
    EXPECT_EQ(ReadDigits(digits, "x7", 0, 2), std::string::npos);
    EXPECT_EQ(ReadDigits(digits, "123456789", 0, 0), 9u);
    EXPECT_EQ(digits.value, 123456789u);
    EXPECT_EQ(ReadDigits(digits, "1234567890", 0, 0), std::string::npos);
    EXPECT_EQ(ReadDigits(digits, "----", 0, 0), std::string::npos);
}

TEST_F(CaptureTime, FormatsWithMillisecondsAndOffsetOnlyWhenThere)
{
    DATE_TIME t;
    EXPECT_EQ(FormatDateTime(t), "");
    ASSERT_TRUE(ParseDateTime(t, "2021:06:01 12:34:56.007-01:30"));
    EXPECT_EQ(FormatDateTime(t), "2021-06-01 12:34:56.007-01:30");
    ASSERT_TRUE(ParseDateTime(t, "2021:06:01 12:34:56"));
    EXPECT_EQ(FormatDateTime(t), "2021-06-01 12:34:56");
    t.hasZone = true;
    t.zoneMinutes = 900; // clamped to +14:00
    EXPECT_EQ(FormatDateTime(t), "2021-06-01 12:34:56+14:00");
}

TEST_F(CaptureTime, SourcesAreTakenInOrderOfTrust)
{
    IMAGE_FILE_DATA data;
    DATE_TIME t;
    // Only the file time: its offset is the one in force then, summer time included.
    ASSERT_TRUE(ParseDateTime(t, "2021:07:14 09:30:00+00:00"));
    data.lastWriteTime = t.utc;
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(FormatDateTime(t), "2021-07-14 11:30:00+02:00");

    data.texts.tagTexts[306] = "2020/01/02 03:04:05";
    data.texts.tagTexts[37520] = "25";
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(FormatDateTime(t), "2020-01-02 03:04:05.250");

    data.texts.tagTexts[36868] = "2019:01:01 00:00:00";
    data.texts.tagTexts[36882] = "+01:00";
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(FormatDateTime(t), "2019-01-01 00:00:00+01:00");

    data.texts.iptcTexts["Date Created"] = "20180304";
    data.texts.iptcTexts["Time Created"] = "101112+0100";
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(FormatDateTime(t), "2018-03-04 10:11:12+01:00");

    data.texts.toolTexts["XMP-photoshop:DateCreated"] = "2017:05:06 07:08:09";
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(FormatDateTime(t), "2017-05-06 07:08:09");

    // A date that does not exist lets the search go on.
    data.texts.tagTexts[36867] = "2016:02:30 10:00:00";
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(t.local.year, 2017);
    data.texts.tagTexts[36867] = "2016:02:29 10:00:00";
    data.texts.tagTexts[37521] = "5";
    data.texts.tagTexts[36881] = "-05:00";
    ASSERT_TRUE(GetCaptureTime(t, data));
    EXPECT_EQ(FormatDateTime(t), "2016-02-29 10:00:00.500-05:00");
}

TEST_F(CaptureTime, IptcDateMustHaveEightCharacters)
{
    DATE_TIME t;
    EXPECT_FALSE(ParseIptcDateTime(t, {{"Date Created", "2018-03-04"}}));
    EXPECT_FALSE(ParseIptcDateTime(t, {}));
    ASSERT_TRUE(ParseIptcDateTime(t, {{"Date Created", "20180304"}, {"Time Created", "1011"}}));
    EXPECT_EQ(t.local.hour, 0); // a time of 5 characters or fewer is left out
}

} // namespace
