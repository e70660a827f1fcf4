// The groups dialog of a new or updated preset (its boxes, the mask it gives back, its layout
// at two DPIs), and the preset manager's questions answered by the program's dialogs.
#include "app/create_preset_dlg.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/preset_questions.h"
#include "foundation/dictionary.h"
#include "platform/appkit/app.h"
#include "platform/appkit/file_dialog.h"
#include "platform/window/message_box_flags.h"
#include "platform/window/sound.h"
#include "platform/window/system_metrics.h"
#include "uiframework/text_fit.h"
#include "tests/uiframework/dialog_script.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/text_input_dlg.h"

namespace {

using dialogscript::KeyStep;
using dialogscript::RunScript;
using dialogscript::Step;
using dialogscript::TypeStep;

class PresetDialogs : public windowtest::FrameworkWindowTest {
protected:
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        platform::SetSoundOutputForTesting(false);
        platform::appkit::ClearDialogAnswersForTesting();
        localization::dictionary& texts = localization::GetDictionary();
        for (const auto& [key, text] : std::vector<std::pair<const char*, const char*>>{
                 {"IDS_OK", "OK"},
                 {"IDS_CANCEL", "Cancel"},
                 {"IDS_YES", "Yes"},
                 {"IDS_NO", "No"},
                 {"IDS_CREATE_PRESET", "Create Preset"},
                 {"IDS_UPDATE_PRESET", "Update Preset"},
                 {"IDS_PRESET_NAME_TITLE", "Preset Name"},
                 {"IDS_PRESET_EXPORT_TITLE", "Export Presets"},
                 {"IDS_PRESET_IMPORT_TITLE", "Import Presets"},
                 {"IDS_MSG_ILLEGAL_TEXT", "Not allowed: %s"},
                 {"IDS_MAKEOVERADJUSTPANEL_SKIN_DETAILS_TITLE", "Skin Details"},
                 {"IDS_MAKEOVERADJUSTPANEL_SKIN_COLOR_TITLE", "Skin Color"},
                 {"IDS_MAKEOVERADJUSTPANEL_FACE_CONTOUR_TITLE", "Face Contour"},
                 {"IDS_FACIAL_FEATURES", "Facial Features"},
                 {"IDS_STEP_RESHAPE", "Reshape"}})
            texts[key] = text;
    }
    void TearDown() override
    {
        platform::appkit::SetModalIdleHook({});
        platform::appkit::ClearDialogAnswersForTesting();
        FrameworkWindowTest::TearDown();
    }
    static Step Click(int id)
    {
        return [id](HWND modal) {
            auto* dialog = dynamic_cast<platform::appkit::CDialog*>(platform::appkit::CWnd::FromHandlePermanent(modal));
            ASSERT_NE(dialog, nullptr);
            platform::SendMessage(dialog->GetDlgItemHandle(id), BM_CLICK, 0, 0);
        };
    }
};

