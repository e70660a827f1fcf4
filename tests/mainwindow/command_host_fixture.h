// Shared by the tests of the panels beside the steps that send the main window commands (the
// guide panels, the previous-next panel): the headless display with the English texts, the
// application in temporary folders, and a window standing in for its main window that keeps
// the commands it is sent.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/morvane_app.h"
#include "platform/appkit/message_loop.h"
#include "platform/shell/folders.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/ui_texts.h"

namespace steppaneltest {

// Stands in for the main window: keeps the commands it is sent.
class CommandHost : public CVCTRL::CD2DBaseWnd {
public:
    std::vector<UINT> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class CommandHostTest : public ::testing::Test {
protected:
    // The headless display without monitors, the English texts, and the host width × height
    // as the application's main window.
    void StartWithHost(int width, int height)
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        CVCTRL::LoadStringDictionaries(platform::ProgramFolder() / "dict");
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {0, 0, width, height}, "Host", 0, 0));
        app.m_pMainWnd = &host;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr;
        host.DestroyWindow();
        platform::appkit::PumpPendingMessages();
    }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    CMVMorvaneApp app;
    CommandHost host;
};

} // namespace steppaneltest
