// Typing into an edit headless, the characters handed in as a display hands them: every
// character a keyboard layout or an input method types goes in and no control character does,
// and the caret, Backspace and Delete step over whole characters whatever bytes they take.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <utility>

#include "platform/appkit/edit.h"
#include "platform/appkit/message_loop.h"
#include "platform/appkit/wnd.h"
#include "platform/window/backend.h"
#include "platform/window/input.h"
#include "platform/window/key_names.h"
#include "platform/window/monitor.h"
#include "platform/window/x11_keyboard_text.h"

namespace {

using platform::appkit::CEdit;

TEST(KeyboardText, TypesItsCharactersButTheControlOnes)
{
    const struct {
        const char* text;
        std::u32string typed;
    } cases[] = {
        {"aZ 1", U"aZ 1"},
        {"\xC3\xBC\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80", U"\u00FC\u20AC\u6F22\U0001F600"},
        {"\r\b\x1B", U"\r\b\x1B"}, // Enter, Backspace, Escape
        {"\t\n\x01\x7F\xC2\x85", U""},
        {"a\xFFz\xC3", U"az"}, // bytes that are not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::TypedCharacters(c.text), c.typed) << c.text;
}

TEST(KeyboardText, AKeysymTypesItsOwnCharacterWithoutAnInputMethod)
{
    const struct {
        unsigned long keysym;
        char32_t character;
    } cases[] = {
        {XK_a, 'a'},       {XK_udiaeresis, 0xFC}, {XK_EuroSign, 0x20AC}, {0x1006F22, 0x6F22},
        {XK_KP_5, '5'},    {XK_Return, '\r'},     {XK_dead_acute, 0},    {XK_Shift_L, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::KeysymCharacter(c.keysym), c.character) << std::hex << c.keysym;
}

class EditTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::SetMonitors({});
        ASSERT_TRUE(platform::appkit::RegisterWndClass("EditTypingTestWnd", 0, IDC_ARROW));
        ASSERT_TRUE(parent.CreateEx(0, "EditTypingTestWnd", "", WS_VISIBLE | WS_POPUP, {100, 100, 500, 300}, 0, 0));
    }
    void TearDown() override
    {
        edit.DestroyWindow();
        parent.DestroyWindow();
        Pump();
    }
    void MakeEdit(const std::string& text, int caret)
    {
        if (edit.m_hWnd)
            edit.DestroyWindow();
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, {10, 10, 300, 40}, &parent, 5));
        edit.SetWindowText(text);
        edit.SetSel(caret, caret);
        platform::SetFocus(edit.m_hWnd);
        Pump();
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    static void Press(UINT key)
    {
        platform::InputKey(key, true, 0);
        platform::InputKey(key, false, 0);
        Pump();
    }
    int Caret() const
    {
        int start = -1, end = -1;
        edit.GetSel(start, end);
        return start == end ? end : -1;
    }

    platform::appkit::CWnd parent;
    CEdit edit;
};

TEST_F(EditTyping, EveryCharacterALayoutOrAnInputMethodTypesGoesIn)
{
    const struct {
        const char* name;
        std::u32string keys;  // characters of single keys, or
        std::string composed; // the text an input method composed or committed
        std::string expected;
    } cases[] = {
        {"ASCII", U"Team 1", "", "Team 1"},
        {"\u00FC of a German layout", U"\u00FC", "", "\xC3\xBC"},
        {"\u00E9 from a dead key", U"", "\xC3\xA9", "\xC3\xA9"},
        {"the euro sign", U"\u20AC", "", "\xE2\x82\xAC"},
        {"a word an input method committed", U"", "\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97"},
        {"beyond the first plane", U"\U0001F600", "", "\xF0\x9F\x98\x80"},
        // Tab, delete, a C1 control, a surrogate's code point, beyond Unicode.
        {"no control character or non-character", U"\t\x7F\x85\xD800\x110000", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEdit("", 0);
        for (const char32_t key : c.keys)
            platform::InputChar(key, 0);
        platform::InputText(c.composed, 0);
        Pump();
        EXPECT_EQ(edit.GetWindowText(), c.expected);
        EXPECT_EQ(Caret(), static_cast<int>(c.expected.size()));
    }
}

TEST_F(EditTyping, CaretBackspaceAndDeleteStepOverWholeCharacters)
{
    // a, ü, €, 漢, an emoji, b: one to four bytes each, their boundaries at these offsets.
    const std::string text = "a\xC3\xBC\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80" "b";
    const int boundaries[] = {0, 1, 3, 6, 9, 13, 14};
    MakeEdit(text, 14);
    for (int i = 5; i >= 0; --i) {
        Press(VK_LEFT);
        EXPECT_EQ(Caret(), boundaries[i]);
    }
    for (int i = 1; i <= 6; ++i) {
        Press(VK_RIGHT);
        EXPECT_EQ(Caret(), boundaries[i]);
    }

    const struct {
        const char* name;
        int caret;
        bool backspace; // else Delete
        std::string left;
        int caretAfter;
    } cases[] = {
        {"Backspace after the emoji", 13, true, "a\xC3\xBC\xE2\x82\xAC\xE6\xBC\xA2" "b", 9},
        {"Backspace after \u00FC", 3, true, "a\xE2\x82\xAC\xE6\xBC\xA2\xF0\x9F\x98\x80" "b", 1},
        {"Delete before \u20AC", 3, false, "a\xC3\xBC\xE6\xBC\xA2\xF0\x9F\x98\x80" "b", 3},
        {"Delete before the emoji", 9, false, "a\xC3\xBC\xE2\x82\xAC\xE6\xBC\xA2" "b", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEdit(text, c.caret);
        if (c.backspace) {
            platform::InputChar('\b', 0);
            Pump();
        } else {
            Press(VK_DELETE);
        }
        EXPECT_EQ(edit.GetWindowText(), c.left);
        EXPECT_EQ(Caret(), c.caretAfter);
    }
}

} // namespace
