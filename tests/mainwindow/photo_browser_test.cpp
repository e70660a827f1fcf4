// The program's photo browser and the bottom panel that holds it: the context menu's entries
// for each kind of selection, opening and batching the chosen entries, and the panel's height
// kept at 96 DPI whatever the screen's DPI.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/morvane_app.h"
#include "mainwindow/bottom_panel.h"
#include "mainwindow/photo_browser.h"
#include "platform/shell/folders.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/panel_fixture.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;

constexpr UINT kSep = 0;

// Records what it would hand to the application.
class RecordingBrowser : public CPhotoBrowser {
public:
    RecordingBrowser() : CPhotoBrowser([](const std::string&, CWICBitmap&) { return false; }) {}
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> batches;

protected:
    void OpenPhoto(const std::string& path) override { opened.push_back(path); }
    void RunBatch(const std::vector<std::string>& paths) override { batches.push_back(paths); }
};

class PhotoBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
    RecordingBrowser browser;
};

TEST_F(PhotoBrowser, MenuEntriesFollowTheSelection)
{
    struct Case {
        const char* what;
        CFolderPhotoList::MENU_NOTIFY query;
        std::vector<UINT> ids; // from the top; 0 a separator
    };
    auto query = [](int files, int raw, int folders, int drive) {
        CFolderPhotoList::MENU_NOTIFY q;
        q.selectedFiles = files;
        q.selectedRawFiles = raw;
        q.selectedFolders = folders;
        q.driveView = drive;
        return q;
    };
    const Case cases[] = {
        {"one JPEG", query(1, 0, 0, 0), {8, kSep, 3, 4, kSep, 6, 2, 1, 5}},
        {"one folder", query(0, 0, 1, 0), {8, kSep, 6, 2, 1, 5}},
        {"two JPEGs", query(2, 0, 0, 0), {8, kSep, 3, 4, kSep, 2}},
        {"only RAW", query(1, 1, 0, 0), {8, kSep, 6, 2, 1, 5}},
        {"RAW and JPEG", query(2, 1, 0, 0), {8, kSep, 3, 4, kSep, 2}},
        {"a file and a folder", query(1, 0, 1, 0), {8, kSep, 2}},
        {"one drive", query(0, 0, 1, 1), {8, kSep, 6}},
        {"nothing selected", query(0, 0, 0, 0), {6, 2, 1, 5}},
    };
    for (const Case& c : cases) {
        BrowserMenuItems items;
        browser.BuildItemMenu(c.query, items);
        std::vector<UINT> ids;
        for (const auto& item : items)
            ids.push_back(item.separator ? kSep : item.id);
        EXPECT_EQ(ids, c.ids) << c.what;
    }

    // The texts of one JPEG's menu, as a person reads them; the menu the strip shows gets them
    // in this order.
    platform::appkit::CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CFolderPhotoList::MENU_NOTIFY one = query(1, 0, 0, 0);
    one.menu = &menu;
    browser.OnItemMenu(&one);
    std::vector<std::string> texts;
    for (const auto& item : menu.Items())
        texts.push_back(item.separator ? "-" : item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Batch Process\xE2\x80\xA6", "-", "Rotate Left", "Rotate Right", "-",
                                               "Show in File Manager\xE2\x80\xA6", "Delete", "Rename\xE2\x80\xA6",
                                               "Open"}));
}

TEST_F(PhotoBrowser, OpensAndBatchesTheChosenEntries)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "album");
    std::ofstream(dir / "a.jpg") << "x";
    std::ofstream(dir / "b.jpg") << "x";
    ASSERT_TRUE(browser.list.BrowseTo(dir.path().string()));

    CFolderPhotoList::COMMAND_NOTIFY open;
    open.command = kBrowserOpen;
    open.names = {"b.jpg"};
    browser.OnItemCommand(&open);
    CFolderPhotoList::COMMAND_NOTIFY batch;
    batch.command = kBrowserBatch;
    batch.names = {"album", "a.jpg"};
    browser.OnItemCommand(&batch);
    browser.list.SelectItem(browser.list.FindItem("a.jpg"), false, false);
    browser.OnOpenItem();

    EXPECT_EQ(browser.opened, (std::vector<std::string>{(dir / "b.jpg").string(), (dir / "a.jpg").string()}));
    ASSERT_EQ(browser.batches.size(), 1u);
    EXPECT_EQ(browser.batches[0], (std::vector<std::string>{(dir / "album").string(), (dir / "a.jpg").string()}));
}

TEST(BottomPanelHeight, IsKeptAt96DpiWithinItsLimits)
{
    struct Case {
        int height;
        unsigned dpi;
        int kept;
    };
    const Case cases[] = {{180, 144, 120}, {240, 144, 160}, {300, 144, 200}, {301, 144, 200}, {150, 96, 150},
                          {100, 96, 120},  {250, 96, 200},  {-30, 96, 120},  {0, 120, 120},   {225, 120, 180}};
    for (const Case& c : cases)
        EXPECT_EQ(BottomPanelStoredHeight(c.height, c.dpi), c.kept) << c.height << "@" << c.dpi;

    EXPECT_TRUE(platform::UseHeadlessBackend());
    EXPECT_EQ(BottomPanelBrowserRect(800, 120, *GetUIMetrics(96, 96)), (RECT{15, 3, 785, 120}));
    // At 144 DPI: f = 2 + 3, t = 27.
    EXPECT_EQ(BottomPanelBrowserRect(800, 180, *GetUIMetrics(144, 144)), (RECT{22, 5, 778, 180}));
}

class BottomPanel : public paneltest::PanelTest {
protected:
    testsupport::TempDir dir;
    ScopedEnv data{"MORVANE_DATA_DIR", (dir / "data").string()};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
    CMVMorvaneApp app;
    paneltest::Host host;
    CBottomPanel panel;

    void TearDown() override
    {
        if (host.m_hWnd)
            host.DestroyWindow();
        PanelTest::TearDown();
    }
};

TEST_F(BottomPanel, StartsAtTheStoredHeightAndKeepsItAt96DpiOn144DpiScreens)
{
    app.m_bottomPanelHeight = 160;
    Open(host, 144, 900, 600);
    ASSERT_TRUE(panel.Create(host.m_hWnd, kDockBottom, true));
    Pump();
    EXPECT_EQ(RectInParent(panel.m_hWnd).bottom - RectInParent(panel.m_hWnd).top, 240) << "160 at 144 DPI";
    EXPECT_EQ(app.m_bottomPanelHeight, 160);
    EXPECT_EQ(panel.fontIndex, 2);
    ASSERT_TRUE(panel.m_photoBrowser.m_hWnd);
    EXPECT_EQ(platform::GetWindowLongPtr(panel.m_photoBrowser.m_hWnd, GWLP_ID), CBottomPanel::kPhotoBrowserId);

    // The main window lays the panel out: 180 px at 144 DPI is 120 at 96; 450 px is kept as 200.
    struct Step {
        int height, kept;
    };
    for (const Step s : {Step{180, 120}, Step{450, 200}, Step{270, 180}}) {
        platform::MoveWindow(panel.m_hWnd, 0, 600 - s.height, 900, s.height, true);
        Pump();
        EXPECT_EQ(app.m_bottomPanelHeight, s.kept) << s.height;
        EXPECT_EQ(panel.m_height, s.kept) << s.height;
        RECT client{};
        platform::GetClientRect(panel.m_hWnd, client);
        EXPECT_EQ(RectInParent(panel.m_photoBrowser.m_hWnd),
                  BottomPanelBrowserRect(client.right, client.bottom, *panel.GetMetrics()))
            << s.height;
    }
}

} // namespace
