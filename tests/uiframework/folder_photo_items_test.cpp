#include "uiframework/folder_photo_items.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/stat.h>

#include "foundation/dictionary.h"
#include "platform/shell/folders.h"
#include "platform/shell/volumes.h"
#include "tests/support/test_support.h"
#include "uiframework/folder_thumbnail_worker.h"
#include "uiframework/ui_texts.h"

namespace {

using namespace CVCTRL;
namespace fs = std::filesystem;

// The entries without a window: records what a window would be asked to do.
class Recorder : public CFolderPhotoItems {
public:
    struct Request {
        bool visible;
        std::string folder;
        std::vector<std::string> names;
        std::vector<platform::FileTime> seen;
    };
    std::vector<UINT> notices;
    std::vector<Request> requests;
    std::vector<std::int64_t> scrolled;
    std::vector<std::string> watched;
    GS_FILE::FolderMonitor* monitor = nullptr;

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item->name);
        return names;
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        for (const auto& item : items)
            if (item->selected)
                names.push_back(item->name);
        return names;
    }
    std::string Focused() const { return GetItem(focus) ? GetItem(focus)->name : std::string(); }
    std::string Current() const { return currentFileItem ? currentFileItem->name : std::string(); }

protected:
    void Notify(UINT code) override { notices.push_back(code); }
    void PostThumbnailRequest(std::unique_ptr<THUMBNAIL_REQUEST> request, bool visible) override
    {
        Request r{visible, request->folder, {}, {}};
        for (const auto& entry : request->entries) {
            r.names.push_back(entry.name);
            r.seen.push_back(entry.seen);
        }
        requests.push_back(r);
    }
    void ScrollToCentre(std::int64_t index) override { scrolled.push_back(index); }
    void WatchFolder(const std::string& path) override
    {
        watched.push_back(path);
        if (monitor)
            monitor->SetFolder(path.c_str());
    }
    void StopWatching() override
    {
        if (monitor)
            monitor->StopWatching();
    }
};

void Touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

class FolderPhotoItems : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadStringDictionaries(platform::ProgramFolder() / "dict"); }
    std::string Folder(const std::string& relative = {}) const
    {
        return NormalizeFolderPath((relative.empty() ? dir.path() : dir / relative).string());
    }
    // Sub-folders and files under the temporary folder ("name/" is a folder).
    void Make(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names) {
            fs::create_directories((dir / name).parent_path());
            if (name.back() != '/')
                Touch(dir / name);
        }
    }
    testsupport::TempDir dir;
    Recorder list;
};

TEST_F(FolderPhotoItems, PathsAreMadeNormalAndRelativeOnesRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},           {"/a/b/", "/a/b"},     {"/a//b/./c/../d", "/a/b/d"},
        {"//server", "/server"}, {"photos", ""},     {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeFolderPath(in), out) << in;
    EXPECT_EQ(JoinFolderPath("/", "a.jpg"), "/a.jpg");
    EXPECT_EQ(JoinFolderPath("/p", "a.jpg"), "/p/a.jpg");
    EXPECT_EQ(LowerExtension("b.JPG"), ".jpg");
    EXPECT_EQ(LowerExtension("noext"), "");
}

TEST_F(FolderPhotoItems, AFolderShowsUpLevelThenSortedFoldersThenPhotosOnly)
{
    struct Case {
        std::vector<std::string> make;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{"img10/", "img9/", "b.JPG", "a.txt", "a2.png", "a10.png"},
         {"<..>", "img9", "img10", "a2.png", "a10.png", "b.JPG"}},
        // Hidden entries never show; names differing only in case are two photos.
        {{".cache/", ".secret.jpg", "Photo.jpg", "photo.jpg", "raw.NEF"}, {"<..>", "Photo.jpg", "photo.jpg", "raw.NEF"}},
    };
    for (const Case& c : cases) {
        testsupport::TempDir folder;
        for (const std::string& name : c.make) {
            if (name.back() == '/')
                fs::create_directories(folder / name);
            else
                Touch(folder / name);
        }
        Recorder shown;
        ASSERT_TRUE(shown.BrowseTo(folder.path().string()));
        EXPECT_EQ(shown.Names(), c.shown);
        EXPECT_EQ(shown.GetItem(0)->displayText, "Up one level");
    }
    // A link whose target is gone cannot be read: it counts as hidden. A FIFO named like a photo
    // (its reader would wait for a writer for ever) is no photo, nor a link to one.
    Make({"a.jpg"});
    fs::create_symlink(dir / "gone.jpg", dir / "ghost.jpg");
    ASSERT_EQ(::mkfifo((dir / "x.jpg").c_str(), 0600), 0);
    fs::create_symlink(dir / "x.jpg", dir / "fifo-link.jpg");
    ASSERT_TRUE(list.BrowseTo(Folder()));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"<..>", "a.jpg"}));
    EXPECT_EQ(list.fileCount, 1);
    EXPECT_EQ(list.folderCount, 0);
}

