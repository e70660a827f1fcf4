// The one-line text dialog: when OK is enabled, what OK does with blank, refused and
// unchanged texts, the drop-down form's suggestions, and the layout at two DPIs.
#include "uiframework/text_input_dlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/window/message_box_flags.h"
#include "tests/uiframework/dialog_script.h"
#include "tests/uiframework/window_fixture.h"

namespace {

using namespace CVCTRL;
using dialogscript::KeyStep;
using dialogscript::Step;
using dialogscript::TypeStep;

constexpr const char* kRefused = "\\/:*?\"<>|";

HWND Item(HWND modal, int id)
{
    auto* dialog = dynamic_cast<platform::appkit::CDialog*>(platform::appkit::CWnd::FromHandlePermanent(modal));
    return dialog ? dialog->GetDlgItemHandle(id) : HWND(0);
}

// The dialog with its message box answered here.
class TestInputDlg : public CTextInputDlg {
public:
    std::vector<std::string> messages;
    std::vector<UINT> messageFlags;

protected:
    std::intptr_t ShowMessage(const std::string& message, UINT flags) override
    {
        messages.push_back(message);
        messageFlags.push_back(flags);
        return IDOK;
    }
};

class TextInputDialog : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        localization::dictionary& texts = localization::GetDictionary();
        texts["IDS_OK"] = "OK";
        texts["IDS_CANCEL"] = "Cancel";
        texts["IDS_MSG_ILLEGAL_TEXT"] = "Not allowed: %s";
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        FrameworkWindowTest::TearDown();
    }
    static Step OkEnabled(std::vector<bool>& seen)
    {
        return [&seen](HWND modal) {
            seen.push_back(platform::IsWindowEnabled(Item(modal, IDOK)));
        };
    }
};

TEST_F(TextInputDialog, OkFollowsTheTextAndEndsAsItsRulesSay)
{
    struct Case {
        const char* name;
        std::string initial;
        bool cancelWhenUnchanged;
        std::vector<std::string> typed; // each typed in one step, OK's state noted after it
        std::vector<bool> okEnabled;    // at the start, then after each typed step
        std::intptr_t result;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"an empty start keeps OK off until something is typed", "", true, {"soft"}, {false, true}, IDOK, "soft"},
        {"blanks count as empty", "", true, {"   "}, {false, false}, dialogscript::kScriptRanOut, ""},
        {"a leading space is kept", "", true, {" soft"}, {false, true}, IDOK, " soft"},
        {"every letter a layout types", "", true, {"Team \xC3\xBC photo \xE2\x82\xAC"}, {false, true}, IDOK,
         "Team \xC3\xBC photo \xE2\x82\xAC"},
        {"the unchanged name cancels", "soft", true, {}, {true}, IDCANCEL, ""},
        {"the name in another case is a change", "soft", true, {"SOFT"}, {true, true}, IDOK, "SOFT"},
        {"unchanged accepted when the caller says so", "New Preset", false, {}, {true}, IDOK, "New Preset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestInputDlg dialog;
        dialog.initialText = c.initial;
        dialog.cancelWhenUnchanged = c.cancelWhenUnchanged;
        dialog.illegalCharacters = kRefused;
        std::vector<bool> seen;
        std::deque<Step> steps{OkEnabled(seen)};
        for (const std::string& typed : c.typed) {
            steps.push_back(TypeStep(typed)); // the initial text is selected: typing replaces it
            steps.push_back(OkEnabled(seen));
        }
        steps.push_back(KeyStep(VK_RETURN));
        const std::intptr_t result = dialogscript::RunScript([&] { return dialog.DoModal(); }, steps);
        EXPECT_EQ(seen, c.okEnabled);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.text, c.text);
        EXPECT_TRUE(dialog.messages.empty());
    }
}

TEST_F(TextInputDialog, ARefusedCharacterShowsTheListAndKeepsTheDialogOpen)
{
    TestInputDlg dialog;
    dialog.title = "Preset name";
    dialog.illegalCharacters = kRefused;
    std::string title;
    const std::intptr_t result = dialogscript::RunScript(
        [&] { return dialog.DoModal(); },
        {[&](HWND modal) { title = platform::GetWindowText(modal); }, TypeStep("a/b"), KeyStep(VK_RETURN),
         TypeStep("\b\b-b"), KeyStep(VK_RETURN)});
    EXPECT_EQ(title, "Preset name");
    ASSERT_EQ(dialog.messages, std::vector<std::string>{"Not allowed: \\ / : * ? \" < > |"});
    EXPECT_EQ(dialog.messageFlags, std::vector<UINT>{MB_ICONINFORMATION});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.text, "a-b");
}

