// The modal dialog: its keyboard, its owner, how it ends and how it fails; owned windows and
// activation; the frames of captioned windows.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/appkit/button.h"
#include "platform/appkit/dialog.h"
#include "platform/appkit/edit.h"
#include "platform/appkit/message_loop.h"
#include "platform/window/activation.h"
#include "platform/window/backend.h"
#include "platform/window/frame.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"

namespace {

using platform::appkit::CButton;
using platform::appkit::CDialog;
using platform::appkit::CWnd;

constexpr int kCheckId = 3;
constexpr UINT kOwnedTemplate = 4711;

// A step of a script run inside the modal loop, one per idle turn.
using Step = std::function<void(HWND dialog)>;

void Key(UINT key)
{
    platform::InputKey(key, true, 0);
    platform::InputKey(key, false, 0);
}
const Step kTab = [](HWND) { Key(VK_TAB); };
const Step kReturn = [](HWND) { Key(VK_RETURN); };
const Step kEscape = [](HWND) { Key(VK_ESCAPE); };
const Step kShiftTab = [](HWND) {
    platform::InputKey(VK_SHIFT, true, 0);
    Key(VK_TAB);
    platform::InputKey(VK_SHIFT, false, 0);
};
const Step kClose = [](HWND dialog) { platform::PostMessage(dialog, WM_CLOSE, 0, 0); };

// A check box, OK (the default) and Cancel.
class TestDialog : public CDialog {
public:
    explicit TestDialog(CWnd* parent = nullptr, UINT templateId = platform::appkit::kEmptyDialogTemplate)
        : CDialog(templateId, parent)
    {
    }
    int OnInitDialog() override
    {
        constexpr UINT kShared = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        check.Create("Check", kShared | BS_AUTOCHECKBOX, {10, 10, 90, 30}, this, kCheckId);
        ok.Create("OK", kShared | BS_DEFPUSHBUTTON, {10, 40, 90, 60}, this, IDOK);
        cancel.Create("Cancel", kShared | BS_PUSHBUTTON, {100, 40, 180, 60}, this, IDCANCEL);
        if (!cancelEnabled)
            platform::EnableWindow(cancel.m_hWnd, false);
        if (defaultId)
            SendMessage(DM_SETDEFID, static_cast<WPARAM>(defaultId));
        if (focusOwnButton) {
            platform::SetFocus(cancel.m_hWnd); // while the dialog is still hidden
            return 0;
        }
        return 1;
    }
    CButton check, ok, cancel;
    bool cancelEnabled = true;
    bool focusOwnButton = false;
    int defaultId = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ACTIVATE)
            activations.push_back(LOWORD(wParam));
        if (message == WM_CREATE && failCreate)
            return -1;
        return CDialog::WindowProc(message, wParam, lParam);
    }

public:
    std::vector<WPARAM> activations;
    bool failCreate = false;
};

// A plain top-level window with an object, to own dialogs.
class OwnerWnd : public CWnd {
public:
    bool Make(RECT rect, UINT style = WS_VISIBLE | WS_POPUP)
    {
        return platform::appkit::RegisterWndClass("DialogTestOwner", 0, IDC_ARROW) &&
               CreateEx(0, "DialogTestOwner", "Owner", style, rect, 0, 0);
    }
    std::vector<WPARAM> activations;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ACTIVATE)
            activations.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::appkit::PumpPendingMessages();
    }
    // Runs the dialog with the steps, one per idle turn; a script that runs out ends the
    // dialog with -99 so a wrong key never hangs the test.
    static std::intptr_t Run(CDialog& dialog, std::deque<Step> steps, std::function<void(HWND)> watch = {})
    {
        int idle = 0;
        platform::appkit::SetModalIdleHook([&](HWND modal) {
            if (watch)
                watch(modal);
            if (!steps.empty()) {
                Step step = steps.front();
                steps.pop_front();
                step(modal);
            } else if (++idle > 3) {
                dialog.EndDialog(-99);
            }
        });
        const std::intptr_t result = dialog.DoModal();
        platform::appkit::SetModalIdleHook({});
        return result;
    }
};

struct KeyCase {
    const char* name;
    std::vector<Step> steps;
    int defaultId;
    bool cancelEnabled;
    std::intptr_t result;
};

