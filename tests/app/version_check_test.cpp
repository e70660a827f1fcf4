// The maker's web site: the version check against a loopback server (which answers announce
// a new version, when a start checks at all), the pages handed to the browser, and when the
// share dialog is offered.
#include <tinyxml.h>

#include "app_run_fixture.h"
#include "foundation/xml_file.h"
#include "platform/shell/launch.h"
#include "tests/support/loopback_http_server.h"
#include "uiframework/http_helpers.h"

namespace {

using namespace apprun;

constexpr platform::FileTime kTicksPerHour = 3600ull * 10'000'000ull;

class VersionCheck : public AppRun {
protected:
    void UseServer(CVCTRL::CCalveroApp& app) { app.m_versionCheckAddressFormat = server.Url("/v?os=%s&id=%s"); }
    // The path the check asks for: the system text escaped, then the product id.
    static std::string CheckPath()
    {
        std::string path = "/v?os=";
        for (char ch : CVCTRL::GetOSVersionText())
            path += ch == '(' ? "%28" : ch == ')' ? "%29" : std::string(1, ch);
        return path + "&id=morvane_zentor";
    }
    // Settings whose previous start lies `hours` before now (negative: in the future).
    void WriteSettings(std::int64_t hours, int launchCount, const std::string& more = {})
    {
        const platform::FileTime prev = CVCTRL::LocalFileTimeNow() - static_cast<platform::FileTime>(hours) * kTicksPerHour;
        WriteText(dataFolder() / "settings.xml", "<settings><prev_launch_time>" + std::to_string(prev) +
                                                     "</prev_launch_time><start_times>" + std::to_string(launchCount) +
                                                     "</start_times>" + more + "</settings>");
    }
    testsupport::LoopbackHttpServer server;
};

TEST_F(VersionCheck, OnlyANewerPublishedVersionIsAnnounced)
{
    struct Case {
        const char* name;
        testsupport::HttpAnswer answer;
        int found;
        const char* text;
    };
    const Case cases[] = {
        {"equal", {200, "6000100\n"}, 0, "6.0.1"},
        {"older", {200, "5FF0000\n"}, 0, "6.0.1"},
        {"patch", {200, "6000200\n"}, 1, "6.0.2"},
        {"major", {200, "7000000"}, 1, "7.0.0"},
        {"blanks and 0x, low byte ignored", {200, " \t0x60003ff junk\n"}, 1, "6.0.3"},
        {"zero", {200, "0\n"}, 0, "6.0.1"},
        {"not a number", {200, "v7000000\n"}, 0, "6.0.1"},
        {"too many digits", {200, "1000000000\n"}, 0, "6.0.1"},
        {"server error", {500, "7000000\n"}, 0, "6.0.1"},
    };
    for (const Case& c : cases) {
        server.Answer(CheckPath(), c.answer);
        auto app = MakeApp();
        UseServer(*app);
        app->m_versionCheckDone.Reset();
        EXPECT_EQ(CVCTRL::CCalveroApp::VersionCheckThread(app.get()), 0u);
        EXPECT_TRUE(app->m_versionCheckDone.IsSet()) << c.name;
        std::string text;
        EXPECT_EQ(app->GetNewVersion(text), c.found) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    ASSERT_FALSE(server.Paths().empty());
    EXPECT_EQ(server.Paths()[0], CheckPath());
    EXPECT_EQ(server.UserAgents()[0], "MV Morvane - Zentor Edition " + CVCTRL::GetOSVersionText());
}

TEST_F(VersionCheck, AddressesOtherThanHttpsOrTheLoopbackAreNotAsked)
{
    auto app = MakeApp();
    app->m_versionCheckAddressFormat = "ftp://127.0.0.1/%s/%s";
    CVCTRL::CCalveroApp::VersionCheckThread(app.get());
    app->m_versionCheckAddressFormat = "http://example.invalid/%s/%s";
    CVCTRL::CCalveroApp::VersionCheckThread(app.get());
    app->m_versionCheckAddressFormat = server.Url("/v?only-one=%s");
    EXPECT_EQ(app->GetVersionCheckAddress(), "") << "a format needs its two placeholders";
    CVCTRL::CCalveroApp::VersionCheckThread(app.get());
    std::string text;
    EXPECT_EQ(app->GetNewVersion(text), 0);
    EXPECT_TRUE(server.Paths().empty());
}

TEST_F(VersionCheck, AStartChecksOnlyAWeekOrMoreAfterThePreviousOne)
{
    server.Answer(CheckPath(), {200, "6000200\n"});
    struct Case {
        const char* name;
        std::int64_t hoursAgo;
        int days;
        bool asks;
    };
    const Case cases[] = {
        {"six days and 23 hours", 6 * 24 + 23, 6, false},
        {"a week and an hour", 7 * 24 + 1, 7, true},
        {"in the future", -48, 0, false},
    };
    std::size_t asked = 0;
    for (const Case& c : cases) {
        WriteSettings(c.hoursAgo, 3, "<version_check_address>" + server.Url("/v?os=%s&amp;id=%s") +
                                         "</version_check_address>");
        auto app = MakeApp();
        ASSERT_TRUE(app->InitInstance()) << c.name;
        EXPECT_EQ(app->GetDaysSincePrevLaunch(), c.days) << c.name;
        app->ExitInstance(); // waits for the check
        asked += c.asks ? 1 : 0;
        EXPECT_EQ(server.Paths().size(), asked) << c.name;
        std::string text;
        EXPECT_EQ(app->GetNewVersion(text), c.asks ? 1 : 0) << c.name;
    }
    // The address from the settings is kept in them.
    auto root = LoadXmlRootElementEx(dataFolder() / "settings.xml", true);
    ASSERT_TRUE(root);
    std::string kept;
    EXPECT_TRUE(GetXmlElementText(kept, root->FirstChildElement("version_check_address")));
    EXPECT_EQ(kept, server.Url("/v?os=%s&id=%s"));
}

TEST_F(VersionCheck, PagesReachTheBrowserAsOneArgument)
{
    std::vector<std::vector<std::string>> started;
    platform::SetSpawnHookForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    auto app = MakeApp();
    app->m_pageAddressFormat += "&lang=en";
    app->OpenHomePage();
    app->OpenDownloadPage();
    app->OpenContactPage();
    app->m_pageAddressFormat = "https://pages.test/%s?v=%s&to=%s&x=%s";
    EXPECT_FALSE(app->OpenPage("home")) << "a format with a fourth placeholder opens nothing";
    app->m_pageAddressFormat = "https://pages.test/%s?v=%s&to=%s";
    app->OpenPage("a b;$(rm -rf x)");
    app->m_pageAddressFormat = "file:///etc/%s%s%s";
    EXPECT_FALSE(app->OpenPage("passwd"));
    platform::SetSpawnHookForTesting({});
    const std::vector<std::vector<std::string>> expected{
        {"xdg-open", "https://www.orvessa.invalid/morvane_zentor/6.0.1?page=home&lang=en"},
        {"xdg-open", "https://www.orvessa.invalid/morvane_zentor/6.0.1?page=download&lang=en"},
        {"xdg-open", "https://www.orvessa.invalid/morvane_zentor/6.0.1?page=contact&lang=en"},
        {"xdg-open", "https://pages.test/morvane_zentor?v=6.0.1&to=a%20b%3B%24%28rm%20-rf%20x%29"},
    };
    EXPECT_EQ(started, expected);
}

TEST_F(VersionCheck, TheShareDialogIsOfferedOnceAtTheSixteenthStart)
{
    struct Rule {
        int shared, lastShown, launches;
        bool offered;
    };
    const Rule rules[] = {{0, 0, 16, true}, {0, 0, 15, false}, {1, 0, 16, false}, {0, 16, 40, false},
                          {0, -3, 17, true}};
    for (const Rule& r : rules) {
        auto app = MakeApp();
        app->m_productShared = r.shared;
        app->m_shareLastShow = r.lastShown;
        app->m_launchCount = r.launches;
        EXPECT_EQ(app->ShouldOfferShare(), r.offered) << r.shared << " " << r.lastShown << " " << r.launches;
    }

    // Without a dialog nothing is counted as shown; with one, the answer and the count are kept.
    int shown = 0;
    WriteSettings(1, 14);
    for (int start = 15; start <= 18; ++start) {
        if (start == 17)
            CVCTRL::SetShareDialogRunner([&](HWND parent) {
                ++shown;
                return parent != 0 ? CVCTRL::kIdOk : 2;
            });
        auto app = MakeApp();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->m_launchCount, start);
        app->ExitInstance();
    }
    CVCTRL::SetShareDialogRunner({});
    EXPECT_EQ(shown, 1);
    auto last = MakeApp();
    last->SetupFolders();
    last->LoadSettings();
    EXPECT_EQ(last->m_shareLastShow, 17);
    EXPECT_EQ(last->m_productShared, 1);
}

} // namespace
