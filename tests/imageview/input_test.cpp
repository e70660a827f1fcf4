// Tools on a view: attaching and detaching, the notify window, and how window messages reach
// tools (injected messages, recording tools).
#include "imageview/navigator_ctrl.h"
#include "platform/window/input.h"
#include "tests/imageview/view_fixture.h"

namespace {

using namespace CVCTRL;
using viewtest::RecordingTool;
using Log = std::vector<std::string>;

constexpr int kButtons = kToolEventLButton | kToolEventLClick | kToolEventLDblClk | kToolEventRButton |
                         kToolEventRClick | kToolEventLDrag | kToolEventRDrag;

class Input : public viewtest::ViewTest {
protected:
    void ShowImage(bool withPreview = false)
    {
        MakeView(400, 300);
        CImageDataInfo* image = Image(1000, 500);
        ASSERT_TRUE(view->SetImage(image, withPreview ? Image(1000, 500, 9) : nullptr, nullptr, nullptr));
        view->SetZoom(kZoomOneToOne, nullptr, nullptr);
        Pump();
    }
};

struct Navigator : INavigatorCtrl {
    Navigator() : INavigatorCtrl(nullptr) {}
    void OnImageChanged(int, int) override {}
    void OnViewChanged(const float*, int, int, int, int) override {}
    void SetNavigationLocked(int locked) override { locks.push_back(locked); }
    std::vector<int> locks;
};

TEST_F(Input, ClicksDoubleClicksAndDragsInOrder)
{
    ShowImage();
    Log log;
    RecordingTool tool(log, "t", kButtons);
    view->AddTool(&tool);
    struct Case {
        const char* name;
        std::vector<std::tuple<UINT, int, int>> messages;
        Log calls;
        std::vector<UINT> notes;
    };
    const Case cases[] = {
        {"click", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}},
         {"t:LDown(10,10)", "t:LClick(10,10)", "t:LUp(10,10)"}, {kNotifyImgWndLClick}},
        {"release a pixel away", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 11, 10}},
         {"t:LDown(10,10)", "t:LUp(11,10)"}, {}},
        {"double click",
         {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 10, 10}, {WM_LBUTTONDBLCLK, 10, 10}, {WM_LBUTTONUP, 10, 10}},
         {"t:LDown(10,10)", "t:LClick(10,10)", "t:LUp(10,10)", "t:LDbl(10,10)", "t:LUp(10,10)"},
         {kNotifyImgWndLClick}},
        {"left drag",
         {{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 15, 12}, {WM_MOUSEMOVE, 20, 14}, {WM_LBUTTONUP, 20, 14}},
         {"t:LDown(10,10)", "t:LDragBegin(10,10)", "t:LDragMove(15,12)", "t:LDragMove(20,14)", "t:LDragEnd(20,14)",
          "t:LUp(20,14)"},
         {kNotifyImgWndMouseMove, kNotifyImgWndMouseMove}},
        // The first move after a right press starts a drag even where it was pressed.
        {"right drag", {{WM_RBUTTONDOWN, 30, 30}, {WM_MOUSEMOVE, 30, 30}, {WM_RBUTTONUP, 30, 30}},
         {"t:RDown(30,30)", "t:RDragBegin(30,30)", "t:RDragMove(30,30)", "t:RDragEnd(30,30)", "t:RUp(30,30)"},
         {kNotifyImgWndMouseMove}},
        {"right click", {{WM_RBUTTONDOWN, 30, 30}, {WM_RBUTTONUP, 30, 30}},
         {"t:RDown(30,30)", "t:RClick(30,30)", "t:RUp(30,30)"}, {kNotifyImgWndRClick}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        host.codes.clear();
        for (const auto& [message, x, y] : c.messages)
            Mouse(message, x, y, message == WM_MOUSEMOVE ? MK_LBUTTON : 0);
        EXPECT_EQ(log, c.calls);
        EXPECT_EQ(host.codes, c.notes);
        EXPECT_EQ(platform::GetCapture(), 0u);
    }
    view->RemoveAllTools();
}

TEST_F(Input, ChainsStopAtTheFirstTakerAndBroadcastsReachEveryTool)
{
    ShowImage();
    Log log;
    RecordingTool older(log, "old", kButtons | kToolEventMouseMove);
    RecordingTool newer(log, "new", kButtons | kToolEventMouseMove);
    view->AddTool(&older);
    view->AddTool(&newer); // in front
    newer.answer = 0;
    Mouse(WM_LBUTTONDOWN, 5, 5);
    EXPECT_EQ(log, (Log{"new:LDown(5,5)", "old:LDown(5,5)"}));
    log.clear();
    newer.answer = 1;
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(log, (Log{"new:LClick(5,5)", "new:LUp(5,5)"}));
    log.clear();
    Mouse(WM_MOUSEMOVE, 6, 6);
    EXPECT_EQ(log, (Log{"new:Move(6,6)", "old:Move(6,6)"}));
    log.clear();
    // First taker: only the front tool, whatever it answers.
    newer.answer = 0;
    Mouse(WM_RBUTTONDOWN, 7, 7);
    EXPECT_EQ(log, (Log{"new:RDown(7,7)"}));
    Mouse(WM_RBUTTONUP, 7, 7);
    view->RemoveAllTools();
    EXPECT_EQ(older.m_owner, nullptr);
}

