// The edit's clipboard keys headless, on the process's own clipboard: copy and cut take the
// selection (nothing without one), paste puts the clipboard's text in the selection's place as
// typed text would go (the limit, one line for a single-line edit), and the caret then steps
// over the pasted characters whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit/combo_box.h"
#include "platform/appkit/edit.h"
#include "platform/appkit/message_loop.h"
#include "platform/appkit/wnd.h"
#include "platform/window/backend.h"
#include "platform/window/clipboard.h"
#include "platform/window/input.h"
#include "platform/window/key_names.h"
#include "platform/window/monitor.h"

namespace {

using platform::appkit::CEdit;

// A parent that counts its edit's changes and its combo's edit changes.
class Parent : public platform::appkit::CWnd {
public:
    bool Make()
    {
        return platform::appkit::RegisterWndClass("EditClipboardTestWnd", 0, IDC_ARROW) &&
               CreateEx(0, "EditClipboardTestWnd", "", WS_VISIBLE | WS_POPUP, {100, 100, 500, 300}, 0, 0);
    }
    std::vector<UINT> codes;
    int cutPastes = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == CBN_EDITCHANGE))
            codes.push_back(HIWORD(wParam));
        if (message == WM_COMMAND && HIWORD(wParam) == EN_MAXTEXT)
            ++cutPastes;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class EditClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(parent.Make());
    }
    void TearDown() override
    {
        edit.DestroyWindow();
        parent.DestroyWindow();
        Pump();
    }
    void MakeEdit(UINT style, const std::string& text, int selStart, int selEnd, int limit = 0)
    {
        if (edit.m_hWnd)
            edit.DestroyWindow();
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | style, {10, 10, 300, 60}, &parent, 5));
        if (limit)
            edit.LimitText(limit);
        edit.SetWindowText(text);
        edit.SetSel(selStart, selEnd);
        platform::SetFocus(edit.m_hWnd);
        Pump();
        parent.codes.clear();
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    // A key with the modifier (VK_CONTROL, VK_SHIFT or 0) held.
    static void Press(UINT modifier, UINT key)
    {
        if (modifier)
            platform::InputKey(modifier, true, 0);
        platform::InputKey(key, true, 0);
        platform::InputKey(key, false, 0);
        if (modifier)
            platform::InputKey(modifier, false, 0);
        Pump();
    }
    static std::string Clipboard()
    {
        std::string text = "(none)";
        platform::GetClipboardText(text);
        return text;
    }
    std::pair<int, int> Selection() const
    {
        int start = -1, end = -1;
        edit.GetSel(start, end);
        return {start, end};
    }

    Parent parent;
    CEdit edit;
};

