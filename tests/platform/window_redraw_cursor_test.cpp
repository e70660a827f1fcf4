// A window whose redraw is switched off keeps its invalid area unpainted until it is on
// again; the application-wide wait cursor covers every window's own while it is held.
#include "platform/appkit/wait_cursor.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;

class RedrawAndCursor : public WindowTest {};

int Paints(HWND window)
{
    int paints = 0;
    for (UINT m : Record::Get().Messages(window))
        paints += m == WM_PAINT;
    return paints;
}

TEST_F(RedrawAndCursor, RedrawOffKeepsTheInvalidAreaUntilItIsOnAgain)
{
    HWND top = Top({0, 0, 100, 100});
    HWND child = Child(top, {10, 10, 60, 60});
    platform::DispatchPendingMessages();
    Record::Get().Clear();
    platform::SendMessage(child, WM_SETREDRAW, 0, 0);
    const RECT part{0, 0, 20, 20};
    platform::InvalidateRect(child, &part, false);
    platform::UpdateWindow(child);
    platform::DispatchPendingMessages();
    EXPECT_EQ(Paints(child), 0);
    RECT kept;
    EXPECT_TRUE(platform::GetUpdateRect(child, &kept, false));
    EXPECT_EQ(kept, part);
    platform::SendMessage(child, WM_SETREDRAW, 1, 0);
    platform::DispatchPendingMessages();
    EXPECT_EQ(Paints(child), 1);
    EXPECT_FALSE(platform::GetUpdateRect(child, nullptr, false));
}

TEST_F(RedrawAndCursor, TheWaitCursorIsCountedAndCoversTheWindowsCursors)
{
    const HCURSOR arrow = platform::LoadCursor(IDC_ARROW), hand = platform::LoadCursor(IDC_HAND),
                  wait = platform::LoadCursor(IDC_WAIT);
    platform::SetCursor(arrow);
    platform::appkit::BeginWaitCursor();
    platform::appkit::BeginWaitCursor();
    EXPECT_EQ(platform::GetCursor(), wait);
    platform::SetCursor(hand); // a window's own choice meanwhile is kept for later
    EXPECT_EQ(platform::GetCursor(), wait);
    platform::appkit::EndWaitCursor();
    EXPECT_EQ(platform::GetCursor(), wait);
    platform::appkit::EndWaitCursor();
    EXPECT_EQ(platform::GetCursor(), hand);
    platform::appkit::EndWaitCursor(); // one too many: nothing
    EXPECT_EQ(platform::appkit::WaitCursorCount(), 0);
    EXPECT_EQ(platform::GetCursor(), hand);
}

} // namespace
