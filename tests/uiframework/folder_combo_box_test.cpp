// The folder box: its history of folders, the file-system root, and the folder dialog
// behind its last item.
#include "uiframework/folder_combo_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dictionary.h"
#include "platform/appkit/file_dialog.h"
#include "platform/appkit/menu.h"
#include "platform/shell/folders.h"
#include "platform/window/combo_box.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/window_fixture.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;
using platform::appkit::PopupMenuRequest;

class Panel : public CD2DBaseWnd {
public:
    std::vector<std::string> changes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(static_cast<std::uintptr_t>(wParam)) == CBN_SELCHANGE)
            changes.push_back(platform::GetWindowText(static_cast<HWND>(lParam)));
        return CD2DBaseWnd::WindowProc(message, wParam, lParam);
    }
};

class FolderComboBoxTest : public windowtest::FrameworkWindowTest {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
    void SetUp() override
    {
        FrameworkWindowTest::SetUp();
        panel.colorIndex = 20;
        ASSERT_TRUE(panel.CreateWnd(WS_VISIBLE, {0, 0, 400, 300}, "panel", 0, 0));
        ASSERT_TRUE(box.Create({10, 10, 210, 30}, panel.m_hWnd, 5));
    }
    void TearDown() override
    {
        platform::appkit::SetPopupMenuChooserForTesting({});
        platform::appkit::ClearDialogAnswersForTesting();
        box.DestroyWindow();
        panel.DestroyWindow();
        FrameworkWindowTest::TearDown();
    }
    std::string Folder(const std::string& name)
    {
        const std::filesystem::path path = dir / name;
        std::filesystem::create_directories(path);
        return path.string();
    }
    // Presses the box with the chooser answering; the request the menu was shown with.
    PopupMenuRequest Choose(UINT answer)
    {
        PopupMenuRequest seen;
        platform::appkit::SetPopupMenuChooserForTesting([&](const PopupMenuRequest& request) {
            seen = request;
            return answer;
        });
        platform::SendMessage(box.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        platform::SendMessage(box.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        return seen;
    }
    testsupport::TempDir dir;
    Panel panel;
    CFolderComboBox box;
};

TEST_F(FolderComboBoxTest, SetFolderKeepsEachFolderOnceNewestFirst)
{
    const std::string photos = Folder("Photos"), lower = Folder("photos"), raw = Folder("raw");
    struct Case {
        std::string path;
        bool accepted;
        std::vector<std::string> history;
    };
    const Case cases[] = {
        {photos + "/", true, {photos}},
        {raw, true, {raw, photos}},
        {lower, true, {lower, raw, photos}}, // another folder on a case-sensitive file system
        {photos, true, {photos, lower, raw}},
        {kComputerFolder, true, {kComputerFolder, photos, lower, raw}},
        {(dir / "gone").string(), false, {kComputerFolder, photos, lower, raw}},
        {"", false, {kComputerFolder, photos, lower, raw}},
    };
    panel.changes.clear(); // the dialog item was the selection of the new box
    for (const Case& c : cases) {
        EXPECT_EQ(box.SetFolder(c.path), c.accepted) << c.path;
        EXPECT_EQ(std::vector<std::string>(box.groups[0].begin(), box.groups[0].end()), c.history) << c.path;
        EXPECT_EQ(box.selGroup, 0) << c.path;
        EXPECT_EQ(box.selIndex, 0) << c.path;
    }
    EXPECT_EQ(box.GetWindowText(), kComputerFolder);
    EXPECT_EQ(panel.changes.size(), 5u);
}

TEST_F(FolderComboBoxTest, TheHistoryKeepsItsNewestHundredFolders)
{
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(box.SetFolder(Folder(std::string("f").append(std::to_string(i)))));
    ASSERT_EQ(box.groups[0].size(), 100u);
    EXPECT_EQ(box.groups[0].front(), (dir / "f100").string());
    EXPECT_EQ(box.groups[0].back(), (dir / "f1").string());

    box.maxHistory = 1; // two entries are never trimmed
    ASSERT_TRUE(box.SetFolder(Folder("g")));
    EXPECT_EQ(box.groups[0].size(), 2u);
}

TEST_F(FolderComboBoxTest, TheRootShowsAsComputerInTheBoxAndInTheMenu)
{
    const std::string photos = Folder("Photos");
    ASSERT_TRUE(box.SetFolder(photos));
    ASSERT_TRUE(box.SetFolder(kComputerFolder));
    EXPECT_EQ(box.GetWindowText(), kComputerFolder);
    const PopupMenuRequest request = Choose(0);
    ASSERT_EQ(request.items.size(), 4u);
    EXPECT_EQ(request.items[0].text, "Computer");
    EXPECT_TRUE(request.items[0].checked);
    EXPECT_EQ(request.items[1].text, photos);
    EXPECT_TRUE(request.items[2].separator);
    EXPECT_EQ(request.items[3].id, 1001u);
    EXPECT_EQ(request.items[3].text, "Select folder\u2026");
    // The box is fitted to the text it shows, not to the name it keeps.
    EXPECT_EQ(box.CalcTextWidth(panel.GetMetrics(), nullptr), box.CalcTextWidth(panel.GetMetrics(), "Computer"));
}

TEST_F(FolderComboBoxTest, TheDialogItemBrowsesAndNeverBecomesTheSelection)
{
    const std::string photos = Folder("Photos"), picked = Folder("picked");
    ASSERT_TRUE(box.SetFolder(photos));
    panel.changes.clear();
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::string shown;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, photos},
        {"a folder that has gone", (dir / "gone").string(), photos},
        {"a folder picked", picked, picked},
    };
    for (const Case& c : cases) {
        platform::appkit::SetFolderDialogAnswerForTesting(c.answer);
        Choose(1001);
        const auto asked = platform::appkit::LastFileDialogRequestForTesting();
        ASSERT_TRUE(asked.has_value()) << c.name;
        EXPECT_EQ(asked->kind, platform::appkit::FileDialogKind::Folder) << c.name;
        EXPECT_EQ(asked->initialFolder, std::filesystem::path(photos)) << c.name;
        EXPECT_EQ(asked->title, localization::GetDictionary().GetText("IDS_FOLDERCOMBO_SELECTFOLDER")) << c.name;
        EXPECT_EQ(box.GetWindowText(), c.shown) << c.name;
        EXPECT_EQ(box.selGroup, 0) << c.name;
        EXPECT_EQ(box.selIndex, 0) << c.name;
    }
    EXPECT_EQ(panel.changes, std::vector<std::string>{picked});

