#include "foundation/diagnostics.h"

#include <gtest/gtest.h>

#include "platform/result.h"
#include "platform/system/clock.h"
#include "tests/support/test_support.h"

namespace {

std::int64_t g_fakeNow = 0;
std::int64_t FakeClock() { return g_fakeNow; }

struct FakeClockScope {
    FakeClockScope() { previous = platform::SetClockForTesting(&FakeClock); }
    ~FakeClockScope() { platform::SetClockForTesting(previous); }
    platform::ClockSource previous;
};

TEST(DebugPrint, EmptyOrNullFormatPrintsNothing)
{
    testsupport::DebugCapture capture;
    EXPECT_EQ(DebugPrint(nullptr), 0);
    EXPECT_EQ(DebugPrint("%s", ""), 0);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(DebugPrint, LongTextIsOneLine)
{
    testsupport::DebugCapture capture;
    const std::string long_text(10000, 'x');
    DebugPrint("%s|", long_text.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], long_text + "|");
}

TEST(ReportError, ComposesSourceAndFormattedText)
{
    testsupport::DebugCapture capture;
    ReportError("X", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(E_UNEXPECTED), "");
    ReportError("CWICBitmap::Create", "Error: 0x%.8X. Source: %s", static_cast<unsigned>(E_INVALIDARG),
                "CWICBitmap::Create::CreateBitmapFromMemory");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[X] Error: 0x8000FFFF. Source: \r\n");
    EXPECT_EQ(lines[1], "[CWICBitmap::Create] Error: 0x80070057. Source: CWICBitmap::Create::CreateBitmapFromMemory\r\n");
}

TEST(ReportError, SourceIsNeverAFormat)
{
    testsupport::DebugCapture capture;
    ReportError("%s%n%x", "value %d", 5);
    ReportErrorW("/tmp/100%s", L"wide %ls", L"text");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[%s%n%x] value 5\r\n");
    EXPECT_EQ(lines[1], "[/tmp/100%s] wide text\r\n");
}

TEST(ReportErrorW, WideTextArrivesAsUtf8)
{
    testsupport::DebugCapture capture;
    ReportErrorW("Src", L"Exception occured: %ls", L"caf\u00e9 \u4e2d");
    EXPECT_EQ(capture.text(), std::string("[Src] Exception occured: caf\xC3\xA9 \xE4\xB8\xAD\r\n"));
}

TEST(CFunctionTimeCost, ReportsOnlyOverTenMilliseconds)
{
    FakeClockScope clock;
    struct Case {
        std::int64_t elapsed;
        const char* detail;
        const char* expected;
    };
    const Case cases[] = {
        {0, nullptr, ""},
        {10, nullptr, ""},
        {11, nullptr, "[Scope::Name] Time Cost: 11\n"},
        {250, "rows", "[Scope::Name] rows. Time Cost: 250\n"},
    };
    for (const Case& c : cases) {
        testsupport::DebugCapture capture;
        g_fakeNow = 1000;
        {
            CFunctionTimeCost timer("Scope::Name", c.detail);
            g_fakeNow += c.elapsed;
        }
        EXPECT_EQ(capture.text(), c.expected) << "elapsed " << c.elapsed;
    }
}

} // namespace
