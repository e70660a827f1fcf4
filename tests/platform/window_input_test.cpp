// Pointer and keyboard input: capture, leave tracking, disabled windows, double clicks, the
// cursor message, the wheel, focus and the key state of the message in hand.
#include "platform/window/input.h"
#include "window_test_support.h"

namespace {

using namespace windowtest;
using platform::PointerButton;

class WindowInput : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = Top({100, 100, 300, 300});
        left = Child(top, {0, 0, 100, 200});
        right = Child(top, {100, 0, 200, 200}, WS_CHILD | WS_VISIBLE, "PlainWnd");
        platform::DispatchPendingMessages();
        Record::Get().Clear();
    }
    // The pointer messages each window received, without the cursor and paint traffic.
    std::vector<Logged> Pointer()
    {
        std::vector<Logged> out;
        for (const Logged& l : Record::Get().All())
            if ((l.message >= WM_MOUSEFIRST && l.message <= WM_MOUSELAST) || l.message == WM_MOUSELEAVE ||
                l.message == WM_CAPTURECHANGED)
                out.push_back(l);
        return out;
    }
    HWND top = 0, left = 0, right = 0;
};

TEST_F(WindowInput, CaptureTakesAllPointerInputUntilReleased)
{
    platform::SetCapture(left);
    platform::InputPointer(PointerButton::None, false, {250, 150}, 1); // over the right child
    platform::DispatchPendingMessages();
    auto got = Pointer();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, left);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 150); // in the capturing window's coordinates
    Record::Get().Clear();
    platform::SetCapture(right); // the loser is told, with the winner
    platform::ReleaseCapture();
    got = Pointer();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, left);
    EXPECT_EQ(static_cast<HWND>(got[0].lParam), right);
    EXPECT_EQ(got[1].window, right);
    EXPECT_EQ(got[1].lParam, 0);
    Record::Get().Clear();
    platform::InputPointer(PointerButton::None, false, {250, 150}, 2);
    platform::DispatchPendingMessages();
    got = Pointer();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, right);
}

TEST_F(WindowInput, LeaveTrackingGivesOneLeaveAndDisabledWindowsGetNothing)
{
    platform::InputPointer(PointerButton::None, false, {150, 150}, 1);
    ASSERT_TRUE(platform::TrackMouseEvent({TME_LEAVE, left}));
    platform::InputPointer(PointerButton::None, false, {160, 150}, 2); // still inside
    platform::InputPointer(PointerButton::None, false, {250, 150}, 3);
    platform::InputPointer(PointerButton::None, false, {260, 150}, 4);
    platform::DispatchPendingMessages();
    int leaves = 0;
    for (const Logged& l : Pointer())
        leaves += l.message == WM_MOUSELEAVE && l.window == left;
    EXPECT_EQ(leaves, 1);

    platform::EnableWindow(right, false);
    Record::Get().Clear();
    platform::InputPointer(PointerButton::Left, true, {250, 150}, 10);
    platform::DispatchPendingMessages();
    auto got = Pointer();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, top); // the parent takes what its disabled child would have had
    platform::EnableWindow(top, false);
    Record::Get().Clear();
    platform::InputPointer(PointerButton::Left, false, {250, 150}, 11);
    platform::DispatchPendingMessages();
    EXPECT_TRUE(Pointer().empty());
}

TEST_F(WindowInput, ASecondPressCloseInTimeAndPlaceIsADoubleClick)
{
    struct Case {
        HWND* window;
        std::int64_t delay;
        int dx;
        UINT expected;
    };
    const Case cases[] = {
        {&left, 500, 4, WM_LBUTTONDBLCLK},
        {&left, 501, 0, WM_LBUTTONDOWN},
        {&left, 100, 5, WM_LBUTTONDOWN},
        {&right, 100, 0, WM_LBUTTONDOWN}, // its class has no CS_DBLCLKS
    };
    std::int64_t time = 1000;
    for (const Case& c : cases) {
        const POINT at{*c.window == left ? 150 : 250, 150};
        platform::InputPointer(PointerButton::Left, true, at, time);
        platform::InputPointer(PointerButton::Left, false, at, time + 1);
        platform::InputPointer(PointerButton::Left, true, {at.x + c.dx, at.y}, time + c.delay);
        platform::InputPointer(PointerButton::Left, false, {at.x + c.dx, at.y}, time + c.delay + 1);
        Record::Get().Clear();
        platform::DispatchPendingMessages();
        std::vector<UINT> got;
        for (const Logged& l : Pointer())
            if (l.message != WM_MOUSEMOVE)
                got.push_back(l.message);
        EXPECT_EQ(got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, c.expected, WM_LBUTTONUP}))
            << "delay " << c.delay << " dx " << c.dx;
        time += 10000;
    }
}

