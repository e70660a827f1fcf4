#include "uiframework/http_helpers.h"


#include <cstdio>

#include <gtest/gtest.h>

#include "platform/http/http.h"
#include "tests/support/loopback_http_server.h"

namespace {

class HttpHelpers : public ::testing::Test {
protected:
    ~HttpHelpers() override { platform::SetHttpLimitsForTesting(platform::HttpLimits{}); }

    std::string Line(const std::string& path)
    {
        std::string out = "stale";
        return CVCTRL::GetHttpLine(out, "Morvane Test", server.Url(path).c_str());
    }

    testsupport::LoopbackHttpServer server;
};

TEST_F(HttpHelpers, TheFirstLineKeepsItsLineFeedAndLosesCarriageReturns)
{
    server.Answer("/version", {200, "6000100\r\nsecond line\r\n"});
    server.Answer("/no-newline", {200, "12\r34"});
    server.Answer("/long", {200, std::string(10'000, 'a') + "\n"});
    server.Answer("/empty", {200, ""});
    EXPECT_EQ(Line("/version"), "6000100\n");
    EXPECT_EQ(Line("/no-newline"), "1234");
    EXPECT_EQ(Line("/long"), std::string(4094, 'a'));
    EXPECT_EQ(Line("/empty"), "");
}

TEST_F(HttpHelpers, TheAgentNamesTheProgramAndTheSystem)
{
    server.Answer("/v", {200, "1\n"});
    Line("/v");
    ASSERT_EQ(server.UserAgents().size(), 1u);
    EXPECT_EQ(server.UserAgents()[0], "Morvane Test " + CVCTRL::GetOSVersionText());
    const std::string system = CVCTRL::GetOSVersionText();
    int major = -1, minor = -1, patch = -1;
    char end = 0;
    EXPECT_EQ(std::sscanf(system.c_str(), "Linux(%d.%d.%d%c", &major, &minor, &patch, &end), 4) << system;
    EXPECT_EQ(end, ')');
    EXPECT_GT(major, 0);
}

TEST_F(HttpHelpers, FailuresGiveNoAnswer)
{
    server.Answer("/gone", {404, "6000100\n"});
    EXPECT_EQ(Line("/gone"), "");

    std::string out = "stale";
    EXPECT_EQ(CVCTRL::GetHttpLine(out, "Morvane", "http://127.0.0.1:1/closed-port"), "");
    EXPECT_EQ(CVCTRL::GetHttpLine(out, nullptr, server.Url("/gone").c_str()), "");
    EXPECT_EQ(CVCTRL::GetHttpLine(out, "Morvane", ""), "");

    std::vector<std::uint8_t> data{1, 2, 3};
    EXPECT_FALSE(CVCTRL::GetHttpData(data, "Morvane", server.Url("/gone").c_str()));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(server.Paths().size(), 2u); // nothing was asked without an agent or an address
}

TEST_F(HttpHelpers, DataArrivesWholeOrNotAtAll)
{
    const std::string payload(20'000, '\x7f');
    server.Answer("/data", {200, payload});
    server.Answer("/empty", {200, ""});
    std::vector<std::uint8_t> data;
    EXPECT_TRUE(CVCTRL::GetHttpData(data, "Morvane", server.Url("/data").c_str()));
    EXPECT_EQ(std::string(data.begin(), data.end()), payload);

    EXPECT_FALSE(CVCTRL::GetHttpData(data, "Morvane", server.Url("/empty").c_str()));
    EXPECT_TRUE(data.empty());

    platform::SetHttpLimitsForTesting({10'000, 60'000, 19'999});
    EXPECT_FALSE(CVCTRL::GetHttpData(data, "Morvane", server.Url("/data").c_str()));
    EXPECT_TRUE(data.empty());

    platform::SetHttpLimitsForTesting({10'000, 300, 1 << 20});
    server.Answer("/stall", {200, "6000100", "", true});
    EXPECT_FALSE(CVCTRL::GetHttpData(data, "Morvane", server.Url("/stall").c_str()));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(Line("/stall"), ""); // a line without its end is no answer
}

TEST(FormatNumber, DecimalsTrimTrailingZeros)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 3, "2.5"},     {2.0, 2, "2"},   {1.203, 4, "1.203"},        {1.25, 0, "1"},
        {1.25, -1, "1.250000"}, {-0.5, 2, "-0.5"}, {100.0, 1, "100"}, {1.0 / 0.0, 2, "inf"},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(CVCTRL::FormatNumber(out, c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
    }
}

} // namespace