    // The root starts the dialog at the top of the file system.
    ASSERT_TRUE(box.SetFolder(kComputerFolder));
    platform::appkit::SetFolderDialogAnswerForTesting(std::nullopt);
    Choose(1001);
    EXPECT_EQ(platform::appkit::LastFileDialogRequestForTesting()->initialFolder, std::filesystem::path("/"));
}

TEST_F(FolderComboBoxTest, AHistoryFolderThatHasGoneCannotBeChosen)
{
    const std::string kept = Folder("kept"), gone = Folder("gone");
    ASSERT_TRUE(box.SetFolder(gone));
    ASSERT_TRUE(box.SetFolder(kept));
    std::filesystem::remove(gone);
    Choose(2);
    EXPECT_EQ(box.GetWindowText(), kept);
    box.SetFolder(kComputerFolder);
    Choose(2); // kept, now second
    EXPECT_EQ(box.GetWindowText(), kept);
    EXPECT_EQ(box.selIndex, 1);
    box.MoveSelectionToFront();
    EXPECT_EQ(box.selIndex, 0);
    EXPECT_EQ(box.groups[0].front(), kept);
    EXPECT_EQ(box.groups[0][1], kComputerFolder);
    EXPECT_EQ(box.GetWindowText(), kept);
}

} // namespace
