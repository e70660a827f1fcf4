#include "platform/window/accelerator.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/backend.h"
#include "platform/window/call_return_hook.h"
#include "platform/window/headless.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

std::vector<WPARAM> g_commands;

LRESULT RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    return DefWindowProc(window, message, wParam, lParam);
}

class Accelerators : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UseHeadlessBackend());
        SetMonitors({});
        WNDCLASS wc;
        wc.className = "AccelTestWnd";
        wc.procedure = RecordCommands;
        RegisterClass(wc); // once per process; later calls are refused
        window = CreateWindowEx(0, "AccelTestWnd", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, 0, 0);
        ASSERT_NE(window, 0u);
        SetFocus(window);
        g_commands.clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        DispatchPendingMessages();
    }
    // Presses the keys in order and takes each key-down message, offering it to the table.
    std::vector<bool> Press(HACCEL table, const std::vector<UINT>& keys)
    {
        std::vector<bool> translated;
        for (UINT key : keys)
            InputKey(key, true, ++time);
        Message m;
        while (PeekMessage(m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_KEYDOWN)
                translated.push_back(TranslateAccelerator(window, table, m));
            else
                DispatchMessage(m);
        }
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            InputKey(*it, false, ++time);
        DispatchPendingMessages();
        return translated;
    }
    HWND window = 0;
    std::int64_t time = 1000;
};

TEST_F(Accelerators, AKeyFiresOnlyWithExactlyItsModifiers)
{
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', 102}, {FVIRTKEY | FCONTROL | FSHIFT, 'S', 103}, {FVIRTKEY, VK_F1, 400}};
    const HACCEL table = CreateAcceleratorTable(entries, 3);
    ASSERT_NE(table, 0u);
    struct Case {
        std::vector<UINT> keys;
        std::vector<WPARAM> commands;
    };
    const Case cases[] = {
        {{VK_CONTROL, 'S'}, {MAKELPARAM(102, 1)}},
        {{VK_CONTROL, VK_SHIFT, 'S'}, {MAKELPARAM(103, 1)}},
        {{'S'}, {}},
        {{VK_F1}, {MAKELPARAM(400, 1)}},
        {{VK_SHIFT, VK_F1}, {}},
    };
    for (const Case& c : cases) {
        g_commands.clear();
        Press(table, c.keys);
        EXPECT_EQ(g_commands, c.commands) << "keys " << c.keys.size() << " last " << c.keys.back();
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    g_commands.clear();
    Press(table, {VK_F1});
    EXPECT_TRUE(g_commands.empty()) << "a destroyed table matches nothing";
    EXPECT_EQ(CreateAcceleratorTable(entries, 0), 0u);
}

struct HookLog {
    std::vector<std::pair<UINT, LRESULT>> calls;
    std::vector<int>* order = nullptr;
    int tag = 0;
};

void LogCall(int code, const CWPRETSTRUCT& call, void* context)
{
    auto* log = static_cast<HookLog*>(context);
    EXPECT_EQ(code, 0);
    log->calls.emplace_back(call.message, call.lResult);
    if (call.message == WM_NULL)
        log->order->push_back(log->tag);
}

TEST_F(Accelerators, ReturnHooksSeeEveryHandledMessageWithItsAnswerNewestFirst)
{
    std::vector<int> order;
    HookLog first{{}, &order, 1}, second{{}, &order, 2};
    const CallReturnHookId a = InstallCallReturnHook(LogCall, &first);
    const CallReturnHookId b = InstallCallReturnHook(LogCall, &second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(CallReturnHookCountForTesting(), 2u);
    SendMessage(window, WM_NCCREATE, 0, 0); // the default answer is 1
    EXPECT_EQ(first.calls.back(), (std::pair<UINT, LRESULT>{WM_NCCREATE, 1}));
    SendMessage(window, WM_NULL, 0, 0);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    MoveWindow(window, 10, 10, 200, 150, false);
    bool sawPosition = false;
    for (const auto& [message, result] : first.calls)
        sawPosition |= message == WM_WINDOWPOSCHANGED;
    EXPECT_TRUE(sawPosition);
    EXPECT_TRUE(RemoveCallReturnHook(a));
    EXPECT_FALSE(RemoveCallReturnHook(a));
    const std::size_t seen = first.calls.size();
    SendMessage(window, WM_NULL, 0, 0);
    EXPECT_EQ(first.calls.size(), seen) << "a removed hook sees nothing";
    EXPECT_TRUE(RemoveCallReturnHook(b));
    EXPECT_EQ(CallReturnHookCountForTesting(), 0u);
}

} // namespace
