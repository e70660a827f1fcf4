// The about box and the share question: the rights line by year, sizes at two DPIs, the pages
// they open, and the click that closes the about box.
#include "batch/about_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/dialog.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/launch.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "uiframework/calvero_app.h"

namespace {

using namespace CVCTRL;

class TestApp : public CCalveroApp {
public:
    TestApp() : CCalveroApp("Orvessa", "MV Morvane", "Zentor", "6.0.1", 0x6000100, "morvane_zentor", 2013) {}
    bool CreateMainWindow() override { return true; }
    int DestroyMainWindow() override { return 0; }
};

TEST(AboutTexts, RightsLineShowsARangeOnlyAfterTheFirstYear)
{
    const struct {
        int first, current;
        const char* line;
    } cases[] = {
        {2013, 2013, "\xC2\xA9" "2013 Orvessa. All rights reserved."},
        {2013, 2026, "\xC2\xA9" "2013-2026 Orvessa. All rights reserved."},
        {2013, 2012, "\xC2\xA9" "2013 Orvessa. All rights reserved."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildRightsLine(c.first, c.current, "Orvessa", "All rights reserved."), c.line);
}

TEST(AboutTexts, PagesOpenOnlyAsWebAddressesInOneArgument)
{
    std::vector<std::vector<std::string>> started;
    platform::SetSpawnHookForTesting([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    TestApp app;
    app.m_pageAddressFormat = "https://orvessa.example/%s/%s?page=%s";
    const std::string address = BuildProductPageAddress(app, "follow", "facebook");
    EXPECT_EQ(address, "https://orvessa.example/morvane_zentor/6.0.1?page=follow&platform=facebook");
    EXPECT_TRUE(OpenWebAddress(address));
    EXPECT_TRUE(OpenWebAddress("HTTP://x.example/a b"));
    for (const char* refused : {"file:///etc/passwd", "--help", "javascript:alert(1)", "http://", "/tmp/x"})
        EXPECT_FALSE(OpenWebAddress(refused)) << refused;
    platform::SetSpawnHookForTesting({});
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", address}));
    EXPECT_EQ(started[1], (std::vector<std::string>{"xdg-open", "HTTP://x.example/a b"}));
}

TEST(AboutTexts, LayoutScalesWithTheDpi)
{
    const ABOUT_LAYOUT at96 = LayoutAbout(96, 96);
    EXPECT_EQ(at96.width, 409);
    EXPECT_EQ(at96.height, 272);
    EXPECT_EQ(at96.facebook.right, 399);
    EXPECT_EQ(at96.facebook.top, 238);
    const ABOUT_LAYOUT at144 = LayoutAbout(144, 144);
    EXPECT_EQ(at144.width, 614);
    EXPECT_EQ(at144.height, 408);
    EXPECT_EQ(at144.facebook.right - at144.facebook.left, 36);
}

class AboutDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::UseHeadlessBackend()); }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::SetMonitors({});
        platform::appkit::PumpPendingMessages();
    }
    void At(UINT dpi) { platform::SetMonitors({{"ONE", {0, 0, 2400, 1600}, {0, 0, 2400, 1560}, true, dpi, ""}}); }
    template <class Dialog, class Script>
    std::intptr_t Run(Dialog& dialog, Script script)
    {
        int turn = 0;
        platform::appkit::SetModalIdleHook([&](HWND) {
            if (turn++ == 0)
                script(dialog);
            else
                dialog.EndDialog(99);
        });
        return dialog.DoModal();
    }
};

class RecordingAbout : public CAboutDlg {
public:
    using CAboutDlg::CAboutDlg;
    void OpenPage(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

TEST_F(AboutDialogs, AboutBoxIsThePictureSizeAndClosesOnAClick)
{
    for (UINT dpi : {96u, 144u}) {
        At(dpi);
        TestApp app;
        RecordingAbout dialog(&app);
        dialog.currentYear = 2026;
        const auto result = Run(dialog, [&](RecordingAbout& d) {
            RECT client, window;
            platform::GetClientRect(d.m_hWnd, client);
            platform::GetWindowRect(d.m_hWnd, window);
            EXPECT_EQ(client.right, dpi == 96 ? 409 : 614);
            EXPECT_EQ(client.bottom, dpi == 96 ? 272 : 408);
            EXPECT_EQ(window.right - window.left, client.right) << "no frame";
            EXPECT_EQ(d.rightsLine, "\xC2\xA9" "2013-2026 Orvessa. IDS_ABOUTDLG_RIGHT_RESERVE");
            d.SendMessage(WM_COMMAND, CAboutDlg::kFacebookId);
            d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
        });
        EXPECT_EQ(result, IDOK);
        ASSERT_FALSE(dialog.opened.empty());
        EXPECT_NE(dialog.opened.back().find("page=follow&platform=facebook"), std::string::npos);
    }
}

class RecordingShare : public CShareProductDlg {
public:
    using CShareProductDlg::CShareProductDlg;
    void OpenPage(const std::string& address) override { opened.push_back(address); }
    std::vector<std::string> opened;
};

TEST_F(AboutDialogs, ShareButtonsAreSquareAtTheDpiAndEndTheDialog)
{
    const struct {
        UINT dpi;
        int side;
        int id;
        std::intptr_t result;
        const char* platformName;
    } cases[] = {{96, 50, CShareProductDlg::kTwitterId, IDOK, "twitter"},
                 {144, 75, CShareProductDlg::kFacebookId, IDOK, "facebook"},
                 {144, 75, IDCANCEL, IDCANCEL, nullptr}};
    for (const auto& c : cases) {
        At(c.dpi);
        TestApp app;
        RecordingShare dialog(&app);
        const auto result = Run(dialog, [&](RecordingShare& d) {
            RECT button;
            platform::GetWindowRect(d.twitterButton.m_hWnd, button);
            EXPECT_EQ(button.right - button.left, c.side);
            EXPECT_EQ(button.bottom - button.top, c.side);
            d.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.id));
        });
        EXPECT_EQ(result, c.result) << c.dpi;
        if (c.platformName) {
            ASSERT_EQ(dialog.opened.size(), 1u);
            EXPECT_NE(dialog.opened[0].find(std::string("page=share&platform=") + c.platformName), std::string::npos);
        } else {
            EXPECT_TRUE(dialog.opened.empty());
        }
    }
}

} // namespace
