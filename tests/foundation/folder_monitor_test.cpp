#include "foundation/folder_monitor.h"

#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell/folder_watch.h"
#include "test_helpers.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Seen {
    std::int32_t action;
    std::string oldName;
    std::string newName;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{" << s.action << ", '" << s.oldName << "', '" << s.newName << "'}";
}

class FolderMonitorTest : public ::testing::Test {
protected:
    static std::int32_t Collect(std::unique_ptr<GS_FILE::FOLDER_CHANGE> change, void* userData)
    {
        auto* self = static_cast<FolderMonitorTest*>(userData);
        {
            std::lock_guard<std::mutex> hold(self->mutex);
            self->seen.push_back({change->action, change->oldName, change->newName});
        }
        self->arrived.notify_all();
        return 0;
    }

    void StartOn(const fs::path& folder)
    {
        monitor.SetCallback(Collect, this);
        ASSERT_TRUE(monitor.Start());
        ASSERT_TRUE(monitor.SetFolder(folder.c_str()));
        ASSERT_TRUE(WaitUntilWatching(folder));
    }

    // Waits for a change naming `name`; everything seen up to it is returned and forgotten.
    std::vector<Seen> TakeUntil(const std::string& name, int waitMilliseconds = 10'000)
    {
        std::unique_lock<std::mutex> hold(mutex);
        std::vector<Seen> taken;
        auto found = [&] {
            for (std::size_t i = 0; i < seen.size(); ++i) {
                if (seen[i].newName == name) {
                    taken.assign(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    seen.erase(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    return true;
                }
            }
            return false;
        };
        arrived.wait_for(hold, std::chrono::milliseconds(waitMilliseconds), found);
        return taken;
    }

    // The watch starts on the monitor's thread a moment after SetFolder: touch probe files
    // until one is reported.
    bool WaitUntilWatching(const fs::path& folder)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::string probe = ".probe" + std::to_string(probes++);
            WriteText(folder / probe, "");
            if (!TakeUntil(probe, 50).empty())
                return true;
        }
        return false;
    }

    // Creates a marker and returns every change reported before it (markers and probes left out).
    std::vector<Seen> ChangesBeforeMarker(const fs::path& folder)
    {
        const std::string marker = "marker" + std::to_string(probes++);
        WriteText(folder / marker, "");
        std::vector<Seen> changes = TakeUntil(marker);
        EXPECT_FALSE(changes.empty()) << "the marker was not reported";
        std::erase_if(changes, [](const Seen& s) {
            return s.newName.rfind(".probe", 0) == 0 || s.newName.rfind("marker", 0) == 0;
        });
        return changes;
    }

    testsupport::TempDir dir;
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Seen> seen;
    int probes = 0;
    // Declared last, so its thread has stopped before what its callback writes to goes.
    GS_FILE::FolderMonitor monitor;
};

TEST_F(FolderMonitorTest, EntriesAddedModifiedRenamedAndRemovedAreReported)
{
    const fs::path watched = dir / "watched";
    fs::create_directory(watched);
    fs::create_directory(dir / "elsewhere");
    StartOn(watched);

    WriteText(watched / "a.jpg", "");
    EXPECT_EQ(ChangesBeforeMarker(watched), (std::vector<Seen>{{0, "", "a.jpg"}}));
    WriteText(watched / "a.jpg", "pixels"); // truncation and write: one or two reports
    const std::vector<Seen> modified = ChangesBeforeMarker(watched);
    EXPECT_FALSE(modified.empty());
    for (const Seen& s : modified)
        EXPECT_EQ(s, (Seen{2, "", "a.jpg"}));
    fs::rename(watched / "a.jpg", watched / "b.jpg");
    EXPECT_EQ(ChangesBeforeMarker(watched), (std::vector<Seen>{{3, "a.jpg", "b.jpg"}}));
    fs::rename(watched / "b.jpg", dir / "elsewhere" / "b.jpg");
    EXPECT_EQ(ChangesBeforeMarker(watched), (std::vector<Seen>{{1, "", "b.jpg"}}));
    fs::rename(dir / "elsewhere" / "b.jpg", watched / "c.jpg");
    EXPECT_EQ(ChangesBeforeMarker(watched), (std::vector<Seen>{{0, "", "c.jpg"}}));
    fs::remove(watched / "c.jpg");
    EXPECT_EQ(ChangesBeforeMarker(watched), (std::vector<Seen>{{1, "", "c.jpg"}}));
}

TEST_F(FolderMonitorTest, ChangesInsideASubFolderAreNotReported)
{
    fs::create_directory(dir / "sub");
    StartOn(dir.path());
    WriteText(dir / "sub" / "inner.jpg", "x");
    fs::rename(dir / "sub" / "inner.jpg", dir / "sub" / "renamed.jpg");
    EXPECT_EQ(ChangesBeforeMarker(dir.path()), std::vector<Seen>{});
}

TEST_F(FolderMonitorTest, LostChangesGiveOneRecordWithoutNames)
{
    StartOn(dir.path());
    platform::SimulateFolderWatchOverflowForTesting();
    WriteText(dir / "after-overflow", ""); // wakes the watch, whose next read overflows
    const Seen lost{-1, "", ""};
    std::unique_lock<std::mutex> hold(mutex);
    ASSERT_TRUE(arrived.wait_for(hold, std::chrono::seconds(10),
                                 [&] { return std::find(seen.begin(), seen.end(), lost) != seen.end(); }));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), lost), 1);
}

