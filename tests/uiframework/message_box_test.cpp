// The message box: buttons, picture, sound, default button and result of each kind of flags,
// its keyboard and close rules, the don't-ask-again flag, and its layout at two DPIs.
#include "uiframework/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/window/control_paint.h"
#include "platform/window/gdi_text.h"
#include "platform/window/input.h"
#include "platform/window/sound.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using Step = std::function<void(CMessageBox&)>;

void Key(UINT key)
{
    platform::InputKey(key, true, 0);
    platform::InputKey(key, false, 0);
}
const Step kTab = [](CMessageBox&) { Key(VK_TAB); };
const Step kReturn = [](CMessageBox&) { Key(VK_RETURN); };
const Step kEscape = [](CMessageBox&) { Key(VK_ESCAPE); };
const Step kClose = [](CMessageBox& box) { box.PostMessage(WM_CLOSE); };

class MessageBox : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        platform::SetSoundOutputForTesting(false);
        platform::TakePlayedSoundsForTesting();
        // No theme: every picture is the drawn one, which the test can compare with.
        platform::SetIconThemeFoldersForTesting({::testing::TempDir() + "no-icon-theme"});
        localization::dictionary& texts = localization::GetDictionary();
        for (const char* key : {"IDS_OK", "IDS_CANCEL", "IDS_ABORT", "IDS_RETRY", "IDS_IGNORE", "IDS_YES", "IDS_NO",
                                "IDS_CLOSE", "IDS_HELP", "IDS_TRYAGAIN", "IDS_CONTINUE"})
            texts[key] = std::string(key + 4);
        texts["IDS_MSG_DONT_ASK_AGAIN"] = "Do not ask again";
        platform::appkit::SetAppName("Morvane");
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::SetIconThemeFoldersForTesting({});
        FrameworkWindowTest::TearDown();
    }
    // Shows the box; each idle turn runs the next step (after `watch`), and a script that
    // runs out ends the box with -99.
    static std::intptr_t Run(CMessageBox& box, UINT flags, std::deque<Step> steps,
                             std::function<void(CMessageBox&)> watch = {})
    {
        int idle = 0;
        platform::appkit::SetModalIdleHook([&](HWND) {
            if (watch)
                watch(box);
            if (!steps.empty()) {
                Step step = steps.front();
                steps.pop_front();
                step(box);
            } else if (++idle > 3) {
                box.EndDialog(-99);
            }
        });
        const std::intptr_t result = box.Show(flags);
        platform::appkit::SetModalIdleHook({});
        return result;
    }
    static std::vector<int> Visible(CMessageBox& box)
    {
        std::vector<int> ids;
        for (int id = 1; id <= kMessageBoxButtonCount; ++id)
            if (platform::IsWindowVisible(box.buttons[id - 1].m_hWnd) &&
                platform::IsWindowEnabled(box.buttons[id - 1].m_hWnd))
                ids.push_back(id);
        return ids;
    }
};

struct FlagCase {
    const char* name;
    UINT flags;
    std::vector<int> buttons; // left to right
    const char* sound;
    int picture;
    std::vector<Step> steps;
    std::intptr_t result;
    int focused = 0; // the default button, with the focus; 0: the first
};