TEST_F(DialogTest, TheKeyboardEndsADialogWithTheButtonItReaches)
{
    const KeyCase cases[] = {
        {"Enter on the check box presses the default button", {kReturn}, 0, true, IDOK},
        {"Escape cancels", {kEscape}, 0, true, IDCANCEL},
        {"Tab reaches OK, Enter presses it", {kTab, kReturn}, 0, true, IDOK},
        {"two Tabs reach Cancel, Enter presses the focused button", {kTab, kTab, kReturn}, 0, true, IDCANCEL},
        {"Shift+Tab wraps round to Cancel", {kShiftTab, kReturn}, 0, true, IDCANCEL},
        {"three Tabs wrap round to the check box", {kTab, kTab, kTab, kReturn}, 0, true, IDOK},
        {"DM_SETDEFID moves the default", {kReturn}, IDCANCEL, true, IDCANCEL},
        {"the close request cancels", {kClose}, 0, true, IDCANCEL},
        {"Escape does nothing while Cancel is disabled", {kEscape, kReturn}, 0, false, IDOK},
        {"Tab passes over a disabled button", {kTab, kTab, kReturn}, 0, false, IDOK},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dialog;
        dialog.defaultId = c.defaultId;
        dialog.cancelEnabled = c.cancelEnabled;
        EXPECT_EQ(Run(dialog, {c.steps.begin(), c.steps.end()}), c.result);
        EXPECT_FALSE(dialog.m_hWnd) << "the dialog window goes when DoModal returns";
    }
}

// Two edits holding numbers: focus the dialog gives by the keyboard selects an edit's whole
// text, so that typing replaces the number instead of joining it ("2" typed into "300" is 2,
// not 2300).
class NumbersDialog : public CDialog {
public:
    NumbersDialog() : CDialog(platform::appkit::kEmptyDialogTemplate, nullptr) {}
    int OnInitDialog() override
    {
        constexpr UINT kShared = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        width.Create(kShared, {10, 10, 90, 30}, this, 10);
        height.Create(kShared, {100, 10, 180, 30}, this, 11);
        width.SetWindowText("451");
        height.SetWindowText("300");
        return 1;
    }
    platform::appkit::CEdit width, height;
};

TEST_F(DialogTest, KeyboardFocusSelectsAnEditsWholeText)
{
    NumbersDialog dialog;
    const auto selection = [](platform::appkit::CEdit& edit) {
        int start = -1, end = -1;
        edit.GetSel(start, end);
        return std::pair{start, end};
    };
    const auto type = [](HWND) { platform::InputChar('2', 0); };
    const std::deque<Step> steps = {
        [&](HWND) { EXPECT_EQ(selection(dialog.width), (std::pair{0, 3})) << "the first stop on opening"; },
        type,
        kTab,
        [&](HWND) { EXPECT_EQ(selection(dialog.height), (std::pair{0, 3})) << "after Tab"; },
        type,
        kShiftTab,
        [&](HWND) { EXPECT_EQ(selection(dialog.width), (std::pair{0, 1})) << "after Shift+Tab"; },
        [&](HWND) {
            EXPECT_EQ(dialog.width.GetWindowText(), "2");
            EXPECT_EQ(dialog.height.GetWindowText(), "2");
            dialog.EndDialog(IDOK);
        },
    };
    EXPECT_EQ(Run(dialog, steps), IDOK);
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileTheDialogRunsAndActiveAgainAfter)
{
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make({100, 100, 500, 400}));
    platform::SetActiveWindow(owner.m_hWnd);
    owner.activations.clear();
    TestDialog dialog(&owner);
    bool ownerEnabled = true, dialogAbove = false, dialogActive = false;
    HWND dialogOwner = 0;
    const std::intptr_t result = Run(dialog, {kReturn}, [&](HWND modal) {
        ownerEnabled = platform::IsWindowEnabled(owner.m_hWnd);
        dialogOwner = platform::GetWindow(modal, GW_OWNER);
        dialogAbove = platform::GetWindow(owner.m_hWnd, GW_HWNDPREV) == modal;
        dialogActive = platform::GetActiveWindow() == modal;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(dialogOwner, owner.m_hWnd);
    EXPECT_TRUE(dialogAbove);
    EXPECT_TRUE(dialogActive);
    EXPECT_TRUE(platform::IsWindowEnabled(owner.m_hWnd));
    EXPECT_EQ(platform::GetActiveWindow(), owner.m_hWnd);
    EXPECT_EQ(dialog.activations, (std::vector<WPARAM>{WA_ACTIVE, WA_INACTIVE}));
    EXPECT_EQ(owner.activations, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE}));
}

TEST_F(DialogTest, ADialogThatSetsItsOwnFocusIsActivatedAsAnyOther)
{
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make({100, 100, 500, 400}));
    platform::SetActiveWindow(owner.m_hWnd);
    owner.activations.clear();
    TestDialog dialog(&owner);
    dialog.focusOwnButton = true;
    EXPECT_EQ(Run(dialog, {kReturn}), IDCANCEL) << "Enter presses the focused button";
    EXPECT_EQ(dialog.activations, (std::vector<WPARAM>{WA_ACTIVE, WA_INACTIVE}));
    EXPECT_EQ(owner.activations, (std::vector<WPARAM>{WA_INACTIVE, WA_ACTIVE}));
}

TEST_F(DialogTest, WithoutAParentTheActiveWindowOwnsTheDialog)
{
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make({100, 100, 500, 400}));
    platform::SetActiveWindow(owner.m_hWnd);
    TestDialog dialog;
    HWND dialogOwner = 0;
    Run(dialog, {kReturn}, [&](HWND modal) { dialogOwner = platform::GetWindow(modal, GW_OWNER); });
    EXPECT_EQ(dialogOwner, owner.m_hWnd);
}

