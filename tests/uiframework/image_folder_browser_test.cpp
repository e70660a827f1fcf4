// The photo browser's panel: where its parts go, the status line, and the commands on
// entries against a real folder: rename, delete to the trash of a private data folder, turn
// on a work thread, and failures that leave the strip as the disk is.
#include "uiframework/image_folder_browser.h"

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "foundation/dictionary.h"
#include "platform/appkit/resources.h"
#include "platform/shell/folders.h"
#include "platform/system/error_text.h"
#include "platform/window/message_box_flags.h"
#include "uiframework/calvero_app.h"
#include "tests/support/photo_files.h"
#include "tests/support/test_support.h"
#include "tests/uiframework/panel_fixture.h"
#include "uiframework/panel_geometry.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;

TEST(FolderBrowserLayout, PartsFollowTheRowHeightGapAndDpi)
{
    struct Case {
        unsigned dpi;
        int row, gap, border;
        int labelWidth, boxWidth, arrow;
        RECT label, box, list, status;
        int outline;
    };
    // 600 x 150 client; d = row height, g = gap, the list inset by s + the border.
    const Case cases[] = {
        {96, 18, 4, 2, 40, 120, 14, {76, 4, 116, 22}, {120, 4, 240, 22}, {3, 29, 597, 147}, {240, 4, 597, 22}, 1},
        {96, 18, 4, 2, 40, 5, 14, {76, 4, 116, 22}, {120, 4, 138, 22}, {3, 29, 597, 147}, {138, 4, 597, 22}, 1},
        {144, 27, 6, 3, 60, 180, 21, {114, 6, 174, 33}, {180, 6, 360, 33}, {5, 44, 595, 145}, {360, 6, 595, 33}, 2},
    };
    for (const Case& c : cases) {
        UI_METRICS m;
        m.dpiX = m.dpiY = c.dpi;
        m.rowHeight = c.row;
        m.smallGap = c.gap;
        m.borderWidth = c.border;
        const FOLDER_BROWSER_LAYOUT l = ComputeFolderBrowserLayout(600, 150, m, c.labelWidth, c.boxWidth, c.arrow);
        EXPECT_EQ(l.back, (RECT{0, c.gap, c.row, c.gap + c.row})) << c.dpi;
        EXPECT_EQ(l.browse, (RECT{3 * c.row, c.gap, 4 * c.row, c.gap + c.row})) << c.dpi;
        EXPECT_EQ(l.label, c.label) << c.dpi;
        EXPECT_EQ(l.folderBox, c.box) << c.dpi << " box " << c.boxWidth;
        EXPECT_EQ(l.frame, (RECT{0, c.row + 2 * c.gap, 600, 150})) << c.dpi;
        EXPECT_EQ(l.list, c.list) << c.dpi;
        EXPECT_EQ(l.status, c.status) << c.dpi;
        EXPECT_EQ(l.outline, c.outline) << c.dpi;
    }
}

class BrowserTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
};

