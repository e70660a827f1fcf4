// Creation, moves, destruction, the window tree, and the DPI a top-level window is told of.
#include "window_test_support.h"

namespace {

using namespace windowtest;

class WindowTree : public WindowTest {};

TEST_F(WindowTree, CreationSendsItsMessagesInOrderAndCreateCanRefuse)
{
    HWND w = Top({10, 20, 110, 70});
    ASSERT_NE(w, 0u);
    const std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
    EXPECT_EQ(Record::Get().Messages(w, {WM_PAINT, WM_ERASEBKGND}), expected);
    const Logged size = Record::Get().All()[3];
    EXPECT_EQ(LOWORD(size.lParam), 100);
    EXPECT_EQ(HIWORD(size.lParam), 50);
    HWND c = Child(w, {5, 5, 25, 25});
    EXPECT_EQ(Record::Get().Messages(c, {WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    EXPECT_EQ(platform::GetParent(c), w);
    EXPECT_EQ(platform::GetWindowLongPtr(c, GWLP_ID), 7);

    // WM_CREATE answering -1 fails the creation; the window is gone.
    Record::Get().SetHandler(0, [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE)
            return -1;
        return std::nullopt;
    });
    Record::Get().Clear();
    EXPECT_EQ(Top({0, 0, 10, 10}), 0u);
    const auto log = Record::Get().All();
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(platform::IsWindow(log.front().window));
    EXPECT_EQ(Record::Get().Messages(0).back(), WM_NCDESTROY);
}

TEST_F(WindowTree, MinimumTrackingSizeAndMovesThroughWindowPosChanged)
{
    Record::Get().SetHandler(0, [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_GETMINMAXINFO) {
            auto* info = reinterpret_cast<platform::MINMAXINFO*>(lParam);
            info->ptMinTrackSize = {40, 30};
            info->ptMaxTrackSize = {300, 200};
        }
        return std::nullopt;
    });
    HWND w = Top({0, 0, 10, 10});
    RECT r;
    platform::GetWindowRect(w, r);
    EXPECT_EQ(r, (RECT{0, 0, 40, 30}));
    Record::Get().Clear();
    platform::MoveWindow(w, 5, 6, 1000, 100, true);
    EXPECT_EQ(Record::Get().Messages(w, {WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    platform::GetWindowRect(w, r);
    EXPECT_EQ(r, (RECT{5, 6, 305, 106}));
    // A move only: no WM_SIZE.
    Record::Get().Clear();
    platform::SetWindowPos(w, 0, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Record::Get().Messages(w, {WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE}));
}

TEST_F(WindowTree, ARestoreBringsBackTheStateBeforeMinimising)
{
    platform::SetMonitors({{"MAIN", {0, 0, 1000, 700}, {0, 0, 1000, 660}, true, 96, {}}});
    const RECT normal{100, 50, 400, 300}, work{0, 0, 1000, 660};
    struct Case {
        const char* name;
        std::vector<int> commands;
        bool zoomed, iconic;
        RECT rect;          // the window's rectangle afterwards
        WPARAM lastSize;    // the size type of the last WM_SIZE
    };
    const Case cases[] = {
        {"maximised, minimised, restored", {SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE}, true, false, work, SIZE_MAXIMIZED},
        {"maximised, minimised", {SW_MAXIMIZE, SW_MINIMIZE}, false, true, work, SIZE_MINIMIZED},
        {"maximised, minimised, restored twice", {SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE, SW_RESTORE}, false, false,
         normal, SIZE_RESTORED},
        {"maximised, minimised, shown normal", {SW_MAXIMIZE, SW_MINIMIZE, SW_SHOWNORMAL}, false, false, normal,
         SIZE_RESTORED},
        {"minimised, restored", {SW_MINIMIZE, SW_RESTORE}, false, false, normal, SIZE_RESTORED},
        {"maximised, restored, minimised, restored", {SW_MAXIMIZE, SW_RESTORE, SW_MINIMIZE, SW_RESTORE}, false, false,
         normal, SIZE_RESTORED},
        {"minimised, maximised, minimised, restored", {SW_MINIMIZE, SW_MAXIMIZE, SW_MINIMIZE, SW_RESTORE}, true, false,
         work, SIZE_MAXIMIZED},
    };
    for (const Case& c : cases) {
        HWND w = Top(normal);
        std::optional<WPARAM> lastSize;
        Record::Get().SetHandler(w, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_SIZE)
                lastSize = wParam;
            return std::nullopt;
        });
        for (int command : c.commands)
            platform::ShowWindow(w, command);
        EXPECT_EQ(platform::IsZoomed(w), c.zoomed) << c.name;
        EXPECT_EQ(platform::IsIconic(w), c.iconic) << c.name;
        RECT r;
        platform::GetWindowRect(w, r);
        EXPECT_EQ(r, c.rect) << c.name;
        EXPECT_EQ(lastSize, c.lastSize) << c.name;
        Record::Get().SetHandler(w, {});
        platform::DestroyWindow(w);
    }
}

TEST_F(WindowTree, DestroyReachesTheWindowThenItsChildrenAndClearsItsState)
{
    HWND w = Top({0, 0, 100, 100});
    HWND a = Child(w, {0, 0, 50, 50});
    HWND b = Child(a, {0, 0, 20, 20});
    platform::DispatchPendingMessages();
    platform::SetFocus(b);
    platform::SetCapture(a);
    platform::SetTimer(a, 1, 10);
    platform::PostMessage(b, WM_USER, 0, 0);
    Record::Get().Clear();
    ASSERT_TRUE(platform::DestroyWindow(a));
    std::vector<HWND> destroyed;
    for (const Logged& l : Record::Get().All())
        if (l.message == WM_DESTROY)
            destroyed.push_back(l.window);
    EXPECT_EQ(destroyed, (std::vector<HWND>{a, b}));
    EXPECT_FALSE(platform::IsWindow(a));
    EXPECT_FALSE(platform::IsWindow(b));
    EXPECT_EQ(platform::GetFocus(), 0u);
    EXPECT_EQ(platform::GetCapture(), 0u);
    Advance(100);
    Record::Get().Clear();
    platform::DispatchPendingMessages();
    EXPECT_TRUE(Record::Get().Messages(a).empty());
    EXPECT_TRUE(Record::Get().Messages(b).empty());
    EXPECT_EQ(platform::GetWindow(w, GW_CHILD), 0u);
}

TEST_F(WindowTree, SiblingsKeepTheirOrderAndChildrenAreEnumeratedDepthFirst)
{
    HWND w = Top({0, 0, 100, 100});
    HWND a = Child(w, {0, 0, 10, 10});
    HWND a1 = Child(a, {0, 0, 5, 5});
    HWND b = Child(w, {20, 0, 30, 10});
    EXPECT_EQ(platform::GetWindow(w, GW_CHILD), a);
    EXPECT_EQ(platform::GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(platform::GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(platform::GetWindow(b, GW_HWNDNEXT), 0u);
    std::vector<HWND> seen;
    platform::EnumChildWindows(w, [&](HWND h) { seen.push_back(h); return true; });
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));
    EXPECT_EQ(platform::GetAncestor(a1, GA_ROOT), w);
    POINT p{1, 2};
    platform::ClientToScreen(a1, p);
    EXPECT_EQ(p.x, 1);
    platform::ClientToScreen(b, p);
    EXPECT_EQ(p.x, 21);
    // A non-child window whose parent is the desktop is top-level.
    HWND probe = platform::CreateWindowEx(0, "TestWnd", "", WS_CHILD, 0, 0, 1, 1, platform::GetDesktopWindow(), 0);
    made_.push_back(probe);
    EXPECT_NE(probe, 0u);
    EXPECT_EQ(platform::GetAncestor(probe, GA_ROOT), probe);
}

TEST_F(WindowTree, ATopLevelWindowReachingAMonitorOfAnotherDpiIsToldSo)
{
    platform::SetMonitors({{"LEFT", {0, 0, 800, 600}, {0, 0, 800, 560}, true, 96, {}},
                           {"RIGHT", {800, 0, 1600, 600}, {800, 0, 1600, 560}, false, 144, {}}});
    HWND onRight = Top({900, 10, 1000, 90});
    EXPECT_EQ(platform::GetDpiForWindow(onRight), 144u); // made there: no message
    HWND w = Top({10, 10, 110, 90});
    HWND child = Child(w, {0, 0, 10, 10});
    EXPECT_EQ(platform::GetDpiForWindow(w), 96u);
    std::vector<RECT> suggested;
    Record::Get().SetHandler(w, [&](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_DPICHANGED)
            return std::nullopt;
        const RECT r = *reinterpret_cast<const RECT*>(lParam);
        suggested.push_back(r);
        platform::SetWindowPos(window, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        return 0;
    });
    Record::Get().Clear();
    platform::SetWindowPos(w, 0, 900, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    std::vector<Logged> dpi;
    for (const Logged& l : Record::Get().All())
        if (l.message == WM_DPICHANGED)
            dpi.push_back(l);
    ASSERT_EQ(dpi.size(), 1u);
    EXPECT_EQ(dpi[0].window, w);
    EXPECT_EQ(LOWORD(dpi[0].wParam), 144);
    EXPECT_EQ(HIWORD(dpi[0].wParam), 144);
    EXPECT_EQ(platform::GetDpiForWindow(child), 144u);
    ASSERT_EQ(suggested.size(), 1u);
    EXPECT_EQ(suggested[0], (RECT{900, 10, 1050, 130})); // the top-left kept, the size × 1.5
    for (const Logged& l : Record::Get().All())
        EXPECT_NE(l.window == onRight ? l.message : 0u, WM_DPICHANGED);
    // Back on the 96-DPI monitor: the size shrinks again.
    platform::SetWindowPos(w, 0, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_EQ(suggested.size(), 2u);
    EXPECT_EQ(suggested[1], (RECT{10, 10, 110, 90}));
    EXPECT_EQ(platform::GetDpiForWindow(w), 96u);
}

} // namespace