TEST_F(FolderMonitorTest, FoldersDifferingInLetterCaseAreDifferentFolders)
{
    const fs::path upper = dir / "Photos";
    const fs::path lower = dir / "photos";
    fs::create_directory(upper);
    fs::create_directory(lower);
    StartOn(upper);

    EXPECT_TRUE(monitor.SetFolder(upper.c_str())); // the same folder again: nothing to do
    EXPECT_TRUE(monitor.SetFolder(lower.c_str()));
    EXPECT_EQ(monitor.currentFolder, lower.string());
    ASSERT_TRUE(WaitUntilWatching(lower));
    WriteText(upper / "not-watched.jpg", "");
    WriteText(lower / "watched.jpg", "");
    EXPECT_EQ(ChangesBeforeMarker(lower), (std::vector<Seen>{{0, "", "watched.jpg"}}));
}

TEST_F(FolderMonitorTest, SetFolderRefusesWhatCannotBeWatched)
{
    WriteText(dir / "file.txt", "");
    EXPECT_FALSE(monitor.SetFolder(dir.path().c_str())); // not started

    monitor.SetCallback(Collect, this);
    ASSERT_TRUE(monitor.Start());
    EXPECT_TRUE(monitor.Start()); // already running
    for (const fs::path& refused : {dir / "missing", dir / "file.txt"})
        EXPECT_FALSE(monitor.SetFolder(refused.c_str())) << refused;
    EXPECT_FALSE(monitor.SetFolder(nullptr));
    EXPECT_EQ(monitor.currentFolder, "");

    monitor.SetCallback(nullptr, nullptr);
    EXPECT_FALSE(monitor.SetFolder(dir.path().c_str()));
}

TEST_F(FolderMonitorTest, TheWatchEndsWithItsFolderAndCanBeSetAgain)
{
    const fs::path watched = dir / "watched";
    fs::create_directory(watched);
    StartOn(watched);
    fs::remove_all(watched);
    fs::create_directory(watched);
    WriteText(watched / "after.jpg", "");

    monitor.StopWatching();
    EXPECT_EQ(monitor.currentFolder, "");
    ASSERT_TRUE(monitor.SetFolder(watched.c_str()));
    ASSERT_TRUE(WaitUntilWatching(watched));
    EXPECT_EQ(ChangesBeforeMarker(watched), std::vector<Seen>{}); // after.jpg came while nothing watched
}

} // namespace
