// A pop-up menu without check marks: the style reaches the request, a new menu starts
// without it, and the shown menu leaves the check-mark column out.
#include <gtest/gtest.h>

#include <string>

#include "platform/appkit/dialog.h"
#include "platform/appkit/menu.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

using platform::appkit::CMenu;

class MenuStyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
    }
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
    }
    // The width of the shown menu; the menu closes once it was measured.
    static int ShownWidth(CMenu& menu)
    {
        int width = 0;
        platform::appkit::SetModalIdleHook([&](HWND shown) {
            RECT r{};
            platform::GetWindowRect(shown, r);
            width = r.right - r.left;
            platform::ReleaseCapture();
        });
        menu.TrackPopupMenu(TPM_RETURNCMD, 200, 200, nullptr);
        platform::appkit::SetModalIdleHook({});
        return width;
    }
    static void Fill(CMenu& menu, UINT style)
    {
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(menu.SetMenuStyle(style));
        menu.AppendMenu(MF_STRING, 1, "  a preset with a rather long name");
        menu.AppendMenu(MF_STRING | MF_CHECKED, 2, "* the default preset");
    }
};

TEST_F(MenuStyleTest, TheStyleReachesTheRequestAndANewMenuStartsWithout)
{
    CMenu menu;
    EXPECT_FALSE(menu.SetMenuStyle(MNS_NOCHECK)) << "no menu yet";
    Fill(menu, MNS_NOCHECK);
    EXPECT_EQ(menu.GetMenuStyle(), MNS_NOCHECK);
    UINT seen = 0;
    platform::appkit::SetPopupMenuChooserForTesting([&](const platform::appkit::PopupMenuRequest& request) {
        seen = request.style;
        return 0u;
    });
    menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr);
    EXPECT_EQ(seen, MNS_NOCHECK);
    menu.DestroyMenu();
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_EQ(menu.GetMenuStyle(), 0u);
}

TEST_F(MenuStyleTest, AMenuWithoutCheckMarksIsNarrowerByTheColumn)
{
    CMenu plain, noCheck;
    Fill(plain, 0);
    Fill(noCheck, MNS_NOCHECK);
    const int withColumn = ShownWidth(plain);
    const int without = ShownWidth(noCheck);
    ASSERT_GT(without, 0);
    EXPECT_EQ(withColumn - without, 26 - 10);
}

} // namespace