TEST_F(BrowserTexts, StatusNamesRenamesAndRotationFailures)
{
    EXPECT_EQ(FormatBrowserStatus(3, 12, 2, "IMG_1.jpg"), " | 3 folders | 12 photos | 2 selected | IMG_1.jpg");
    EXPECT_EQ(FormatBrowserStatus(0, 0, 0, ""), " | 0 folders | 0 photos | 0 selected");

    struct Split {
        const char* name;
        bool folder;
        const char* edited;
        const char* kept;
    };
    const Split splits[] = {{"photo.JPG", false, "photo", ".JPG"},
                            {"my.best.photo.tif", false, "my.best.photo", ".tif"},
                            {"noextension", false, "noextension", ""},
                            {"album.2020", true, "album.2020", ""}};
    for (const Split& s : splits) {
        std::string edited, kept;
        SplitNameForRename(s.name, s.folder, edited, kept);
        EXPECT_EQ(edited, s.edited) << s.name;
        EXPECT_EQ(kept, s.kept) << s.name;
    }

    EXPECT_EQ(FormatRotateFailures({"a.jpg"}), "The photo \"a.jpg\" could not be rotated.");
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back(std::string("p").append(std::to_string(i)).append(".jpg"));
    const std::string many = FormatRotateFailures(eleven);
    EXPECT_EQ(many.rfind("11 photos could not be rotated:\np0.jpg\np1.jpg", 0), 0u) << many;
    EXPECT_NE(many.find("\np9.jpg\n......"), std::string::npos) << many;
    EXPECT_EQ(many.find("p10.jpg"), std::string::npos) << "ten names at most";

    // A turn refused because the metadata does not fit a JPEG says so, and what works: TIFF, or
    // the metadata left out by the box named as it reads; not PNG, which keeps none.
    const std::string removeAll = std::string("\"") +
                                  localization::GetDictionary().GetText("IDS_SAVEOPTIONSDLG_REMOVE_ALL") +
                                  "\" in the save options";
    const struct {
        std::vector<std::string> failed;
        std::size_t tooLarge;
        const char* why;
    } refused[] = {
        {{"a.jpg"}, 1, "Its metadata is too big for a JPEG file"},
        {{"a.jpg", "b.jpg"}, 2, "Their metadata is too big for a JPEG file"},
        {{"a.jpg", "b.jpg", "c.tif"}, 1, "The metadata of 1 of them is too big for a JPEG file"},
    };
    for (const auto& r : refused) {
        const std::string text = FormatRotateFailures(r.failed, r.tooLarge);
        EXPECT_EQ(text.rfind(FormatRotateFailures(r.failed) + "\n\n" + r.why, 0), 0u) << text;
        EXPECT_NE(text.find("TIFF, which keeps all of it"), std::string::npos) << text;
        EXPECT_NE(text.find(removeAll), std::string::npos) << text;
        EXPECT_EQ(text.find("PNG"), std::string::npos) << text;
    }
}

TEST(SystemErrorText, IsTheLibraryTextCutToTheLimit)
{
    EXPECT_EQ(platform::SystemErrorText(EACCES), std::strerror(EACCES));
    EXPECT_EQ(platform::SystemErrorText(0), "");
    EXPECT_LE(platform::SystemErrorText(123456).size(), platform::kSystemErrorTextLimit);
}

// The browser with a person's answers: message boxes answer from a list (then Yes), the
// rename dialog enters the given text (none: cancelled).
class AnsweredBrowser : public CImageFolderBrowser {
public:
    using CImageFolderBrowser::CImageFolderBrowser;
    struct Shown {
        std::string text;
        UINT flags;
    };
    std::vector<Shown> shown;
    std::vector<std::intptr_t> answers;
    std::vector<std::string> offered;
    std::optional<std::string> entered;

protected:
    std::intptr_t ShowMessage(const std::string& text, UINT flags) override
    {
        shown.push_back({text, flags});
        if (answers.empty())
            return IDYES;
        const std::intptr_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool AskNewName(const std::string& text, std::string& result) override
    {
        offered.push_back(text);
        if (!entered)
            return false;
        result = *entered;
        return true;
    }
};

// A work thread whose turns fail for files named "bad*".
class TurningThread : public CImageProcessThread {
public:
    ~TurningThread() override { Stop(); }

protected:
    ImageFile::ERR_CODE TransformFile(const std::string& path, int type) override
    {
        const std::string name = fs::path(path).filename().string();
        if (name.rfind("bad", 0) == 0)
            return ImageFile::ERR_FILE_NOT_ACCESSIBLE;
        // Long enough for the progress bar to show.
        if (name.rfind("slow", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        return CImageProcessThread::TransformFile(path, type);
    }
};

// The folder becomes unwritable, also for the superuser (immutable flag); false when the
// file system refuses.
bool MakeUnwritable(const fs::path& folder)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    if (geteuid() == 0) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd < 0)
            return false;
        const bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        close(fd);
        if (!set)
            return false;
    }
    const fs::path probe = folder / ".probe";
    if (std::ofstream(probe)) {
        fs::remove(probe);
        return false;
    }
    return true;
}

