// The dialogs' number and read-only edits with the clipboard keys: a paste into a number edit
// takes the digits only, a read-only edit lets its selection be copied but neither cut nor
// pasted over.
#include "batch/dialog_edits.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/appkit/message_loop.h"
#include "platform/appkit/wnd.h"
#include "platform/window/backend.h"
#include "platform/window/clipboard.h"
#include "platform/window/input.h"
#include "platform/window/monitor.h"

namespace {

TEST(DialogEdits, TheClipboardKeysFollowTheDigitsAndReadOnlyRules)
{
    ASSERT_TRUE(platform::UseHeadlessBackend());
    platform::SetMonitors({});
    platform::appkit::CWnd parent;
    ASSERT_TRUE(platform::appkit::RegisterWndClass("DialogEditsTestWnd", 0, IDC_ARROW));
    ASSERT_TRUE(parent.CreateEx(0, "DialogEditsTestWnd", "", WS_VISIBLE | WS_POPUP, {0, 0, 300, 100}, 0, 0));
    struct Case {
        const char* name;
        bool digitsOnly, readOnly;
        char key; // with Ctrl held
        const char* clipboard;
        const char* text;      // after the key, the edit holding "1600" with "60" selected
        const char* clipboardAfter;
    } cases[] = {
        {"digits pasted", true, false, 'V', "25", "1250", "25"},
        {"only the digits of a paste", true, false, 'V', "2.5 cm\n7", "1250", "2.5 cm\n7"},
        {"no digit: nothing replaced", true, false, 'V', "px", "1600", "px"},
        {"any text in a plain edit", false, false, 'V', "2.5", "12.50", "2.5"},
        {"read-only: no paste", false, true, 'V', "25", "1600", "25"},
        {"read-only: no cut", false, true, 'X', "kept", "1600", "kept"},
        {"read-only: copied", false, true, 'C', "kept", "1600", "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVCTRL::CDialogEdit edit;
        edit.digitsOnly = c.digitsOnly;
        edit.readOnly = c.readOnly;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, {10, 10, 200, 30}, &parent, 5));
        edit.SetWindowText("1600");
        edit.SetSel(1, 3);
        platform::SetFocus(edit.m_hWnd);
        ASSERT_TRUE(platform::SetClipboardText(c.clipboard));
        platform::InputKey(VK_CONTROL, true, 0);
        platform::InputKey(static_cast<UINT>(c.key), true, 0);
        platform::InputKey(static_cast<UINT>(c.key), false, 0);
        platform::InputKey(VK_CONTROL, false, 0);
        platform::appkit::PumpPendingMessages();
        EXPECT_EQ(edit.GetWindowText(), c.text);
        std::string clipboard;
        EXPECT_TRUE(platform::GetClipboardText(clipboard));
        EXPECT_EQ(clipboard, c.clipboardAfter);
        edit.DestroyWindow();
    }
    parent.DestroyWindow();
    platform::appkit::PumpPendingMessages();
}

} // namespace