TEST_F(WindowInput, CursorMessageComesFirstAndTheWheelGoesToTheFocus)
{
    platform::InputPointer(PointerButton::None, false, {150, 150}, 1);
    platform::DispatchPendingMessages();
    auto log = Record::Get().All();
    ASSERT_GE(log.size(), 3u);
    // The child is asked, passes it to its parent, then the move arrives.
    EXPECT_EQ(log[0].message, WM_SETCURSOR);
    EXPECT_EQ(log[0].window, left);
    EXPECT_EQ(HIWORD(log[0].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(LOWORD(log[0].lParam), HTCLIENT);
    EXPECT_EQ(log[1].message, WM_SETCURSOR);
    EXPECT_EQ(log[1].window, top);
    EXPECT_EQ(log.back().message, WM_MOUSEMOVE);
    EXPECT_EQ(platform::GetCursor(), platform::LoadCursor(IDC_ARROW));

    platform::SetFocus(right);
    Record::Get().Clear();
    platform::InputWheel(-120, {150, 150}, 2); // over the left child
    platform::DispatchPendingMessages();
    auto got = Pointer();
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got[0].window, right);
    EXPECT_EQ(static_cast<std::int16_t>(HIWORD(got[0].wParam)), -120);
}

TEST_F(WindowInput, FocusMovesWithKillThenSetAndKeysCarryTheirKeyState)
{
    platform::SetFocus(left);
    Record::Get().Clear();
    EXPECT_EQ(platform::SetFocus(right), left);
    auto log = Record::Get().All();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, WM_KILLFOCUS);
    EXPECT_EQ(log[0].window, left);
    EXPECT_EQ(static_cast<HWND>(log[0].wParam), right);
    EXPECT_EQ(log[1].message, WM_SETFOCUS);
    EXPECT_EQ(log[1].window, right);
    EXPECT_EQ(platform::GetActiveWindow(), top);

    // Control is released before the 'A' is handled: the message in hand still has it down.
    std::vector<bool> controlWithA;
    Record::Get().SetHandler(right, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_KEYDOWN && wParam == 'A')
            controlWithA.push_back(platform::GetKeyState(VK_CONTROL) < 0);
        return std::nullopt;
    });
    platform::InputKey(VK_CONTROL, true, 1);
    platform::InputKey('A', true, 2);
    platform::InputKey('A', false, 3);
    platform::InputKey(VK_CONTROL, false, 4);
    platform::InputKey('A', true, 5);
    EXPECT_GE(platform::GetAsyncKeyState(VK_CONTROL), 0);
    Record::Get().Clear();
    platform::DispatchPendingMessages();
    EXPECT_EQ(controlWithA, (std::vector<bool>{true, false}));
    EXPECT_EQ(Record::Get().Messages(left), std::vector<UINT>{});
}

} // namespace

namespace {

TEST_F(WindowInput, TheDesktopsCloseRequestReachesAnEnabledWindowOnly)
{
    struct Case {
        const char* name;
        int modals;   // a chain of shown windows the window owns, each disabling the one before
        int closes;   // WM_CLOSE to the window
    };
    const Case cases[] = {
        {"under a modal dialog", 1, 0},
        {"under a modal run over a modal dialog", 2, 0},
        {"an enabled window", 0, 1}, // last: the default procedure destroys it
    };
    for (const Case& c : cases) {
        std::vector<HWND> chain{top};
        for (int i = 0; i < c.modals; ++i) {
            HWND modal = platform::CreateWindowEx(0, "TestWnd", "modal", WS_POPUP | WS_VISIBLE, 120, 120, 50, 50,
                                                  chain.back(), 0);
            made_.push_back(modal);
            platform::EnableWindow(chain.back(), false);
            chain.push_back(modal);
        }
        platform::DispatchPendingMessages();
        Record::Get().Clear();
        platform::InputCloseRequest(top);
        platform::DispatchPendingMessages();
        int closes = 0, others = 0;
        for (const Logged& l : Record::Get().All())
            if (l.message == WM_CLOSE)
                (l.window == top ? closes : others) += 1;
        EXPECT_EQ(closes, c.closes) << c.name;
        EXPECT_EQ(others, 0) << c.name << ": the modal windows are not closed either";
        for (std::size_t i = chain.size() - 1; i > 0; --i) {
            platform::EnableWindow(chain[i - 1], true);
            platform::DestroyWindow(chain[i]);
        }
    }
}

} // namespace