TEST_F(MessageBox, EachKindShowsItsButtonsPictureAndSoundAndEndsAsTheKeyboardSays)
{
    const FlagCase cases[] = {
        {"flags 0: OK, information, default sound", 0x00, {IDOK}, "bell", IDI_ASTERISK, {kReturn}, IDOK},
        {"0x24: the close box answers No", 0x24, {IDYES, IDNO}, "dialog-question", IDI_QUESTION, {kClose}, IDNO},
        {"0x24: Tab moves to No", 0x24, {IDYES, IDNO}, "dialog-question", IDI_QUESTION, {kTab, kReturn}, IDNO},
        {"0x24: Escape does nothing without Cancel", 0x24, {IDYES, IDNO}, "dialog-question", IDI_QUESTION,
         {kEscape, kReturn}, IDYES},
        {"type 6: Cancel comes first, so Enter cancels", 0x06, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, "bell",
         IDI_ASTERISK, {kReturn}, IDCANCEL},
        {"0x31: Escape cancels", 0x31, {IDOK, IDCANCEL}, "dialog-warning", IDI_EXCLAMATION, {kEscape}, IDCANCEL},
        {"0x12: the close box answers Ignore", 0x12, {IDABORT, IDRETRY, IDIGNORE}, "dialog-error", IDI_HAND,
         {kClose}, IDIGNORE},
        {"0x43: the close box answers Cancel", 0x43, {IDYES, IDNO, IDCANCEL}, "dialog-information", IDI_ASTERISK,
         {kClose}, IDCANCEL},
        {"0x05: Retry first", 0x05, {IDRETRY, IDCANCEL}, "bell", IDI_ASTERISK, {kReturn}, IDRETRY},
        {"0x10: the close box answers OK", 0x10, {IDOK}, "dialog-error", IDI_HAND, {kClose}, IDOK},
        {"type 9: no buttons, the close box does nothing", 0x09, {}, "bell", IDI_ASTERISK, {kClose, kReturn}, -99},
        {"0x124: No is the default, so Enter answers No", 0x124, {IDYES, IDNO}, "dialog-question", IDI_QUESTION,
         {kReturn}, IDNO, IDNO},
        {"0x124: Tab from No moves to Yes", 0x124, {IDYES, IDNO}, "dialog-question", IDI_QUESTION, {kTab, kReturn},
         IDYES, IDNO},
        {"0x203: the third, Cancel, is the default", 0x203, {IDYES, IDNO, IDCANCEL}, "bell", IDI_ASTERISK,
         {kReturn}, IDCANCEL, IDCANCEL},
        {"0x200 names no shown button: the first is the default", 0x200, {IDOK}, "bell", IDI_ASTERISK, {kReturn},
         IDOK},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBox box;
        box.SetText("Question?");
        std::vector<int> shown;
        std::intptr_t focus = 0;
        LRESULT defId = 0;
        bool seen = false;
        const std::intptr_t result = Run(box, c.flags, {c.steps.begin(), c.steps.end()}, [&](CMessageBox& b) {
            if (seen)
                return;
            seen = true;
            shown = Visible(b);
            focus = platform::GetWindowLongPtr(platform::GetFocus(), GWLP_ID);
            defId = b.SendMessage(DM_GETDEFID);
        });
        EXPECT_EQ(result, c.result);
        std::vector<int> sorted = c.buttons;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(shown, sorted);
        EXPECT_EQ(box.shownButtons, c.buttons);
        if (!c.buttons.empty()) {
            const int focused = c.focused ? c.focused : c.buttons.front();
            EXPECT_EQ(focus, focused) << "the default button has the focus";
            EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(defId)), focused) << "and is the default";
        }
        EXPECT_EQ(platform::TakePlayedSoundsForTesting(), std::vector<std::string>{c.sound});
        platform::ICONBITS expected;
        ASSERT_TRUE(platform::GetIconBits(platform::LoadIcon(c.picture), expected));
        ASSERT_TRUE(box.iconBitmap);
        EXPECT_EQ(box.iconPixels, expected.pixels) << "the picture of the flags";
    }
}

TEST_F(MessageBox, ButtonsCarryTheirDictionaryCaptionsAndAMissingKeyShowsItself)
{
    localization::GetDictionary().erase("IDS_NO");
    CMessageBox box;
    box.SetText("Sure?");
    std::string yes, no, title;
    Run(box, 0x04, {kReturn}, [&](CMessageBox& b) {
        yes = b.buttons[IDYES - 1].GetWindowText();
        no = b.buttons[IDNO - 1].GetWindowText();
        title = b.GetWindowText();
    });
    EXPECT_EQ(yes, "YES");
    EXPECT_EQ(no, "IDS_NO");
    EXPECT_EQ(title, "Morvane");
}

TEST_F(MessageBox, TheDontAskAgainBoxStartsFromTheFlagAndWritesItBack)
{
    struct Case {
        std::int32_t start;
        bool click;
        Step end;
        std::int32_t after;
    };
    const Case cases[] = {
        {1, true, kReturn, 0}, // starts checked; unchecking and pressing a button writes 0
        {1, false, kClose, 1},
        {0, true, kClose, 1},
        {0, false, kReturn, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.click ? " clicked" : ""));
        std::int32_t flag = c.start;
        CMessageBox box;
        box.SetText("Replace the file?");
        box.flag = &flag;
        int checkedAtStart = -1;
        std::deque<Step> steps;
        if (c.click)
            steps.push_back([](CMessageBox& b) { b.checkBox.SendMessage(BM_CLICK); });
        steps.push_back(c.end);
        Run(box, MB_OKCANCEL, steps, [&](CMessageBox& b) {
            if (checkedAtStart < 0)
                checkedAtStart = b.checkBox.GetCheck();
        });
        EXPECT_EQ(checkedAtStart, c.start);
        EXPECT_EQ(flag, c.after);
    }
}

TEST_F(MessageBox, TheTextIsCutIntoLinesAtEveryLineFeed)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"two\nlines\n", {"two", "lines", ""}},
        {"keeps\r\nreturns", {"keeps\r", "returns"}},
    };
    for (const auto& c : cases) {
        CMessageBox box;
        box.SetText(c.text);
        EXPECT_EQ(box.lines, c.lines) << c.text;
    }
}

