// Shared by the retouch panel tests (make-over, reshape, red-eye, skin mask and their slider
// base): the fixture with the headless display and the application (with a test face when
// asked), a panel whose image view records its preview calls, a host that counts close
// requests, and a finished slider move and a button click as the user makes them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/morvane_app.h"
#include "face/face_model.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/backend.h"
#include "platform/window/messages.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "uiframework/base_wnd.h"
#include "uiframework/slider.h"
#include "uiframework/sub_panel.h"
#include "tests/uiframework/close_request_host.h"

namespace retouchtest {

class TestApp : public CMVMorvaneApp {
public:
    bool InitLibraries() override { return true; }
};

// The application in a temporary data folder on the headless display; the messages a test
// leaves are handled when it ends.
class RetouchPanelTest : public ::testing::Test {
protected:
    // The headless display without monitors, the application at the step.
    void StartHeadless(int step)
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        app.m_step = step;
    }
    // The same with one frontal test face, current, whose history of each retouch step up to
    // `step` (make-over 3, reshape 4) starts from it.
    void StartWithFace(int step)
    {
        ASSERT_NO_FATAL_FAILURE(StartHeadless(step));
        app.m_faces.faces.push_back(new CFace);
        app.m_faceData.push_back(std::make_unique<CMVMorvaneApp::FACEDATA>());
        app.m_faces.current = 0;
        for (int history = 3; history <= step; ++history)
            app.PushHistory(history);
    }
    void TearDown() override { platform::appkit::PumpPendingMessages(); }

    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    TestApp app;
};

// A panel whose image view records its preview calls (B begin, U update, E end) and which
// counts how often its controls were built.
template <class Panel>
class Recorded : public Panel {
public:
    using Panel::Panel;
    bool OnInitWindow(const CVCTRL::UI_METRICS* metrics, const CVCTRL::COLOR_SCHEME* scheme) override
    {
        ++builds;
        return Panel::OnInitWindow(metrics, scheme);
    }
    std::string calls;
    int builds = 0;

protected:
    bool ViewHasImage() override { return true; }
    void ViewBeginPreview() override { calls += 'B'; }
    void ViewUpdatePreview() override { calls += 'U'; }
    void ViewEndPreview() override { calls += 'E'; }
};

// The panel's host: counts the close requests it is sent.
using Host = CloseRequestHost;

// The slider moved to the value and let go: one finished gesture.
inline void Move(CVCTRL::CSubPanel& panel, CVCTRL::CSlider& slider, int value)
{
    slider.SetValue(value);
    platform::SendMessage(panel.m_hWnd, WM_HSCROLL, SB_THUMBTRACK, static_cast<LPARAM>(slider.m_hWnd));
    platform::SendMessage(panel.m_hWnd, WM_HSCROLL, SB_ENDSCROLL, static_cast<LPARAM>(slider.m_hWnd));
}

// A press and release of the left button inside the control.
inline void Click(platform::appkit::CWnd& button)
{
    platform::SendMessage(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(2, 2));
    platform::SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, MakePointLParam(2, 2));
}

} // namespace retouchtest