TEST_F(FolderPhotoItems, BrowsingNotifiesInOrderAndAsksForEveryThumbnail)
{
    Make({"sub/", "b.nef", "a.jpg"});
    EXPECT_FALSE(list.BrowseTo("relative/path"));
    EXPECT_TRUE(list.GetCurrentFolder().empty());
    ASSERT_TRUE(list.BrowseTo(Folder() + "/"));
    EXPECT_EQ(list.GetCurrentFolder(), Folder());
    EXPECT_EQ(list.notices, (std::vector<UINT>{121, 120, 123, 124}));
    ASSERT_EQ(list.requests.size(), 1u);
    EXPECT_FALSE(list.requests[0].visible);
    EXPECT_EQ(list.requests[0].names, (std::vector<std::string>{"a.jpg", "b.nef"}));
    EXPECT_EQ(list.requests[0].seen, (std::vector<platform::FileTime>{0, 0}));
    EXPECT_EQ(list.GetItem(3)->raw, 1);
    EXPECT_EQ(list.watched, (std::vector<std::string>{Folder()}));
    EXPECT_EQ(list.focus, 0);

    // The same folder again changes nothing.
    list.SelectItem(2, false, false);
    list.notices.clear();
    ASSERT_TRUE(list.BrowseTo(Folder()));
    EXPECT_TRUE(list.notices.empty());
    EXPECT_EQ(list.Selected(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(list.focus, 2);
    EXPECT_EQ(list.history.size(), 1u);

    // A folder that cannot be read shows the up-level entry alone and asks for nothing.
    ASSERT_TRUE(list.BrowseTo(Folder("missing")));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"<..>"}));
    EXPECT_EQ(list.GetCurrentFolder(), Folder("missing"));
    EXPECT_EQ(list.requests.size(), 1u);
}

TEST_F(FolderPhotoItems, HistoryGoesBackAndForwardAndForgetsTheNewerBranch)
{
    Make({"A/x.jpg", "A/y.jpg", "B/", "C/", "D/"});
    list.BrowseTo(Folder("A"));
    list.SelectItem(2, false, false); // y.jpg selected and focused when A is left
    list.BrowseTo(Folder("B"));
    list.BrowseTo(Folder("C"));
    list.GoBack();
    EXPECT_EQ(list.GetCurrentFolder(), Folder("B"));
    list.GoBack();
    EXPECT_EQ(list.GetCurrentFolder(), Folder("A"));
    EXPECT_EQ(list.Focused(), "y.jpg");
    EXPECT_EQ(list.Selected(), (std::vector<std::string>{"y.jpg"}));
    list.GoBack(); // nothing older
    EXPECT_EQ(list.GetCurrentFolder(), Folder("A"));
    list.GoForward();
    EXPECT_EQ(list.GetCurrentFolder(), Folder("B"));
    list.BrowseTo(Folder("D"));
    ASSERT_EQ(list.history.size(), 3u);
    EXPECT_EQ(list.history[0].folder, Folder("D"));
    EXPECT_EQ(list.history[1].folder, Folder("B"));
    EXPECT_EQ(list.history[2].folder, Folder("A"));
    list.GoForward(); // C was dropped
    EXPECT_EQ(list.GetCurrentFolder(), Folder("D"));
    EXPECT_EQ(list.historyIndex, 0);
}

TEST_F(FolderPhotoItems, GoingUpSelectsTheFolderThatWasLeft)
{
    Make({"Photos/2019/", "Photos/2020/", "Photos/2021/"});
    list.BrowseTo(Folder("Photos/2020"));
    list.GoUp();
    EXPECT_EQ(list.GetCurrentFolder(), Folder("Photos"));
    EXPECT_EQ(list.Selected(), (std::vector<std::string>{"2020"}));
    EXPECT_EQ(list.Focused(), "2020");
    EXPECT_EQ(list.scrolled.back(), list.FindItem("2020"));

    // Above the root lies the computer view, with the root selected; above that the desktop.
    list.BrowseTo("/");
    list.GoUp();
    EXPECT_EQ(list.GetCurrentFolder(), kComputerFolder);
    EXPECT_EQ(list.GetFolderKind(), kFolderKindDrives);
    EXPECT_EQ(list.Selected(), (std::vector<std::string>{"/"}));
    EXPECT_EQ(list.GetItem(1)->displayText, "Computer");
    list.GoUp();
    EXPECT_EQ(list.GetCurrentFolder(), list.desktopFolder);
}