struct Layout {
    RECT client;
    RECT text;
    int iconX, iconY, iconSide;
    RECT firstButton;
};

Layout Measure(CMessageBox& box)
{
    Layout l{};
    platform::GetClientRect(box.m_hWnd, l.client);
    l.text = box.textRect;
    l.iconX = box.iconX;
    l.iconY = box.iconY;
    l.iconSide = box.iconWidth;
    const int first = box.shownButtons.front();
    platform::GetWindowRect(box.buttons[first - 1].m_hWnd, l.firstButton);
    POINT origin{0, 0};
    platform::ClientToScreen(box.m_hWnd, origin);
    l.firstButton = OffsetRect(l.firstButton, -origin.x, -origin.y);
    return l;
}

TEST_F(MessageBox, TheLayoutFollowsTheMetricsOfItsDpi)
{
    for (unsigned dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        platform::SetMonitors({{"ONLY", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, dpi, ""}});
        const UI_METRICS* m = GetUIMetrics(dpi, dpi);
        const std::string text = "Two lines that end\nin a line feed\n";
        CMessageBox box;
        box.SetText(text);
        Layout l{};
        Run(box, 0x24, {kReturn}, [&](CMessageBox& b) { l = Measure(b); });
        const int margin = m->dialogMargin, icon = dpi == 96 ? 32 : 48;
        EXPECT_EQ(margin, dpi == 96 ? 8 : 12);
        EXPECT_EQ(l.iconSide, icon);
        EXPECT_EQ(l.iconX, margin);
        EXPECT_EQ(l.text.left, 2 * margin + icon);
        const int lineHeight = (l.text.bottom - l.text.top) / 3;
        EXPECT_EQ(l.text.bottom - l.text.top, 3 * lineHeight) << "three lines, the last one empty";
        EXPECT_EQ(lineHeight, platform::ControlPainter::LineHeight(m->fonts[5]));
        const int content = std::max(3 * lineHeight, icon);
        EXPECT_EQ(l.client.bottom, content + 4 * margin + m->controlHeight);
        const int row = 2 * (m->wideButtonWidth + margin) - margin;
        EXPECT_EQ(l.client.right, icon + 3 * margin + std::max<int>(l.text.right - l.text.left, row));
        EXPECT_EQ(l.firstButton.right - l.firstButton.left, m->wideButtonWidth);
        EXPECT_EQ(l.firstButton.bottom - l.firstButton.top, m->controlHeight);
        EXPECT_EQ(l.firstButton.top, l.client.bottom - m->controlHeight - margin);
        EXPECT_EQ(l.firstButton.left, (l.client.right - row) / 2);
    }
}

TEST_F(MessageBox, AShortTextIsCentredOnThePictureAndATallOneMovesThePictureDown)
{
    CMessageBox shortBox;
    shortBox.SetText("Short");
    Layout s{};
    Run(shortBox, 0, {kReturn}, [&](CMessageBox& b) { s = Measure(b); });
    const int line = s.text.bottom - s.text.top;
    EXPECT_EQ(s.iconY, 8);
    EXPECT_EQ(s.text.top, 8 + (32 - line) / 2);

    CMessageBox tallBox;
    tallBox.SetText("1\n2\n3\n4\n5\n6");
    Layout t{};
    Run(tallBox, 0, {kReturn}, [&](CMessageBox& b) { t = Measure(b); });
    const int textHeight = t.text.bottom - t.text.top;
    ASSERT_GT(textHeight, 32);
    EXPECT_EQ(t.text.top, 8);
    EXPECT_EQ(t.iconY, 8 + (textHeight - 32) / 2);
}

TEST_F(MessageBox, ShowMessageBoxDisablesTheMainWindowWhileItRuns)
{
    windowtest::CountingWnd main;
    ASSERT_TRUE(main.CreateWnd(WS_VISIBLE | WS_POPUP, {100, 100, 600, 500}, "Main", 0, 0));
    platform::appkit::SetMainWnd(&main);
    bool enabledWhileRunning = true;
    HWND owner = 0;
    int turns = 0;
    platform::appkit::SetModalIdleHook([&](HWND modal) {
        if (turns++ == 0) {
            enabledWhileRunning = platform::IsWindowEnabled(main.m_hWnd);
            owner = platform::GetWindow(modal, GW_OWNER);
            Key(VK_RETURN);
        }
    });
    std::int32_t flag = 0;
    EXPECT_EQ(ShowMessageBox("Saved.", MB_ICONINFORMATION, &flag), IDOK);
    platform::appkit::SetModalIdleHook({});
    platform::appkit::SetMainWnd(nullptr);
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_EQ(owner, main.m_hWnd);
    EXPECT_TRUE(platform::IsWindowEnabled(main.m_hWnd));
}

} // namespace
