// A child that hides or moves away leaves its parent and the siblings it lay over to draw
// that area again.
#include "platform/window/headless.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;

class WindowUncover : public WindowTest {};

TEST_F(WindowUncover, HidingOrMovingAChildRedrawsWhatItCovered)
{
    HWND top = Top({0, 0, 400, 300});
    HWND below = Child(top, {0, 0, 200, 200});
    HWND inside = Child(below, {120, 120, 180, 180});
    HWND apart = Child(top, {300, 0, 400, 100});
    HWND cover = Child(top, {100, 100, 250, 250});
    platform::SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    platform::DispatchPendingMessages();

    auto update = [](HWND w) {
        RECT r{};
        platform::GetUpdateRect(w, &r, false);
        return r;
    };
    platform::ShowWindow(cover, SW_HIDE);
    EXPECT_EQ(update(top), (RECT{100, 100, 250, 250}));
    EXPECT_EQ(update(below), (RECT{100, 100, 200, 200}));
    EXPECT_EQ(update(inside), (RECT{0, 0, 60, 60}));
    EXPECT_EQ(update(apart), (RECT{})) << "not under the hidden child";
    platform::DispatchPendingMessages();

    platform::ShowWindow(cover, SW_SHOW);
    platform::DispatchPendingMessages();
    platform::MoveWindow(cover, 250, 150, 150, 150, true);
    EXPECT_EQ(update(below), (RECT{100, 100, 200, 200}));
    EXPECT_EQ(update(inside), (RECT{0, 0, 60, 60}));
    EXPECT_EQ(update(cover), (RECT{0, 0, 150, 150}));
}

} // namespace