TEST_F(TextInputDialog, RefusedCharactersAreWholeCharactersOfAnyLength)
{
    const struct {
        std::string text, refused;
        bool holds;
    } cases[] = {
        {"soft", kRefused, false},        {"a|b", kRefused, true},         {"", kRefused, false},
        {"caf\xC3\xA9", "\xC3\xA9", true}, {"\xC3\xA8", "\xC3\xA9", false}, {"x", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsRefusedCharacter(c.text, c.refused), c.holds) << c.text << " / " << c.refused;
    EXPECT_EQ(ListRefusedCharacters("a\xC3\xA9|"), "a \xC3\xA9 |");
}

TEST_F(TextInputDialog, TheDropDownFormOffersTheSuggestionsAndReturnsThePickedOne)
{
    const std::vector<std::string> names{"Evening", "Soft skin", "Warm"};
    TestInputDlg dialog;
    dialog.initialText = "New Preset";
    dialog.cancelWhenUnchanged = false;
    dialog.suggestions = &names;
    int offered = 0;
    std::string shown;
    const std::intptr_t result = dialogscript::RunScript(
        [&] { return dialog.DoModal(); },
        {[&](HWND) {
             offered = dialog.combo.GetCount();
             shown = dialog.combo.GetWindowText();
         },
         KeyStep(VK_F4), KeyStep(VK_DOWN), KeyStep(VK_DOWN), KeyStep(VK_RETURN), KeyStep(VK_RETURN)});
    EXPECT_EQ(offered, 3);
    EXPECT_EQ(shown, "New Preset");
    EXPECT_EQ(dialog.edit.m_hWnd, HWND(0)) << "no plain edit in the drop-down form";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.text, "Soft skin");
}

TEST_F(TextInputDialog, TheLayoutFollowsTheMetricsOfItsDpi)
{
    struct Case {
        unsigned dpi;
        int width;
        int clientWidth; // content = max(margin + 2 buttons, the width scaled)
        int margin;
    };
    const Case cases[] = {
        {96, 150, 8 + 168 + 8, 8},    // the buttons' row is wider than 150
        {96, 200, 8 + 200 + 8, 8},    // a wide field
        {144, 150, 12 + 252 + 12, 12}, // 225 scaled, the buttons' 252 wider
        {144, 200, 12 + 300 + 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI, width " << c.width);
        platform::SetMonitors({{"ONLY", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, c.dpi, ""}});
        const UI_METRICS* m = GetUIMetrics(c.dpi, c.dpi);
        const int row = m->controlHeight, button = m->wideButtonWidth;
        TestInputDlg dialog;
        dialog.width = c.width;
        RECT client{}, field{}, ok{}, cancel{};
        const auto inClient = [&](HWND modal, int id) {
            RECT r;
            platform::GetWindowRect(Item(modal, id), r);
            POINT origin{0, 0};
            platform::ClientToScreen(modal, origin);
            return OffsetRect(r, -origin.x, -origin.y);
        };
        dialogscript::RunScript([&] { return dialog.DoModal(); },
                                {[&](HWND modal) {
                                     platform::GetClientRect(modal, client);
                                     field = inClient(modal, kTextInputFieldId);
                                     ok = inClient(modal, IDOK);
                                     cancel = inClient(modal, IDCANCEL);
                                 },
                                 KeyStep(VK_ESCAPE)});
        EXPECT_EQ(client.right, c.clientWidth);
        EXPECT_EQ(client.bottom, 3 * c.margin + 2 * row);
        EXPECT_EQ(field, (RECT{c.margin, c.margin, c.clientWidth - c.margin, c.margin + row}));
        const int top = 2 * c.margin + row;
        EXPECT_EQ(cancel, (RECT{c.clientWidth - c.margin - button, top, c.clientWidth - c.margin, top + row}));
        EXPECT_EQ(ok, OffsetRect(cancel, -(button + c.margin), 0));
        EXPECT_EQ(ok.left, c.width * int(c.dpi) / 96 > c.margin + 2 * button ? c.clientWidth - 2 * (button + c.margin) : c.margin);
    }
}

} // namespace
