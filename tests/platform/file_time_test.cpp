// Calendar times and file times: which dates exist, and local time by the zone rules of each
// moment (the zone is pinned for every case).
#include "platform/system/file_time.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

namespace {

using platform::FileTime;
using platform::SystemTime;

class ZonePinned : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        hadZone = old != nullptr;
        savedZone = old ? old : "";
        ::setenv("TZ", "America/New_York", 1);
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
    bool hadZone = false;
    std::string savedZone;
};

SystemTime Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    SystemTime t;
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    t.milliseconds = static_cast<std::uint16_t>(ms);
    return t;
}

TEST(SystemTimes, OnlyRealDatesConvertAndComeBackWhole)
{
    FileTime time = 0;
    ASSERT_TRUE(platform::SystemTimeToFileTime(Date(1970, 1, 1), time));
    EXPECT_EQ(time, 116444736000000000u);
    ASSERT_TRUE(platform::SystemTimeToFileTime(Date(1601, 1, 1), time));
    EXPECT_EQ(time, 0u);
    for (const SystemTime& bad : {Date(2021, 2, 29), Date(1900, 2, 29), Date(2021, 13, 1), Date(2021, 4, 31),
                                  Date(2021, 1, 1, 24), Date(2021, 1, 1, 0, 60), Date(1600, 12, 31),
                                  Date(2021, 1, 1, 0, 0, 0, 1000), Date(2021, 0, 1)})
        EXPECT_FALSE(platform::SystemTimeToFileTime(bad, time)) << bad.year << "-" << bad.month << "-" << bad.day;
    ASSERT_TRUE(platform::SystemTimeToFileTime(Date(2000, 2, 29, 23, 59, 58, 999), time));
    SystemTime back;
    ASSERT_TRUE(platform::FileTimeToSystemTime(time, back));
    EXPECT_EQ(back.year, 2000);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 29);
    EXPECT_EQ(back.dayOfWeek, 2); // a Tuesday
    EXPECT_EQ(back.second, 58);
    EXPECT_EQ(back.milliseconds, 999);
}

TEST_F(ZonePinned, LocalTimeFollowsTheRulesOfEachMoment)
{
    FileTime winterUtc = 0, summerUtc = 0, local = 0;
    ASSERT_TRUE(platform::SystemTimeToFileTime(Date(2021, 1, 15, 17), winterUtc));
    ASSERT_TRUE(platform::SystemTimeToFileTime(Date(2021, 7, 15, 16), summerUtc));
    std::int32_t minutes = 0;
    ASSERT_TRUE(platform::LocalOffsetMinutesAt(winterUtc, minutes));
    EXPECT_EQ(minutes, -300);
    ASSERT_TRUE(platform::LocalOffsetMinutesAt(summerUtc, minutes));
    EXPECT_EQ(minutes, -240);
    ASSERT_TRUE(platform::StandardOffsetMinutes(minutes));
    EXPECT_EQ(minutes, -300);

    ASSERT_TRUE(platform::UtcToLocalFileTime(summerUtc, local));
    SystemTime wall;
    ASSERT_TRUE(platform::FileTimeToSystemTime(local, wall));
    EXPECT_EQ(wall.hour, 12);
    FileTime utc = 0;
    ASSERT_TRUE(platform::LocalFileTimeToUtc(local, utc));
    EXPECT_EQ(utc, summerUtc);
    ASSERT_TRUE(platform::SystemTimeToFileTime(Date(2021, 1, 15, 12, 0, 0, 250), local));
    ASSERT_TRUE(platform::LocalFileTimeToUtc(local, utc));
    EXPECT_EQ(utc, winterUtc + 250 * 10000);
}

} // namespace