TEST_F(Input, ToolsThatChangeTheListWhileCalledSkipNobody)
{
    ShowImage();
    Log log;
    RecordingTool a(log, "a", kToolEventMouseMove), b(log, "b", kToolEventMouseMove),
        c(log, "c", kToolEventMouseMove), d(log, "d", kToolEventMouseMove);
    for (RecordingTool* t : {&d, &c, &b, &a})
        view->AddTool(t); // list: a b c d
    a.onMove = [&] { view->RemoveTool(&a); };
    Mouse(WM_MOUSEMOVE, 1, 1);
    EXPECT_EQ(log, (Log{"a:Move(1,1)", "b:Move(1,1)", "c:Move(1,1)", "d:Move(1,1)"}));
    // A tool that removes the one after it: that one is not called, the next is.
    log.clear();
    b.onMove = [&] { view->RemoveTool(&c); };
    Mouse(WM_MOUSEMOVE, 2, 2);
    EXPECT_EQ(log, (Log{"b:Move(2,2)", "d:Move(2,2)"}));
    view->RemoveAllTools();
}

TEST_F(Input, UniqueNamesTakeOverAndNotifications)
{
    ShowImage();
    Log log;
    RecordingTool first(log, "first", 0, "brush"), second(log, "second", 0, "brush"), other(log, "o", 0, "magnifier");
    for (RecordingTool* t : {&first, &second, &other}) {
        t->m_uniqueName = 1;
        t->m_notifyWnd = host.m_hWnd;
    }
    static std::vector<int> callbacks;
    callbacks.clear();
    first.m_callback = [](IImageWndTool*, int code, LPARAM) { callbacks.push_back(code); };
    view->AddTool(&first);
    view->AddTool(&other);
    host.toolNotes.clear();
    view->AddTool(&second);
    // The first brush went (detached) before the second one was attached.
    EXPECT_EQ(first.m_owner, nullptr);
    ASSERT_EQ(host.toolNotes.size(), 2u);
    EXPECT_EQ(host.toolNotes[0], (std::pair<WPARAM, LPARAM>{kToolDetached, reinterpret_cast<LPARAM>(&first)}));
    EXPECT_EQ(host.toolNotes[1], (std::pair<WPARAM, LPARAM>{kToolAttached, reinterpret_cast<LPARAM>(&second)}));
    EXPECT_EQ(view->m_tools, (std::vector<IImageWndTool*>{&second, &other}));
    EXPECT_EQ(callbacks, (std::vector<int>{kToolAttached, kToolDetached}));
    // A window that answers 0 suppresses the callback.
    host.toolAnswer = 0;
    first.Notify(kToolChanged, 5);
    EXPECT_EQ(callbacks.size(), 2u);
    host.toolAnswer = 1;
    first.Notify(kToolChanged, 5);
    EXPECT_EQ(callbacks.back(), kToolChanged);
    // A notify window that is gone: nothing.
    first.m_notifyWnd = 0xFFFFFF;
    first.Notify(kToolChanged, 5);
    EXPECT_EQ(callbacks.size(), 3u);
    view->RemoveAllTools();
}

TEST_F(Input, ToolsThatTakeOverLockNavigationOnce)
{
    ShowImage();
    Navigator navigator;
    navigator.m_view = view.get();
    view->m_notifyNavigators = 1;
    Log log;
    RecordingTool crop(log, "crop", 0, "croper"), second(log, "second", 0, "other");
    crop.m_takeOverView = second.m_takeOverView = 1;
    crop.m_state = second.m_state = 7;
    view->AddTool(&crop);
    EXPECT_EQ(view->m_zoomMode, kZoomFit);
    EXPECT_EQ(crop.m_state, 0); // attaching clears it
    view->AddTool(&second);
    EXPECT_EQ(navigator.locks, (std::vector<int>{1}));
    view->RemoveTool(&second);
    EXPECT_EQ(view->m_navigationLocked, 0);
    view->RemoveTool(&crop);
    EXPECT_EQ(navigator.locks, (std::vector<int>{1, 0}));
    // A destroyed view unbinds its navigators.
    view.reset();
    EXPECT_EQ(navigator.m_view, nullptr);
}