TEST_F(FolderPhotoItems, VolumesAreTheRootAndBlockDeviceMountsUnderTheRemovableFolders)
{
    const std::string table = "proc /proc proc rw 0 0\n"
                              "/dev/sda1 / ext4 rw 0 0\n"
                              "/dev/sdb1 /media/anna/Holiday\\040Disk vfat rw 0 0\n"
                              "/dev/sdc1 /run/media/anna/CARD/ exfat rw 0 0\n"
                              "/dev/sdd1 /mnt/backup ext4 rw 0 0\n"
                              "/dev/sdd1 /mnt/backup ext4 rw 0 0\n"
                              "tmpfs /mnt/ram tmpfs rw 0 0\n"
                              "/dev/sde1 /home ext4 rw 0 0\n";
    EXPECT_EQ(platform::ParseMountedVolumes(table),
              (std::vector<std::string>{"/", "/media/anna/Holiday Disk", "/run/media/anna/CARD", "/mnt/backup"}));
    ASSERT_TRUE(list.BrowseTo(kComputerFolder));
    EXPECT_EQ(list.GetItem(1)->name, "/");
    EXPECT_EQ(list.folderCount + 1, list.GetCount());
    EXPECT_TRUE(list.requests.empty());
    EXPECT_TRUE(list.watched.empty());
}

TEST_F(FolderPhotoItems, ClicksSelectToggleAndSelectRanges)
{
    Make({"f1/", "f2/", "a.jpg", "b.jpg", "c.jpg", "d.jpg"}); // 0 up, 1 f1, 2 f2, 3 a .. 6 d
    list.BrowseTo(Folder());
    struct Step {
        std::int64_t index;
        bool toggle, range;
        std::vector<std::string> selected;
        std::int64_t focus;
        int files, folders;
    };
    const Step steps[] = {
        {4, false, false, {"b.jpg"}, 4, 1, 0},
        {6, false, true, {"b.jpg", "c.jpg", "d.jpg"}, 4, 3, 0},  // range from the focus
        {1, false, true, {"f1", "f2", "a.jpg", "b.jpg"}, 4, 2, 2}, // the other way, everything else off
        {2, true, false, {"f1", "a.jpg", "b.jpg"}, 2, 2, 1},       // Ctrl on a selected entry
        {5, true, false, {"f1", "a.jpg", "b.jpg", "c.jpg"}, 5, 3, 1},
        {0, false, false, {"f1", "a.jpg", "b.jpg", "c.jpg"}, 5, 3, 1}, // the up-level entry changes nothing
        {0, true, false, {"f1", "a.jpg", "b.jpg", "c.jpg"}, 5, 3, 1},
        {-1, false, true, {"c.jpg", "d.jpg"}, 5, 2, 0},                 // to the last entry
        {-1, false, false, {}, 0, 0, 0},
    };
    for (const Step& s : steps) {
        list.notices.clear();
        list.SelectItem(s.index, s.toggle, s.range);
        EXPECT_EQ(list.Selected(), s.selected) << s.index << s.toggle << s.range;
        EXPECT_EQ(list.focus, s.focus) << s.index;
        EXPECT_EQ(list.selectedFiles, s.files) << s.index;
        EXPECT_EQ(list.selectedFolders, s.folders) << s.index;
        EXPECT_EQ(list.notices, std::vector<UINT>{124});
    }
    EXPECT_EQ(list.GetItem(0)->selected, 0);
    EXPECT_FALSE(list.EnsureVisible(7, true));
    EXPECT_FALSE(list.EnsureVisible(-1, true));
}

