#include <gtest/gtest.h>

#include <atomic>

#include "platform/appkit/app.h"
#include "platform/appkit/message_loop.h"
#include "platform/appkit/tooltip.h"
#include "platform/appkit/wnd.h"
#include "platform/system/clock.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window_buffer.h"

namespace {

using platform::appkit::CWnd;

constexpr UINT EN_CHANGE = 0x0300;

class Recorder : public CWnd {
public:
    bool Make(HWND parent, UINT style, std::intptr_t id)
    {
        return platform::appkit::RegisterWndClass("AppkitTestWnd", CS_DBLCLKS, IDC_ARROW) &&
               CreateEx(0, "AppkitTestWnd", "", style, {0, 0, 50, 50}, parent, id);
    }
    bool PreTranslateMessage(platform::Message& message) override
    {
        seen.push_back(m_hWnd);
        return message.message == WM_KEYDOWN && message.wParam == consumeKey;
    }
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) override
    {
        if (message != WM_COMMAND || HIWORD(wParam) != EN_CHANGE)
            return false;
        ++reflected;
        *result = 7;
        return consumeReflected;
    }
    std::vector<UINT> messages;
    inline static std::vector<HWND> seen;
    UINT consumeKey = 0;
    bool consumeReflected = false;
    int reflected = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Appkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        Recorder::seen.clear();
    }
    void TearDown() override { platform::appkit::PumpPendingMessages(); }
};

TEST_F(Appkit, ObjectsGetEveryMessageFromTheFirstAndLeaveTheMapAtTheLast)
{
    Recorder top;
    ASSERT_TRUE(top.Make(0, WS_VISIBLE, 0));
    EXPECT_EQ(CWnd::FromHandlePermanent(top.m_hWnd), &top);
    ASSERT_FALSE(top.messages.empty());
    EXPECT_EQ(top.messages.front(), WM_GETMINMAXINFO);
    const HWND handle = top.m_hWnd;
    EXPECT_TRUE(top.DestroyWindow());
    EXPECT_EQ(top.messages.back(), WM_NCDESTROY);
    EXPECT_EQ(top.m_hWnd, 0u);
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

TEST_F(Appkit, NotificationsAreOfferedToTheControlBeforeItsParent)
{
    Recorder parent, child;
    ASSERT_TRUE(parent.Make(0, WS_VISIBLE, 0));
    ASSERT_TRUE(child.Make(parent.m_hWnd, WS_CHILD | WS_VISIBLE, 9));
    const WPARAM command = static_cast<WPARAM>(MAKELPARAM(9, EN_CHANGE));
    parent.messages.clear();
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, command, static_cast<LPARAM>(child.m_hWnd)), 0);
    EXPECT_EQ(child.reflected, 1);
    EXPECT_EQ(parent.messages, std::vector<UINT>{WM_COMMAND}); // seen by the parent too
    child.consumeReflected = true;
    EXPECT_EQ(parent.SendMessage(WM_COMMAND, command, static_cast<LPARAM>(child.m_hWnd)), 7);
}

TEST_F(Appkit, TheLoopOffersInputToTheTargetAndItsAncestorsUpToTheTopLevel)
{
    Recorder top, middle, leaf;
    ASSERT_TRUE(top.Make(0, WS_VISIBLE, 0));
    ASSERT_TRUE(middle.Make(top.m_hWnd, WS_CHILD | WS_VISIBLE, 1));
    ASSERT_TRUE(leaf.Make(middle.m_hWnd, WS_CHILD | WS_VISIBLE, 2));
    middle.consumeKey = VK_RETURN;
    platform::appkit::PumpPendingMessages(); // first paints
    Recorder::seen.clear();
    platform::PostMessage(leaf.m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    platform::PostMessage(leaf.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    leaf.messages.clear();
    platform::appkit::PumpPendingMessages();
    EXPECT_EQ(Recorder::seen, (std::vector<HWND>{leaf.m_hWnd, middle.m_hWnd, leaf.m_hWnd, middle.m_hWnd, top.m_hWnd}));
    EXPECT_EQ(leaf.messages, std::vector<UINT>{WM_KEYDOWN}); // only the key nobody consumed
}

TEST_F(Appkit, MainWindowAndApplicationName)
{
    Recorder top;
    platform::appkit::SetMainWnd(&top);
    platform::appkit::SetAppName("Morvane");
    EXPECT_EQ(platform::appkit::AfxGetMainWnd(), &top);
    EXPECT_EQ(platform::appkit::AfxGetAppName(), "Morvane");
    platform::appkit::SetMainWnd(nullptr);
}

std::atomic<std::int64_t> g_now{1000};

class TipOwner : public Recorder {
public:
    std::vector<UINT> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* header = reinterpret_cast<platform::appkit::NMHDR*>(lParam);
            codes.push_back(header->code);
            if (header->code == TTN_NEEDTEXT)
                reinterpret_cast<platform::appkit::NMTTDISPINFO*>(lParam)->text = "hello";
            return 0;
        }
        return Recorder::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Appkit, TooltipAsksForItsTextAfterThePointerRests)
{
    const platform::ClockSource old = platform::SetClockForTesting([] { return g_now.load(); });
    TipOwner owner;
    ASSERT_TRUE(owner.Make(0, WS_VISIBLE, 0));
    platform::appkit::CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner, TTS_NOPREFIX));
    ASSERT_TRUE(tip.AddTool(&owner));
    platform::Message move{owner.m_hWnd, WM_MOUSEMOVE, 0, MakePointLParam(5, 5)};
    tip.RelayEvent(move); // not active yet: nothing happens
    g_now += 1000;
    platform::appkit::PumpPendingMessages();
    EXPECT_TRUE(owner.codes.empty());

    tip.Activate(true);
    tip.RelayEvent(move);
    g_now += platform::appkit::CToolTipCtrl::kHoverMilliseconds;
    platform::appkit::PumpPendingMessages();
    EXPECT_EQ(owner.codes, (std::vector<UINT>{TTN_NEEDTEXT, TTN_SHOW}));
    EXPECT_EQ(tip.GetShownText(), "hello");
    EXPECT_TRUE(platform::IsWindowVisible(tip.m_hWnd));
    // The tip is framed round its text.
    platform::appkit::PumpPendingMessages();
    RECT size;
    platform::GetClientRect(tip.m_hWnd, size);
    EXPECT_GT(size.right, 20);
    EXPECT_GT(size.bottom, 10);
    std::uint32_t frame = 0, inside = 0;
    EXPECT_TRUE(platform::ReadBackBufferPixel(tip.m_hWnd, 0, 0, frame));
    EXPECT_TRUE(platform::ReadBackBufferPixel(tip.m_hWnd, 2, 2, inside));
    EXPECT_EQ(frame, 0xFF767676u);
    EXPECT_EQ(inside, 0xFFFFFFFFu);
    platform::SetClockForTesting(old);
}

} // namespace