void MakeWritable(const fs::path& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
}

// The home, data home and photos of the whole suite sit in one folder: the trash takes items
// only from the home's file system, and it reads the data home once per process.
fs::path g_home;

class FolderBrowser : public paneltest::PanelTest {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/mv-browser-XXXXXX";
        g_home = mkdtemp(pattern);
        setenv("HOME", g_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (g_home / "data").c_str(), 1);
        LoadStringDictionaries(platform::ProgramFolder() / "dict");
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(g_home, ignored);
    }
    void SetUp() override
    {
        PanelTest::SetUp();
        static int next = 0;
        photos = g_home / ("photos" + std::to_string(++next));
        fs::create_directories(photos / "album");
        fs::create_directories(resources / "icons");
        platform::appkit::SetResourceFolderForTesting(resources.path());
        SetImageCaches(&skins, &icons);
    }
    void TearDown() override
    {
        if (browser.m_hWnd)
            browser.DestroyWindow();
        if (host.m_hWnd)
            host.DestroyWindow();
        PanelTest::TearDown();
        SetImageCaches(nullptr, nullptr);
        ClearImageCache(skins);
        ClearImageCache(icons);
        platform::appkit::SetResourceFolderForTesting({});
        MakeWritable(photos);
        std::error_code ignored;
        fs::remove_all(photos, ignored);
    }
    void OpenBrowser()
    {
        Open(host, 96, 700, 300);
        ASSERT_TRUE(browser.Create({0, 0, 700, 180}, host.m_hWnd, 7));
        Pump();
        ASSERT_TRUE(browser.folderBox.SetFolder(photos.string()));
        Pump();
        ASSERT_EQ(browser.list.GetCurrentFolder(), photos.string());
        // The folder monitor starts watching on its own thread a moment later.
        SettleWithDisk();
    }
    template <class F>
    void PumpUntil(F done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Waits until the folder monitor's news of the disk has reached the strip.
    void SettleWithDisk()
    {
        PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    }
    template <class F>
    void PumpUntil(F done, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void Command(std::int16_t id, std::vector<std::string> names)
    {
        CFolderPhotoList::COMMAND_NOTIFY notify;
        notify.command = id;
        notify.names = std::move(names);
        browser.OnItemCommand(&notify);
        Pump();
    }
    bool Listed(const std::string& name) const { return browser.list.FindItem(name) >= 0; }

    testsupport::TempDir resources;
    fs::path photos;
    CImageCache skins, icons;
    paneltest::Host host;
    AnsweredBrowser browser{[](const std::string&, CWICBitmap&) { return false; }};
};

TEST_F(FolderBrowser, FollowsTheStripWithTheFolderBoxButtonsAndStatus)
{
    std::ofstream(photos / "a.jpg") << "x";
    std::ofstream(photos / "b.jpg") << "x";
    OpenBrowser();
    EXPECT_EQ(browser.statusText, " | 1 folders | 2 photos | 0 selected");
    EXPECT_FALSE(platform::IsWindowEnabled(browser.backButton.m_hWnd));

    // Into the album and back: the box follows the strip, the history buttons the history.
    browser.list.OpenItem(browser.list.FindItem("album"));
    Pump();
    EXPECT_EQ(browser.folderBox.GetSelectedString(), (photos / "album").string());
    EXPECT_TRUE(platform::IsWindowEnabled(browser.backButton.m_hWnd));
    EXPECT_FALSE(platform::IsWindowEnabled(browser.forwardButton.m_hWnd));
    platform::SendMessage(browser.m_hWnd, WM_COMMAND, kBrowserBackId, 0);
    Pump();
    EXPECT_EQ(browser.list.GetCurrentFolder(), photos.string());
    EXPECT_EQ(browser.folderBox.GetSelectedString(), photos.string());
    EXPECT_TRUE(platform::IsWindowEnabled(browser.forwardButton.m_hWnd));

    // The selection and the focused name reach the status line.
    browser.list.SelectItem(browser.list.FindItem("b.jpg"), false, false);
    Pump();
    EXPECT_EQ(browser.statusText, " | 1 folders | 2 photos | 1 selected | b.jpg");
    EXPECT_EQ(RectInParent(browser.list.m_hWnd), browser.listRect);
    EXPECT_EQ(browser.statusRect.left, RectInParent(browser.folderBox.m_hWnd).right);
}

TEST_F(FolderBrowser, RenameKeepsTheExtensionAndFailuresLeaveTheStripAsTheDiskIs)
{
    std::ofstream(photos / "photo.JPG") << "x";
    std::ofstream(photos / "taken.JPG") << "y";
    OpenBrowser();

    // Cancelled: nothing changes.
    Command(kBrowserRename, {"photo.JPG"});
    EXPECT_EQ(browser.offered, (std::vector<std::string>{"photo"}));
    EXPECT_TRUE(fs::exists(photos / "photo.JPG"));

    // A name that is taken: the system's words, nothing renamed, the strip unchanged.
    browser.entered = "taken";
    Command(kBrowserRename, {"photo.JPG"});
    ASSERT_EQ(browser.shown.size(), 1u);
    EXPECT_EQ(browser.shown[0].text, platform::SystemErrorText(EEXIST));
    EXPECT_EQ(browser.shown[0].flags, MB_ICONERROR);
    std::ifstream taken(photos / "taken.JPG");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "y");
    SettleWithDisk();
    EXPECT_TRUE(Listed("photo.JPG"));

    // A folder's whole name is offered; renamed, the strip learns it from the disk.
    browser.entered = "holiday";
    Command(kBrowserRename, {"album"});
    EXPECT_EQ(browser.offered.back(), "album");
    EXPECT_TRUE(fs::is_directory(photos / "holiday"));
    PumpUntil([&] { return Listed("holiday"); });
    EXPECT_TRUE(Listed("holiday"));
    EXPECT_FALSE(Listed("album"));

    // An unwritable folder: the failure is shown and the strip keeps the photo.
    if (!MakeUnwritable(photos))
        GTEST_SKIP() << "the file system keeps this folder writable";
    browser.shown.clear();
    browser.entered = "renamed";
    Command(kBrowserRename, {"photo.JPG"});
    ASSERT_EQ(browser.shown.size(), 1u);
    const std::string expected = platform::SystemErrorText(geteuid() == 0 ? EPERM : EACCES);
    EXPECT_EQ(browser.shown[0].text, expected);
    SettleWithDisk();
    EXPECT_TRUE(fs::exists(photos / "photo.JPG"));
    EXPECT_TRUE(Listed("photo.JPG"));
    EXPECT_FALSE(Listed("renamed.JPG"));
}