TEST_F(FolderPhotoItems, TheCurrentFileMarkFollowsItsFolderAndName)
{
    Make({"p/a.jpg", "p/b.jpg", "q/"});
    list.BrowseTo(Folder("p"));
    list.SetCurrentFile(Folder("p") + "/./b.jpg");
    EXPECT_EQ(list.Current(), "b.jpg");
    list.BrowseTo(Folder("q"));
    EXPECT_EQ(list.Current(), "");
    list.BrowseTo(Folder("p"));
    EXPECT_EQ(list.Current(), "b.jpg");
    // No file: only the mark goes; it comes back with the folder.
    list.SetCurrentFile("");
    EXPECT_EQ(list.Current(), "");
    EXPECT_EQ(list.currentFileName, "b.jpg");
    list.BrowseTo(Folder("q"));
    list.BrowseTo(Folder("p"));
    EXPECT_EQ(list.Current(), "b.jpg");
    // A folder is not a file; "B.jpg" is not "b.jpg".
    list.SetCurrentFile(Folder("q"));
    EXPECT_EQ(list.Current(), "");
    list.SetCurrentFile(Folder("p") + "/B.jpg");
    EXPECT_EQ(list.Current(), "");
    list.SetCurrentFile(Folder("p") + "/b.jpg");
    // Renamed on disk: the mark stays, under the new name.
    fs::rename(dir / "p/b.jpg", dir / "p/0.jpg");
    list.OnItemRenamed("b.jpg", "0.jpg");
    EXPECT_EQ(list.Current(), "0.jpg");
    EXPECT_EQ(list.currentFileName, "0.jpg");
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"<..>", "0.jpg", "a.jpg"}));
    // Removed: forgotten.
    list.RemoveItem("0.jpg");
    EXPECT_EQ(list.Current(), "");
    EXPECT_TRUE(list.currentFileName.empty());
    // Named before its entry arrives (a file just written into the folder shown): the mark
    // goes to the entry when it is added, or when a listed entry is renamed into that name.
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "renamed" : "added");
        if (renamed) {
            Make({"p/t.jpg"});
            ASSERT_TRUE(list.AddItem("t.jpg"));
            fs::rename(dir / "p/t.jpg", dir / "p/new.jpg");
        } else {
            Make({"p/new.jpg"});
        }
        list.SetCurrentFile(Folder("p") + "/new.jpg");
        EXPECT_EQ(list.Current(), "");
        if (renamed)
            list.OnItemRenamed("t.jpg", "new.jpg");
        else
            ASSERT_TRUE(list.AddItem("new.jpg"));
        EXPECT_EQ(list.Current(), "new.jpg");
        ASSERT_TRUE(list.AddItem("0.jpg"));
        EXPECT_EQ(list.Current(), "new.jpg") << "another entry takes no mark";
        list.RemoveItem("0.jpg");
        list.RemoveItem("new.jpg");
        fs::remove(dir / "p/new.jpg");
    }
}

// A file a save wrote: in the folder shown it is listed at once with its thumbnail asked for,
// marked, and selected alone unless it was the marked entry already (a save over the open
// file keeps the user's selection); in another folder it is only named as the open file.
TEST_F(FolderPhotoItems, AFileWrittenIsListedMarkedAndSelectedAtOnce)
{
    Make({"p/a.jpg", "p/b.jpg", "q/"});
    list.BrowseTo(Folder("p"));
    list.SetCurrentFile(Folder("p") + "/a.jpg");
    list.SelectItem(1, false, false);
    list.SelectItem(2, true, false); // a.jpg and b.jpg
    struct Case {
        const char* written; // made on disk first, relative to the temporary folder
        std::vector<std::string> selected;
        const char* current;
        const char* focused;
        bool thumbnailAsked;
    } cases[] = {
        {"p/a.jpg", {"a.jpg", "b.jpg"}, "a.jpg", "b.jpg", false},  // the open file again
        {"p/c.jpg", {"c.jpg"}, "c.jpg", "c.jpg", true},            // not listed yet
        {"p/b.jpg", {"b.jpg"}, "b.jpg", "b.jpg", false},           // listed, not the open one
        {"p/notes.txt", {"b.jpg"}, "", "b.jpg", false},            // no photo: nothing listed
        {"q/d.jpg", {"b.jpg"}, "", "b.jpg", false},                // elsewhere: named only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Make({c.written});
        list.requests.clear();
        list.TakeWrittenFile((dir / c.written).string());
        EXPECT_EQ(list.Selected(), c.selected);
        EXPECT_EQ(list.Current(), c.current);
        EXPECT_EQ(list.Focused(), c.focused);
        EXPECT_EQ(list.requests.size(), c.thumbnailAsked ? 1u : 0u);
        if (c.thumbnailAsked && !list.requests.empty()) {
            EXPECT_EQ(list.requests[0].names, std::vector<std::string>{fs::path(c.written).filename().string()});
        }
    }
    EXPECT_EQ(list.currentFileName, "d.jpg");
    list.BrowseTo(Folder("q"));
    EXPECT_EQ(list.Current(), "d.jpg");
}