TEST_F(DialogTest, ADialogThatCannotBeMadeGivesMinusOneAndLeavesTheOwnerEnabled)
{
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make({100, 100, 500, 400}));
    TestDialog unknown(&owner, 999999);
    EXPECT_EQ(unknown.DoModal(), -1);
    TestDialog refusing(&owner);
    refusing.failCreate = true;
    EXPECT_EQ(refusing.DoModal(), -1);
    EXPECT_TRUE(platform::IsWindowEnabled(owner.m_hWnd));
}

TEST_F(DialogTest, ACaptionedDialogHasAFrameAndIsCentredOnItsOwner)
{
    platform::appkit::DialogTemplate form;
    form.cx = 200;
    form.cy = 100;
    platform::appkit::RegisterDialogTemplate(kOwnedTemplate, form);
    OwnerWnd owner;
    ASSERT_TRUE(owner.Make({100, 100, 700, 500}));
    TestDialog dialog(&owner, kOwnedTemplate);
    RECT window{}, client{};
    Run(dialog, {kReturn}, [&](HWND modal) {
        platform::GetWindowRect(modal, window);
        platform::GetClientRect(modal, client);
    });
    const RECT frame = platform::DesignedFrame(form.style);
    EXPECT_GT(frame.top, frame.left);
    EXPECT_EQ(window.right - window.left, client.right + frame.left + frame.right);
    EXPECT_EQ(window.bottom - window.top, client.bottom + frame.top + frame.bottom);
    EXPECT_GT(client.right, 200) << "dialog units are a quarter of the font's average width";
    EXPECT_NEAR((window.left + window.right) / 2, 400, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, 300, 1);

    RECT adjusted{0, 0, 100, 50};
    platform::AdjustWindowRect(adjusted, WS_POPUP | WS_CAPTION, false);
    EXPECT_EQ(adjusted, (RECT{-frame.left, -frame.top, 100 + frame.right, 50 + frame.bottom}));
    RECT plain{0, 0, 100, 50};
    platform::AdjustWindowRect(plain, WS_POPUP, false);
    EXPECT_EQ(plain, (RECT{0, 0, 100, 50}));
}

TEST_F(DialogTest, MovingACaptionedWindowMovesItsFrameWithIt)
{
    OwnerWnd window;
    ASSERT_TRUE(window.Make({50, 60, 350, 260}, WS_VISIBLE | WS_POPUP | WS_CAPTION));
    const RECT frame = platform::GetWindowFrame(window.m_hWnd);
    RECT outer, client;
    platform::GetWindowRect(window.m_hWnd, outer);
    EXPECT_EQ(outer, (RECT{50, 60, 350, 260}));
    platform::MoveWindow(window.m_hWnd, 10, 20, 400, 300, true);
    platform::GetWindowRect(window.m_hWnd, outer);
    platform::GetClientRect(window.m_hWnd, client);
    EXPECT_EQ(outer, (RECT{10, 20, 410, 320}));
    EXPECT_EQ(client.right, 400 - frame.left - frame.right);
    POINT origin{0, 0};
    platform::ClientToScreen(window.m_hWnd, origin);
    EXPECT_EQ(origin.x, 10 + frame.left);
    EXPECT_EQ(origin.y, 20 + frame.top);
}

TEST_F(DialogTest, OwnedWindowsStayAboveTheirOwnerWhenItComesToTheFront)
{
    OwnerWnd owner, other;
    ASSERT_TRUE(owner.Make({0, 0, 300, 300}));
    ASSERT_TRUE(platform::appkit::RegisterWndClass("DialogTestOwner", 0, IDC_ARROW));
    const HWND owned = platform::CreateWindowEx(0, "DialogTestOwner", "Owned", WS_POPUP | WS_VISIBLE, 20, 20, 100,
                                                100, owner.m_hWnd, 0);
    ASSERT_TRUE(owned);
    ASSERT_TRUE(other.Make({50, 50, 250, 250}));
    EXPECT_EQ(platform::GetWindow(owner.m_hWnd, GW_HWNDFIRST), other.m_hWnd);
    EXPECT_EQ(platform::SetActiveWindow(owner.m_hWnd), 0u);
    EXPECT_EQ(platform::GetWindow(owner.m_hWnd, GW_HWNDFIRST), owned);
    EXPECT_EQ(platform::GetWindow(owned, GW_HWNDNEXT), owner.m_hWnd);
    EXPECT_EQ(platform::GetActiveWindow(), owner.m_hWnd);
    EXPECT_EQ(owner.activations, (std::vector<WPARAM>{WA_ACTIVE}));
    // A disabled or hidden window is not activated.
    platform::EnableWindow(other.m_hWnd, false);
    EXPECT_EQ(platform::SetActiveWindow(other.m_hWnd), 0u);
    EXPECT_EQ(platform::GetActiveWindow(), owner.m_hWnd);
    platform::DestroyWindow(owned);
}

} // namespace