TEST_F(PresetDialogs, TheBoxesShowTheMaskAndOkGivesTheTickedGroups)
{
    struct Case {
        const char* name;
        std::int32_t mask;
        bool updateMode;
        std::vector<int> clicks; // box ids, then the button that ends the dialog
        std::vector<int> ticked; // box ids ticked at the start
        std::intptr_t result;
        std::int32_t maskAfter;
    };
    const Case cases[] = {
        {"a new preset starts with every group", 0x37, false, {IDOK}, {1000, 1001, 1002, 1003, 1004}, IDOK, 0x37},
        {"no box ticked gives 0", 0x37, false, {1000, 1001, 1002, 1003, 1004, IDOK}, {1000, 1001, 1002, 1003, 1004},
         IDOK, 0},
        {"the bit without a box is dropped", 0x0F, true, {IDOK}, {1000, 1001, 1003}, IDOK, 0x07},
        {"contour and reshape", 0x30, true, {1002, 1000, IDOK}, {1002, 1004}, IDOK, 0x11},
        {"Cancel keeps the mask", 0x10, true, {1000, IDCANCEL}, {1004}, IDCANCEL, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCreatePresetDlg dialog;
        dialog.mask = c.mask;
        dialog.updateMode = c.updateMode;
        std::vector<int> ticked;
        std::string title;
        std::deque<Step> steps{[&](HWND modal) {
            title = platform::GetWindowText(modal);
            for (std::size_t i = 0; i < dialog.boxes.size(); ++i)
                if (dialog.boxes[i].GetCheck() == BST_CHECKED)
                    ticked.push_back(CreatePresetBoxes()[i].id);
        }};
        for (int id : c.clicks)
            steps.push_back(Click(id));
        EXPECT_EQ(RunScript([&] { return dialog.DoModal(); }, steps), c.result);
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_EQ(dialog.mask, c.maskAfter);
        EXPECT_EQ(title, c.updateMode ? "Update Preset" : "Create Preset");
    }
}

TEST_F(PresetDialogs, TheGroupsLayoutFollowsTheMetricsAndTheWidestTexts)
{
    struct Case {
        unsigned dpi;
        std::array<int, 5> fitted;
        int left, right; // the columns' widths
    };
    const Case cases[] = {
        {96, {60, 70, 75, 90, 50}, 80, 90},     // the button width holds the left column
        {96, {120, 70, 75, 40, 50}, 120, 80},   // a long left text, the button width on the right
        {144, {100, 110, 105, 130, 90}, 120, 130},
        {144, {150, 110, 105, 100, 90}, 150, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
        const CVCTRL::UI_METRICS* m = CVCTRL::GetUIMetrics(c.dpi, c.dpi);
        const int M = m->dialogMargin, G = m->smallGap, B = m->wideButtonWidth, C = m->controlHeight,
                  T = m->textHeight;
        ASSERT_EQ(M, c.dpi == 96 ? 8 : 12);
        ASSERT_EQ(G, c.dpi == 96 ? 4 : 6);
        ASSERT_EQ(B, c.dpi == 96 ? 80 : 120);
        const CREATE_PRESET_LAYOUT l = LayoutCreatePreset(*m, c.fitted);
        EXPECT_EQ(l.clientWidth, 2 * M + c.left + c.right + C);
        EXPECT_EQ(l.clientHeight, C + 3 * T + 3 * M + 2 * G);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(l.boxes[static_cast<std::size_t>(row)],
                      (RECT{M, M + row * (T + G), M + c.left, M + row * (T + G) + T}));
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(l.boxes[static_cast<std::size_t>(3 + row)],
                      (RECT{M + c.left + C, M + row * (T + G), M + c.left + C + c.right, M + row * (T + G) + T}));
        const int top = 2 * M + 2 * (T + G) + T;
        EXPECT_EQ(l.cancel, (RECT{l.clientWidth - M - B, top, l.clientWidth - M, top + C}));
        EXPECT_EQ(l.ok, (RECT{l.cancel.left - G - B, top, l.cancel.left - G, top + C}));
        EXPECT_EQ(l.ok.bottom + M, l.clientHeight);
    }
}

TEST_F(PresetDialogs, TheDialogTakesTheLayoutOfItsBoxTexts)
{
    platform::SetMonitors({{"ONLY", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, 144, ""}});
    CCreatePresetDlg dialog;
    RECT client{};
    std::array<int, 5> fitted{};
    RECT reshape{};
    RunScript([&] { return dialog.DoModal(); },
              {[&](HWND modal) {
                   platform::GetClientRect(modal, client);
                   const int padding = platform::GetSystemMetrics(SM_CXMENUCHECK) / 2 + 1;
                   for (std::size_t i = 0; i < 5; ++i)
                       fitted[i] = CVCTRL::CalcTextWidth(&dialog.boxes[i], nullptr, nullptr, padding);
                   platform::GetWindowRect(dialog.boxes[4].m_hWnd, reshape);
                   POINT origin{0, 0};
                   platform::ClientToScreen(modal, origin);
                   reshape = OffsetRect(reshape, -origin.x, -origin.y);
               },
               KeyStep(VK_ESCAPE)});
    const CREATE_PRESET_LAYOUT expected = LayoutCreatePreset(*CVCTRL::GetUIMetrics(144, 144), fitted);
    EXPECT_GT(fitted[3], 0);
    EXPECT_EQ(client.right, expected.clientWidth);
    EXPECT_EQ(client.bottom, expected.clientHeight);
    EXPECT_EQ(reshape, expected.boxes[4]);
}

TEST_F(PresetDialogs, TheNameQuestionRunsTheTextDialogWithTheRequest)
{
    const PRESET_QUESTIONS questions = PresetDialogQuestions();
    PRESET_NAME_REQUEST request;
    request.text = "New Preset-2";
    request.unchangedCancels = false;
    request.choices = {"New Preset", "New Preset-1"};
    std::string title, name;
    int offered = 0;
    bool answered = false;
    RunScript(
        [&] {
            answered = questions.askName(request, name);
            return 0;
        },
        {[&](HWND modal) {
             title = platform::GetWindowText(modal);
             auto* dialog = dynamic_cast<CVCTRL::CTextInputDlg*>(platform::appkit::CWnd::FromHandlePermanent(modal));
             ASSERT_NE(dialog, nullptr);
             offered = dialog->combo.GetCount();
         },
         TypeStep("Soft?"), KeyStep(VK_RETURN),
         // the refusal's message box: its OK; the field has the focus back, its text selected
         KeyStep(VK_RETURN), TypeStep("Soft skin"), KeyStep(VK_RETURN)});
    EXPECT_EQ(title, "Preset Name");
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(answered);
    EXPECT_EQ(name, "Soft skin");

    // The unchanged name of a rename cancels.
    PRESET_NAME_REQUEST rename;
    rename.text = "soft";
    RunScript(
        [&] {
            answered = questions.askName(rename, name);
            return 0;
        },
        {KeyStep(VK_RETURN)});
    EXPECT_FALSE(answered);
}

TEST_F(PresetDialogs, MessagesAndGroupsGoThroughTheProgramsDialogs)
{
    const PRESET_QUESTIONS questions = PresetDialogQuestions();
    const struct {
        PRESET_MESSAGE_KIND kind;
        UINT flags;
        std::vector<Step> keys;
        bool answer;
    } cases[] = {
        {PRESET_MESSAGE_KIND::Error, MB_ICONHAND, {KeyStep(VK_RETURN)}, true},
        {PRESET_MESSAGE_KIND::Information, MB_ICONINFORMATION, {KeyStep(VK_RETURN)}, true},
        {PRESET_MESSAGE_KIND::Question, MB_YESNO | MB_ICONQUESTION, {KeyStep(VK_RETURN)}, true},
        {PRESET_MESSAGE_KIND::Question, MB_YESNO | MB_ICONQUESTION, {KeyStep(VK_TAB), KeyStep(VK_RETURN)}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PresetMessageFlags(c.kind), c.flags);
        PRESET_MESSAGE message;
        message.text = "Replace it?";
        message.kind = c.kind;
        bool answer = !c.answer;
        RunScript(
            [&] {
                answer = questions.showMessage(message);
                return 0;
            },
            {c.keys.begin(), c.keys.end()});
        EXPECT_EQ(answer, c.answer) << static_cast<int>(c.kind);
    }

    std::int32_t mask = 0x3F;
    bool chosen = false;
    RunScript(
        [&] {
            chosen = questions.chooseGroups(mask, true);
            return 0;
        },
        {Click(1004), KeyStep(VK_RETURN)});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(mask, 0x27);
}

TEST_F(PresetDialogs, FileQuestionsAskWithTheTitleFilterAndStartFolder)
{
    const PRESET_QUESTIONS questions = PresetDialogQuestions();
    PRESET_FILE_REQUEST request;
    request.titleKey = "IDS_PRESET_EXPORT_TITLE";
    request.filter = "Preset (*.mvqp)|*.mvqp||";
    request.fileName = "soft";
    request.startFolder = "/tmp";

    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{"/tmp/soft.mvqp"});
    std::filesystem::path chosen;
    ASSERT_TRUE(questions.askSaveFile(request, chosen));
    EXPECT_EQ(chosen, "/tmp/soft.mvqp");
    auto asked = platform::appkit::LastFileDialogRequestForTesting();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->kind, platform::appkit::FileDialogKind::Save);
    EXPECT_EQ(asked->title, "Export Presets");
    EXPECT_EQ(asked->fileName, "soft.mvqp") << "proposed with the kind's extension";
    EXPECT_EQ(asked->initialFolder, "/tmp");
    EXPECT_TRUE(asked->flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked->filters, (std::vector<platform::appkit::FileFilter>{{"Preset (*.mvqp)", {"*.mvqp"}}}));

    request.titleKey = "IDS_PRESET_IMPORT_TITLE";
    platform::appkit::SetFileDialogAnswerForTesting(std::vector<std::string>{"/tmp/b.mvqp", "/tmp/a.mvqp"});
    std::vector<std::filesystem::path> files;
    ASSERT_TRUE(questions.askOpenFiles(request, files));
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{"/tmp/b.mvqp", "/tmp/a.mvqp"}));
    asked = platform::appkit::LastFileDialogRequestForTesting();
    EXPECT_EQ(asked->kind, platform::appkit::FileDialogKind::OpenMultiple);
    EXPECT_EQ(asked->title, "Import Presets");

    platform::appkit::SetFileDialogAnswerForTesting(std::nullopt);
    EXPECT_FALSE(questions.askOpenFiles(request, files));

    // The folder browser needs a window to belong to.
    platform::appkit::SetFolderDialogAnswerForTesting(std::string("/tmp"));
    EXPECT_FALSE(questions.askFolder(request, chosen));
    windowtest::CountingWnd main;
    ASSERT_TRUE(main.CreateWnd(WS_VISIBLE | WS_POPUP, {0, 0, 400, 300}, "Main", 0, 0));
    platform::appkit::SetMainWnd(&main);
    EXPECT_TRUE(questions.askFolder(request, chosen));
    platform::appkit::SetMainWnd(nullptr);
    EXPECT_EQ(chosen, "/tmp");
}

} // namespace