TEST_F(FolderBrowser, DeleteAsksThenMovesToTheTrashAndFailuresAreShown)
{
    std::ofstream(photos / "one.jpg") << "1";
    std::ofstream(photos / "two.jpg") << "2";
    std::ofstream(photos / "three.jpg") << "3";
    OpenBrowser();

    browser.answers = {IDNO};
    Command(kBrowserDelete, {"one.jpg"});
    ASSERT_EQ(browser.shown.size(), 1u);
    EXPECT_EQ(browser.shown[0].text, "Move \"one.jpg\" to the trash?");
    EXPECT_EQ(browser.shown[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(fs::exists(photos / "one.jpg"));

    Command(kBrowserDelete, {"one.jpg", "album"});
    EXPECT_EQ(browser.shown.back().text, "Move the selected items to the trash?");
    EXPECT_FALSE(fs::exists(photos / "one.jpg"));
    const fs::path trash = g_home / "data" / "Trash";
    EXPECT_TRUE(fs::exists(trash / "files" / "one.jpg"));
    EXPECT_TRUE(fs::is_directory(trash / "files" / "album"));
    EXPECT_TRUE(fs::exists(trash / "info" / "one.jpg.trashinfo"));
    PumpUntil([&] { return !Listed("one.jpg") && !Listed("album"); });
    EXPECT_FALSE(Listed("one.jpg"));
    EXPECT_TRUE(Listed("two.jpg"));

    // A name the disk no longer has: nothing moves, and the system says why.
    browser.shown.clear();
    Command(kBrowserDelete, {"two.jpg", "gone.jpg"});
    ASSERT_EQ(browser.shown.size(), 2u);
    EXPECT_EQ(browser.shown[1].text, platform::SystemErrorText(ENOENT));
    EXPECT_TRUE(fs::exists(photos / "two.jpg"));
    EXPECT_TRUE(Listed("two.jpg"));

    if (!MakeUnwritable(photos))
        GTEST_SKIP() << "the file system keeps this folder writable";
    browser.shown.clear();
    Command(kBrowserDelete, {"three.jpg"});
    ASSERT_EQ(browser.shown.size(), 2u);
    EXPECT_EQ(browser.shown[1].flags, MB_ICONERROR);
    EXPECT_EQ(browser.shown[1].text, platform::SystemErrorText(geteuid() == 0 ? EPERM : EACCES));
    SettleWithDisk();
    EXPECT_TRUE(fs::exists(photos / "three.jpg"));
    EXPECT_TRUE(Listed("three.jpg"));
}

TEST_F(FolderBrowser, RotationSkipsRawFilesAndListsTheFilesThatFailed)
{
    testsupport::WritePhoto(photos / "wide.jpg", platform::codecs::Container::Jpeg, 32, 16);
    std::ofstream(photos / "bad1.jpg") << "not a photo";
    std::ofstream(photos / "raw.nef") << "x";
    testsupport::WritePhoto(photos / "slow.jpg", platform::codecs::Container::Jpeg, 32, 16);
    const auto slowBefore = fs::last_write_time(photos / "slow.jpg");
    OpenBrowser();

    // Without a work thread nothing turns, and the wait does not hang.
    Command(kBrowserRotateRight, {"wide.jpg"});
    ASSERT_EQ(browser.shown.size(), 1u);
    EXPECT_EQ(browser.shown[0].text, "The photo \"wide.jpg\" could not be rotated.");
    EXPECT_EQ(browser.shown[0].flags, MB_ICONEXCLAMATION);

    TurningThread thread;
    ASSERT_TRUE(thread.CreateThread());
    browser.workThread = &thread;

    // A RAW file among them: the question, and No ends it.
    browser.shown.clear();
    browser.answers = {IDNO};
    const auto before = fs::last_write_time(photos / "wide.jpg");
    Command(kBrowserRotateLeft, {"raw.nef", "wide.jpg"});
    ASSERT_EQ(browser.shown.size(), 1u);
    EXPECT_EQ(browser.shown[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(fs::last_write_time(photos / "wide.jpg"), before);

    browser.shown.clear();
    Command(kBrowserRotateRight, {"raw.nef", "wide.jpg", "bad1.jpg"});
    ASSERT_EQ(browser.shown.size(), 2u);
    EXPECT_EQ(browser.shown[1].text, "The photo \"bad1.jpg\" could not be rotated.");
    std::ifstream raw(photos / "raw.nef");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), {}), "x");
    // Turned: the file was written again.
    EXPECT_NE(fs::last_write_time(photos / "wide.jpg"), before);

    // A JPEG whose metadata is too big for the file a turn writes again: the warning says so and
    // what works instead, and the file keeps every byte.
    if (testsupport::FixturesMissingReason().empty()) {
        fs::copy_file(testsupport::PhotoFixture("exif-two-segments.jpg"), photos / "split.jpg");
        fs::permissions(photos / "split.jpg", fs::perms::owner_write, fs::perm_options::add);
        const std::vector<std::uint8_t> split = testsupport::ReadBytes(photos / "split.jpg");
        browser.shown.clear();
        Command(kBrowserRotateRight, {"split.jpg"});
        ASSERT_EQ(browser.shown.size(), 1u);
        EXPECT_EQ(browser.shown[0].text, FormatRotateFailures({"split.jpg"}, 1));
        EXPECT_EQ(testsupport::ReadBytes(photos / "split.jpg"), split);
    }

    // A long turn shows the progress bar and disables the window meanwhile; both end with it.
    browser.shown.clear();
    Command(kBrowserRotateLeft, {"slow.jpg"});
    EXPECT_TRUE(browser.shown.empty()) << browser.shown[0].text;
    EXPECT_TRUE(platform::IsWindowEnabled(host.m_hWnd));
    EXPECT_NE(fs::last_write_time(photos / "slow.jpg"), slowBefore);
    browser.workThread = nullptr;
}

// The program's application as the turn reaches it: asked with the paths about to turn and
// the bytes each file had then, told of the files changed after.
class TurnWatchingApp : public CCalveroApp {
public:
    TurnWatchingApp() : CCalveroApp("Maker", "Browser", "Test", "1.0", 0x1000000, "browser_test", 2024) {}
    bool CreateMainWindow() override { return false; }
    int DestroyMainWindow() override { return 0; }
    bool OnFilesChanging(const std::vector<std::string>& paths) override
    {
        asked.push_back(paths);
        for (const std::string& path : paths)
            bytesWhenAsked.push_back(testsupport::ReadBytes(path));
        return allow;
    }
    void OnFilesChanged(const std::vector<std::string>& paths, bool readAgain) override
    {
        changed.push_back(paths);
        settled.push_back(readAgain);
    }
    bool allow = false;
    std::vector<std::vector<std::string>> asked, changed;
    std::vector<std::vector<std::uint8_t>> bytesWhenAsked;
    std::vector<bool> settled;
};

TEST_F(FolderBrowser, RotationAsksTheApplicationBeforeAnyFileTurnsAndItsRefusalTurnsNone)
{
    testsupport::WritePhoto(photos / "a.jpg", platform::codecs::Container::Jpeg, 32, 16);
    testsupport::WritePhoto(photos / "b.jpg", platform::codecs::Container::Jpeg, 24, 16);
    std::ofstream(photos / "raw.nef") << "x";
    const std::vector<std::uint8_t> a = testsupport::ReadBytes(photos / "a.jpg");
    const std::vector<std::uint8_t> b = testsupport::ReadBytes(photos / "b.jpg");
    OpenBrowser();
    TurningThread thread;
    ASSERT_TRUE(thread.CreateThread());
    browser.workThread = &thread;
    TurnWatchingApp app;
    const std::vector<std::string> turning{(photos / "a.jpg").string(), (photos / "b.jpg").string()};

    // Refused: the RAW file's question came first, then the application's, and nothing turned.
    Command(kBrowserRotateRight, {"raw.nef", "a.jpg", "b.jpg"});
    ASSERT_EQ(app.asked, std::vector<std::vector<std::string>>{turning}) << "the RAW file is left out";
    EXPECT_EQ(browser.shown.size(), 1u) << "the RAW question only, no failures";
    EXPECT_EQ(testsupport::ReadBytes(photos / "a.jpg"), a);
    EXPECT_EQ(testsupport::ReadBytes(photos / "b.jpg"), b);
    EXPECT_TRUE(app.changed.empty());

    // Allowed: asked while both files were as they were, then both turned and told.
    app.allow = true;
    app.asked.clear();
    app.bytesWhenAsked.clear();
    Command(kBrowserRotateLeft, {"a.jpg", "b.jpg"});
    ASSERT_EQ(app.asked, std::vector<std::vector<std::string>>{turning});
    EXPECT_EQ(app.bytesWhenAsked, (std::vector<std::vector<std::uint8_t>>{a, b}));
    EXPECT_NE(testsupport::ReadBytes(photos / "a.jpg"), a);
    EXPECT_NE(testsupport::ReadBytes(photos / "b.jpg"), b);
    EXPECT_EQ(app.changed, std::vector<std::vector<std::string>>{turning});
    EXPECT_EQ(app.settled, std::vector<bool>{true});
    browser.workThread = nullptr;
}

} // namespace