TEST_F(FolderPhotoItems, SingleEntryChangesKeepOrderFocusAndCounts)
{
    Make({"m/", "b.jpg", "d.jpg"});
    list.BrowseTo(Folder());
    list.SelectItem(3, false, false); // d.jpg
    list.SetCurrentFile(Folder() + "/d.jpg");
    struct Step {
        const char* what; // "+name" added on disk, "-name" removed, "old>new" renamed
        std::vector<std::string> names;
        const char* focused;
    };
    const Step steps[] = {
        {"+c.jpg", {"<..>", "m", "b.jpg", "c.jpg", "d.jpg"}, "d.jpg"},
        {"+a/", {"<..>", "a", "m", "b.jpg", "c.jpg", "d.jpg"}, "d.jpg"},
        {"+notes.txt", {"<..>", "a", "m", "b.jpg", "c.jpg", "d.jpg"}, "d.jpg"},
        {"-b.jpg", {"<..>", "a", "m", "c.jpg", "d.jpg"}, "d.jpg"},
        {"c.jpg>c.txt", {"<..>", "a", "m", "d.jpg"}, "d.jpg"},
        {"notes.txt>e.jpg", {"<..>", "a", "m", "d.jpg", "e.jpg"}, "d.jpg"},
        {"m>0", {"<..>", "0", "a", "d.jpg", "e.jpg"}, "d.jpg"},
        {"-d.jpg", {"<..>", "0", "a", "e.jpg"}, "<..>"},
    };
    for (const Step& s : steps) {
        const std::string what = s.what;
        if (what[0] == '+') {
            Make({what.substr(1)});
            list.AddItem(what.back() == '/' ? what.substr(1, what.size() - 2) : what.substr(1));
        } else if (what[0] == '-') {
            fs::remove(dir / what.substr(1));
            list.RemoveItem(what.substr(1));
        } else {
            const std::size_t arrow = what.find('>');
            fs::rename(dir / what.substr(0, arrow), dir / what.substr(arrow + 1));
            list.OnItemRenamed(what.substr(0, arrow), what.substr(arrow + 1));
        }
        EXPECT_EQ(list.Names(), s.names) << what;
        EXPECT_EQ(list.Focused(), s.focused) << what;
    }
    EXPECT_EQ(list.folderCount, 2);
    EXPECT_EQ(list.fileCount, 1);
    EXPECT_EQ(list.selectedFiles, 0);
    // Adding a name shown already, or one that is not there, does nothing.
    EXPECT_FALSE(list.AddItem("e.jpg"));
    EXPECT_FALSE(list.AddItem("nothing.jpg"));
    EXPECT_FALSE(list.RemoveItem("<..>"));
}

TEST_F(FolderPhotoItems, AModifiedPhotoIsAskedForAgainWithItsThumbnailTime)
{
    Make({"a.jpg"});
    list.BrowseTo(Folder());
    list.items[1]->thumbnailTime = 777;
    list.requests.clear();
    list.OnFolderChange({2, "", "a.jpg"});
    list.OnFolderChange({2, "", "other.jpg"});
    ASSERT_EQ(list.requests.size(), 1u);
    EXPECT_TRUE(list.requests[0].visible);
    EXPECT_EQ(list.requests[0].names, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(list.requests[0].seen, std::vector<platform::FileTime>{777});
    // A removal of a name that still exists (a record of the folder just left) is not believed.
    list.OnFolderChange({1, "", "a.jpg"});
    EXPECT_EQ(list.FindItem("a.jpg"), 1);
    // Lost changes: the folder is read again, the selection kept by name.
    list.SelectItem(1, false, false);
    Make({"0.jpg"});
    list.OnFolderChange({-1, "", ""});
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"<..>", "0.jpg", "a.jpg"}));
    EXPECT_EQ(list.Selected(), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(list.Focused(), "a.jpg");
}