TEST_F(EditClipboard, CopyAndCutTakeTheSelectionAndNothingWithoutOne)
{
    struct Case {
        const char* name;
        UINT modifier, key;
        int selStart, selEnd;
        const char* clipboard; // after the key
        const char* text;      // left in the edit
    } cases[] = {
        {"Ctrl+C", VK_CONTROL, 'C', 6, 12, "photos", "/home/photos/a.jpg"},
        {"Ctrl+Insert", VK_CONTROL, platform::VK_INSERT, 12, 6, "photos", "/home/photos/a.jpg"}, // selected leftwards
        {"Ctrl+X", VK_CONTROL, 'X', 6, 13, "photos/", "/home/a.jpg"},
        {"Shift+Delete", VK_SHIFT, VK_DELETE, 0, 6, "/home/", "photos/a.jpg"},
        {"Ctrl+C without a selection", VK_CONTROL, 'C', 3, 3, "kept", "/home/photos/a.jpg"},
        {"Ctrl+X without a selection", VK_CONTROL, 'X', 3, 3, "kept", "/home/photos/a.jpg"},
        {"C alone is typed, not copied", 0, 'C', 0, 5, "kept", "/home/photos/a.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::SetClipboardText("kept"));
        MakeEdit(ES_AUTOHSCROLL, "/home/photos/a.jpg", c.selStart, c.selEnd);
        Press(c.modifier, c.key);
        EXPECT_EQ(Clipboard(), c.clipboard);
        EXPECT_EQ(edit.GetWindowText(), c.text);
        EXPECT_EQ(parent.codes.size(), std::string(c.text) == "/home/photos/a.jpg" ? 0u : 1u) << "EN_CHANGE";
    }
}

TEST_F(EditClipboard, PasteReplacesTheSelectionAsTypedTextWould)
{
    struct Case {
        const char* name;
        UINT style;
        int limit;
        const char* clipboard;
        const char* expected;
        int caret;
    } cases[] = {
        // "/old/x.jpg" with "old" selected.
        {"the selection's place", ES_AUTOHSCROLL, 0, "new/folder", "/new/folder/x.jpg", 11},
        {"a line feed ends a single line", ES_AUTOHSCROLL, 0, "a\nb\n", "/a/x.jpg", 2},
        {"a carriage return too", ES_AUTOHSCROLL, 0, "a\r\nb", "/a/x.jpg", 2},
        {"several lines keep their breaks", ES_MULTILINE, 0, "a\r\nb\rc\n", "/a\nb\nc\n/x.jpg", 7},
        {"a tab is a space, other control characters are left out", ES_AUTOHSCROLL, 0, "a\tb\x7f\xC2\x85" "c",
         "/a bc/x.jpg", 5},
        {"a byte that is not UTF-8 is U+FFFD", ES_AUTOHSCROLL, 0, "a\xFF" "b\xE2\x82", "/a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD/x.jpg", 12},
        {"the limit cuts the paste", ES_AUTOHSCROLL, 12, "abcdef", "/abcde/x.jpg", 6},
        {"never inside a character", ES_AUTOHSCROLL, 12, "abcd\xC3\xA9" "f", "/abcd/x.jpg", 5},
        {"UTF-8 is taken whole", ES_AUTOHSCROLL, 0, "\xC3\x89t\xC3\xA9", "/\xC3\x89t\xC3\xA9/x.jpg", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::SetClipboardText(c.clipboard));
        MakeEdit(c.style, "/old/x.jpg", 1, 4, c.limit);
        Press(VK_CONTROL, 'V');
        EXPECT_EQ(edit.GetWindowText(), c.expected);
        EXPECT_EQ(Selection(), (std::pair{c.caret, c.caret}));
        EXPECT_EQ(parent.codes, std::vector<UINT>{EN_CHANGE});
        EXPECT_EQ(Clipboard(), c.clipboard) << "a paste leaves the clipboard as it is";
    }

    // Shift+Insert pastes too; a paste of nothing changes nothing and tells nobody.
    ASSERT_TRUE(platform::SetClipboardText("b"));
    MakeEdit(ES_AUTOHSCROLL, "a", 1, 1);
    Press(VK_SHIFT, platform::VK_INSERT);
    EXPECT_EQ(edit.GetWindowText(), "ab");
    ASSERT_TRUE(platform::SetClipboardText("\n"));
    MakeEdit(ES_AUTOHSCROLL, "a", 1, 1);
    Press(VK_CONTROL, 'V');
    EXPECT_EQ(edit.GetWindowText(), "a");
    EXPECT_TRUE(parent.codes.empty());
}

TEST_F(EditClipboard, APasteThatWasCutSaysSoUnderTheEdit)
{
    const std::string umlaut = "\xC3\xBC";
    const struct {
        const char* name;
        int limit; // 0: the edit's own, -1: none
        std::string clipboard;
        std::size_t kept; // bytes
        const char* said; // the count of characters in the notice; none when empty
    } cases[] = {
        {"100 KB into the edit's own limit", 0, std::string(100 * 1024, 'x'), 30000, "30000"},
        {"two-byte letters count as one", 0, [&] { std::string t; for (int i = 0; i < 20000; ++i) t += umlaut; return t; }(),
         30000, "15000"},
        {"more than the program takes of a clipboard", -1, std::string(platform::kClipboardTextMost + 10, 'x'),
         platform::kClipboardTextMost, "1048576"},
        {"a paste that fits says nothing", 0, "portrait", 8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::SetClipboardText(c.clipboard));
        MakeEdit(ES_AUTOHSCROLL, "", 0, 0, c.limit > 0 ? c.limit : 0);
        if (c.limit < 0)
            edit.LimitText(0);
        parent.cutPastes = 0;
        Press(VK_CONTROL, 'V');
        EXPECT_EQ(edit.GetWindowText().size(), c.kept);
        const std::string said = c.said;
        EXPECT_EQ(parent.cutPastes, said.empty() ? 0 : 1) << "EN_MAXTEXT";
        if (said.empty()) {
            EXPECT_EQ(edit.NoticeShown(), "");
            continue;
        }
        EXPECT_NE(edit.NoticeShown().find(" " + said + " "), std::string::npos) << edit.NoticeShown();
        Press(0, VK_END); // the next key takes the notice away
        EXPECT_EQ(edit.NoticeShown(), "");
    }
}

TEST_F(EditClipboard, TheCaretStepsOverAPastedCharacterWhole)
{
    ASSERT_TRUE(platform::SetClipboardText("\xC3\xA9"));
    MakeEdit(ES_AUTOHSCROLL, "ab", 1, 1);
    Press(VK_CONTROL, 'V');
    ASSERT_EQ(edit.GetWindowText(), "a\xC3\xA9" "b");
    Press(0, VK_LEFT);
    EXPECT_EQ(Selection(), (std::pair{1, 1}));
    Press(0, VK_RIGHT);
    EXPECT_EQ(Selection(), (std::pair{3, 3}));
    Press(VK_SHIFT, VK_LEFT);
    Press(VK_CONTROL, 'C');
    EXPECT_EQ(Clipboard(), "\xC3\xA9");
    platform::InputChar(8, 0); // Backspace
    Pump();
    EXPECT_EQ(edit.GetWindowText(), "ab");
    edit.SetSel(1, 1);
    ASSERT_TRUE(platform::SetClipboardText("\xC3\xA9"));
    Press(VK_CONTROL, 'V');
    edit.SetSel(1, 1);
    Press(0, VK_DELETE);
    EXPECT_EQ(edit.GetWindowText(), "ab");
}

TEST_F(EditClipboard, TheEditableComboBoxPastesWithinItsLimit)
{
    platform::appkit::CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL, {10, 80, 210, 110}, &parent, 8));
    combo.AddString("Warm");
    combo.LimitText(8);
    combo.SetCurSel(0);
    platform::SetFocus(combo.GetEditCtrl()->m_hWnd);
    combo.GetEditCtrl()->SetSel(0, -1);
    Pump();
    parent.codes.clear();
    ASSERT_TRUE(platform::SetClipboardText("Evening light\nsecond line"));
    Press(VK_CONTROL, 'V');
    EXPECT_EQ(combo.GetWindowText(), "Evening ");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "the pasted text, not an item, is what it holds";
    EXPECT_EQ(parent.codes, std::vector<UINT>{CBN_EDITCHANGE});
    combo.GetEditCtrl()->SetSel(0, 7);
    Press(VK_CONTROL, 'X');
    EXPECT_EQ(Clipboard(), "Evening");
    EXPECT_EQ(combo.GetWindowText(), " ");
    combo.DestroyWindow();
}

} // namespace
