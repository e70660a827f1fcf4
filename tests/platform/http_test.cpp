#include "platform/http/http.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/system/os_version.h"
#include "tests/support/loopback_http_server.h"

namespace {

class Http : public ::testing::Test {
protected:
    ~Http() override { platform::SetHttpLimitsForTesting(platform::HttpLimits{}); }

    platform::HttpResult Get(const std::string& url)
    {
        body.clear();
        return platform::HttpGet(url, "agent/1", [this](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        });
    }

    testsupport::LoopbackHttpServer server;
    std::string body;
};

TEST_F(Http, RedirectsAreFollowedAndOnlyTheFinalBodyArrives)
{
    server.Answer("/old", {302, "moved", "Location: /new\r\n"});
    server.Answer("/new", {200, "the resource"});
    EXPECT_EQ(Get(server.Url("/old")), platform::HttpResult::Complete);
    EXPECT_EQ(body, "the resource");
    EXPECT_EQ(server.UserAgents(), (std::vector<std::string>{"agent/1", "agent/1"}));
}

TEST_F(Http, RefusedAddressesAndStatusesGiveNoBody)
{
    server.Answer("/to-file", {301, "", "Location: file:///etc/hostname\r\n"});
    server.Answer("/loop", {302, "", "Location: /loop\r\n"});
    server.Answer("/error", {500, "trouble"});
    for (const std::string& url : {server.Url("/to-file"), server.Url("/loop"), server.Url("/error"),
                                  server.Url("/missing"), std::string("file:///etc/hostname"),
                                  std::string("ftp://127.0.0.1/x")}) {
        EXPECT_EQ(Get(url), platform::HttpResult::Failed) << url;
        EXPECT_EQ(body, "") << url;
    }
    EXPECT_EQ(server.Paths().size(), 1u + 11u + 1u + 1u); // the loop ends after ten redirects
}

TEST_F(Http, ABodyOverTheLimitIsRefusedWhetherAnnouncedOrNot)
{
    platform::SetHttpLimitsForTesting({10'000, 60'000, 8});
    server.Answer("/big", {200, "123456789"});
    server.Answer("/fits", {200, "12345678"});
    EXPECT_EQ(Get(server.Url("/big")), platform::HttpResult::TooLarge);
    EXPECT_EQ(body, "");
    EXPECT_EQ(Get(server.Url("/fits")), platform::HttpResult::Complete);
    EXPECT_EQ(body, "12345678");
}

TEST_F(Http, AStalledServerIsLeftAtTheTransferLimit)
{
    platform::SetHttpLimitsForTesting({10'000, 300, std::size_t{16} << 20});
    server.Answer("/stall", {200, "partial", "", true});
    EXPECT_EQ(Get(server.Url("/stall")), platform::HttpResult::Failed);
}

TEST_F(Http, TheSinkCanStopTheTransfer)
{
    server.Answer("/long", {200, std::string(100'000, 'x')});
    std::size_t seen = 0;
    const auto result = platform::HttpGet(server.Url("/long"), "a", [&](const char*, std::size_t size) {
        seen += size;
        return false;
    });
    EXPECT_EQ(result, platform::HttpResult::Stopped);
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, 100'000u);
}

TEST(OsVersion, ReleaseTextsGiveThreeNumbers)
{
    const struct {
        const char* release;
        int major, minor, patch;
    } cases[] = {{"6.1.0-18-amd64", 6, 1, 0}, {"5.15.153.1-microsoft", 5, 15, 153}, {"4.19", 4, 19, 0},
                 {"", 0, 0, 0}, {"x1.2", 0, 0, 0}};
    for (const auto& c : cases) {
        const platform::OsVersion v = platform::ParseOsRelease(c.release);
        EXPECT_EQ(v.major, c.major) << c.release;
        EXPECT_EQ(v.minor, c.minor) << c.release;
        EXPECT_EQ(v.patch, c.patch) << c.release;
    }
}

} // namespace
