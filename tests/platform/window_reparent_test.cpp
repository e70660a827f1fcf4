// Moving a child window under another parent.
#include "platform/window/reparent.h"

#include "platform/window/headless.h"

#include "window_test_support.h"

namespace {

using namespace windowtest;

class WindowReparent : public WindowTest {};

TEST_F(WindowReparent, AChildMovesUnderItsNewParentKeepingItsClientPosition)
{
    HWND top = Top({0, 0, 400, 300});
    HWND a = Child(top, {0, 0, 200, 300});
    HWND b = Child(top, {200, 0, 400, 300});
    HWND moved = Child(a, {10, 20, 60, 70});
    HWND under = Child(b, {0, 0, 5, 5});
    platform::DispatchPendingMessages();

    EXPECT_EQ(platform::SetParent(moved, b), a);
    EXPECT_EQ(platform::GetParent(moved), b);
    EXPECT_TRUE(platform::IsChild(b, moved));
    EXPECT_FALSE(platform::IsChild(a, moved));
    EXPECT_EQ(platform::GetWindow(under, GW_HWNDPREV), moved) << "on top of its new siblings";
    RECT r;
    platform::GetWindowRect(moved, r);
    EXPECT_EQ(r, (RECT{210, 20, 260, 70}));
    EXPECT_TRUE(platform::GetUpdateRect(a, nullptr, false)) << "the area it left is repainted";
    EXPECT_TRUE(platform::GetUpdateRect(moved, nullptr, false));
    EXPECT_EQ(platform::WindowFromPoint({215, 25}), moved);
    EXPECT_EQ(platform::SetParent(moved, b), b) << "already there";

    // Refused: a top-level window, a parent inside the window or the window itself, gone ones.
    HWND other = Top({500, 0, 600, 100});
    EXPECT_EQ(platform::SetParent(other, a), 0u);
    EXPECT_EQ(platform::SetParent(b, under), 0u);
    EXPECT_EQ(platform::SetParent(b, b), 0u);
    EXPECT_EQ(platform::SetParent(moved, 0), 0u);
    EXPECT_EQ(platform::GetParent(b), top);
    platform::DestroyWindow(b);
    EXPECT_FALSE(platform::IsWindow(moved)) << "destroyed with its new parent";
    EXPECT_EQ(platform::SetParent(moved, a), 0u);
}

} // namespace