// A save writes its file beside the photo and renames it over; another program may move a
// file in over it. Either way the entry stays where it is, and its picture is asked for again.
TEST_F(FolderPhotoItems, AFileMovedOverAListedPhotoIsAskedForAgain)
{
    const struct {
        const char* name;
        GS_FILE::FOLDER_CHANGE change;
        std::vector<std::string> names;
    } cases[] = {
        {"a save's temporary file renamed over it", {3, ".a.jpg.tmp1234", "a.jpg"}, {"<..>", "a.jpg", "b.jpg"}},
        {"a file moved in from elsewhere", {0, "", "a.jpg"}, {"<..>", "a.jpg", "b.jpg"}},
        {"another listed photo renamed over it", {3, "b.jpg", "a.jpg"}, {"<..>", "a.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            fs::remove_all(entry.path());
        Make({"a.jpg", "b.jpg"});
        list.BrowseTo(Folder());
        list.SelectItem(1, false, false);
        list.items[1]->thumbnailTime = 777;
        if (c.change.oldName == "b.jpg")
            fs::rename(dir / "b.jpg", dir / "a.jpg");
        list.requests.clear();
        list.OnFolderChange(c.change);
        EXPECT_EQ(list.Names(), c.names);
        EXPECT_EQ(list.Selected(), std::vector<std::string>{"a.jpg"});
        ASSERT_EQ(list.requests.size(), 1u);
        EXPECT_TRUE(list.requests[0].visible);
        EXPECT_EQ(list.requests[0].names, std::vector<std::string>{"a.jpg"});
        EXPECT_EQ(list.requests[0].seen, std::vector<platform::FileTime>{777});
    }
}

// Changes made on disk reach the entries through the folder monitor, as the window's
// messages would carry them.
TEST_F(FolderPhotoItems, CopiesDeletesAndRenamesOnDiskArriveThroughTheMonitor)
{
    struct Inbox {
        std::mutex mutex;
        std::deque<GS_FILE::FOLDER_CHANGE> changes;
    } inbox;
    GS_FILE::FolderMonitor monitor;
    monitor.SetCallback(
        [](std::unique_ptr<GS_FILE::FOLDER_CHANGE> change, void* data) -> std::int32_t {
            auto* box = static_cast<Inbox*>(data);
            std::lock_guard<std::mutex> hold(box->mutex);
            box->changes.push_back(*change);
            return 0;
        },
        &inbox);
    ASSERT_TRUE(monitor.Start());
    list.monitor = &monitor;
    Make({"b.jpg", "c.jpg"});
    list.BrowseTo(Folder());
    list.SelectItem(2, false, false); // c.jpg
    const auto pump = [&](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::deque<GS_FILE::FOLDER_CHANGE> taken;
            {
                std::lock_guard<std::mutex> hold(inbox.mutex);
                taken.swap(inbox.changes);
            }
            for (const auto& change : taken)
                list.OnFolderChange(change);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const auto settle = [&](const std::vector<std::string>& expected) {
        pump([&] { return list.Names() == expected; });
        return list.Names();
    };
    // The monitor starts watching on its own thread: files are written until one is reported.
    int probes = 0;
    pump([&] {
        for (const auto& item : list.items)
            if (item->name.rfind("probe", 0) == 0)
                return true;
        Make({"probe" + std::to_string(probes++) + ".jpg"});
        return false;
    });
    for (int i = 0; i < probes; ++i)
        fs::remove(dir / ("probe" + std::to_string(i) + ".jpg"));
    EXPECT_EQ(settle({"<..>", "b.jpg", "c.jpg"}), (std::vector<std::string>{"<..>", "b.jpg", "c.jpg"}));
    fs::copy_file(testsupport::PhotoFixture("coffee.png"), dir / "a.png");
    EXPECT_EQ(settle({"<..>", "a.png", "b.jpg", "c.jpg"}), (std::vector<std::string>{"<..>", "a.png", "b.jpg", "c.jpg"}));
    fs::remove(dir / "b.jpg");
    EXPECT_EQ(settle({"<..>", "a.png", "c.jpg"}), (std::vector<std::string>{"<..>", "a.png", "c.jpg"}));
    fs::rename(dir / "a.png", dir / "z.png");
    EXPECT_EQ(settle({"<..>", "c.jpg", "z.png"}), (std::vector<std::string>{"<..>", "c.jpg", "z.png"}));
    EXPECT_EQ(list.Focused(), "c.jpg");
    EXPECT_EQ(list.Selected(), std::vector<std::string>{"c.jpg"});
    list.BrowseTo(Folder("elsewhere"));
    monitor.thread.stopAndWait();
}

} // namespace