TEST_F(Input, AutoScrollStepsTowardThePointer)
{
    ShowImage();
    Log log;
    RecordingTool tool(log, "t", kToolEventLDrag | kToolEventLButton);
    tool.m_autoScroll = 1;
    view->AddTool(&tool);
    view->SetScrollOffset(300, 100);
    Mouse(WM_LBUTTONDOWN, 200, 150);
    const struct {
        int x, y, stepX, stepY;
    } cases[] = {{-10, 150, -5, 0}, {-200, 150, -40, 0}, {410, 320, 5, 10}, {200, 150, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        const int x0 = view->m_scrollX, y0 = view->m_scrollY;
        Mouse(WM_MOUSEMOVE, c.x, c.y, MK_LBUTTON);
        EXPECT_EQ(view->m_autoScrollX, c.stepX);
        EXPECT_EQ(view->m_autoScrollY, c.stepY);
        EXPECT_EQ(view->m_scrollX, x0 + c.stepX);
        EXPECT_EQ(view->m_scrollY, y0 + c.stepY);
        // And again every 33 ms while the pointer stays there.
        Advance(33);
        EXPECT_EQ(view->m_scrollX, x0 + 2 * c.stepX);
        EXPECT_EQ(view->m_scrollY, y0 + 2 * c.stepY);
    }
    Mouse(WM_LBUTTONUP, 200, 150);
    view->RemoveAllTools();
}

TEST_F(Input, SpaceShowsTheOriginalAndKeepsTheCaptureOfADrag)
{
    ShowImage(true);
    Log log;
    RecordingTool tool(log, "t", kButtons | kToolEventKeyDown);
    view->AddTool(&tool);
    Send(WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(view->m_showOriginal, 1);
    EXPECT_EQ(view->m_showOriginalByKey, 1);
    // The auto-repeated key-downs that follow go to the tools.
    Send(WM_KEYDOWN, VK_SPACE, 1 | (1 << 30));
    EXPECT_EQ(log.back(), "t:KeyDown32");
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_MOUSEMOVE, 50, 50, MK_LBUTTON);
    EXPECT_EQ(platform::GetCapture(), view->m_hWnd);
    Mouse(WM_LBUTTONUP, 50, 50);
    EXPECT_EQ(platform::GetCapture(), view->m_hWnd);
    Send(WM_KEYUP, VK_SPACE, 1);
    EXPECT_EQ(view->m_showOriginal, 0);
    EXPECT_EQ(view->m_showOriginalByKey, 0);
    view->RemoveAllTools();
}

TEST_F(Input, TheWheelIsIgnoredWhileAButtonIsHeld)
{
    ShowImage();
    Log log;
    RecordingTool tool(log, "t", kToolEventMouseWheel);
    view->AddTool(&tool);
    EXPECT_EQ(Send(WM_MOUSEWHEEL, WPARAM(120) << 16, MakePointLParam(100, 100)), 1);
    EXPECT_EQ(log, (Log{"t:Wheel"}));
    Mouse(WM_LBUTTONDOWN, 10, 10);
    EXPECT_EQ(Send(WM_MOUSEWHEEL, WPARAM(120) << 16, MakePointLParam(100, 100)), 0);
    Mouse(WM_LBUTTONUP, 10, 10);
    Mouse(WM_RBUTTONDOWN, 10, 10);
    EXPECT_EQ(Send(WM_MOUSEWHEEL, WPARAM(120) << 16, MakePointLParam(100, 100)), 0);
    EXPECT_EQ(log.size(), 1u);
    view->RemoveAllTools();
}

TEST_F(Input, LosingTheCaptureOrTheFocusEndsTheDrag)
{
    ShowImage();
    CVCTRL::CBaseWnd elsewhere;
    ASSERT_TRUE(elsewhere.CreateWnd(WS_VISIBLE, {600, 10, 700, 100}, "elsewhere", 0, 0));
    Log log;
    RecordingTool tool(log, "t", kButtons | kToolEventCaptureLost);
    view->AddTool(&tool);
    for (bool byFocus : {false, true}) {
        SCOPED_TRACE(byFocus ? "focus" : "capture");
        platform::SetFocus(view->m_hWnd);
        Mouse(WM_LBUTTONDOWN, 10, 10);
        Mouse(WM_MOUSEMOVE, 20, 20, MK_LBUTTON);
        ASSERT_EQ(platform::GetCapture(), view->m_hWnd);
        log.clear();
        if (byFocus)
            platform::SetFocus(elsewhere.m_hWnd);
        else
            platform::SetCapture(elsewhere.m_hWnd);
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[0].substr(0, 6), "t:LUp(");
        EXPECT_EQ(log[1].substr(0, 11), "t:LDragEnd(");
        EXPECT_EQ(log[2], "t:CaptureLost");
        EXPECT_EQ(view->m_lButtonDown, 0);
        EXPECT_EQ(view->m_lDragging, 0);
        platform::ReleaseCapture();
    }
    view->RemoveAllTools();
}

TEST_F(Input, AHeldLetterPostponesTheDeferredPreview)
{
    ShowImage(true);
    platform::SetFocus(view->m_hWnd);
    Advance(300); // the preview of the zoom change
    host.codes.clear();
    view->SetScrollOffset(100, 100);
    platform::InputKey('A', true, 0);
    Pump();
    Advance(260);
    Advance(260);
    EXPECT_TRUE(host.codes.empty()) << "no preview while the letter is held";
    platform::InputKey('A', false, 0);
    Pump();
    Advance(260);
    EXPECT_EQ(host.codes, (std::vector<UINT>{kNotifyImgWndPreview}));
}

} // namespace
