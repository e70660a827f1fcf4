// A write into a file's own bytes cut off part way (the process killed while it keeps the old
// bytes aside, writes the new ones or puts the old ones back), a put-back the disk refuses, and
// the next start that makes each file whole again; a write that can keep no copy is refused.
#include "platform/system/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/system/in_place_steps.h"
#include "platform/system/unfinished_write.h"
#include "platform/system/unfinished_write_recovery.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using platform::InPlaceStep;
using platform::UnfinishedWriteEnd;

// Several of the writer's 1 MiB blocks each, so that every step can be stopped inside.
const std::string kOld(5 << 19, 'o');
const std::string kNew(7 << 19, 'n');
constexpr timespec kOldTime{1600000000, 0};

// What the hook does, set before the writer runs (and before a child is forked).
struct Stop {
    InPlaceStep step = InPlaceStep::KeepingOld;
    off_t after = 0;     // bytes of the step written first
    bool kill = false;   // the process ends there, as kill -9 ends it; else the block fails
    int error = ENOSPC;  // the errno a failed block gives
};
std::vector<Stop> g_stops;

int Hook(InPlaceStep step, off_t done)
{
    for (const Stop& stop : g_stops) {
        if (stop.step != step || done < stop.after)
            continue;
        if (stop.kill)
            raise(SIGKILL);
        return stop.error;
    }
    return 0;
}

// A photo with a second name, so that it can only be written into; its write time set back.
struct Photo {
    explicit Photo(const fs::path& dir) : file(dir / "photo.jpg"), other(dir / "also.jpg")
    {
        WriteText(file, kOld);
        fs::create_hard_link(file, other);
        const timespec times[2] = {kOldTime, kOldTime};
        utimensat(AT_FDCWD, file.c_str(), times, 0);
    }
    bool HoldsOld() const { return ReadText(file) == kOld && ReadText(other) == kOld && WriteTime() == kOldTime.tv_sec; }
    bool HoldsNew() const { return ReadText(file) == kNew && ReadText(other) == kNew; }
    time_t WriteTime() const
    {
        struct stat info {};
        stat(file.c_str(), &info);
        return info.st_mtim.tv_sec;
    }
    fs::path file, other;
};

// The write of kNew over the photo; whether it was committed.
bool WriteNew(const fs::path& file)
{
    platform::FileReplacer writer(file);
    return writer.Write(kNew.data(), kNew.size()) && writer.Commit();
}

// The write in a child process that the hook ends; true when SIGKILL ended it.
bool WriteKilled(const fs::path& file)
{
    const pid_t child = fork();
    if (child == 0) {
        platform::SetInPlaceStepHook(Hook);
        WriteNew(file);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class UnfinishedWrites : public ::testing::Test {
protected:
    void SetUp() override { platform::SetUnfinishedWriteFolder(unfinished); }
    void TearDown() override
    {
        platform::SetInPlaceStepHook(nullptr);
        platform::SetUnfinishedWriteFolder({});
        g_stops.clear();
    }
    std::vector<std::string> Names(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
    testsupport::TempDir dir;
    const fs::path unfinished = dir / "unfinished";
};

TEST_F(UnfinishedWrites, AWriteKilledAtAnyPointIsMadeWholeByTheNextStart)
{
    const struct {
        const char* what;
        std::vector<Stop> stops;
        bool torn;              // the kill left the photo part new, part old
        UnfinishedWriteEnd end; // what the start tells it did
    } cases[] = {
        {"while the old bytes are copied aside", {{InPlaceStep::KeepingOld, 1 << 20, true}}, false,
         UnfinishedWriteEnd::PutBack},
        {"after the first block of new bytes", {{InPlaceStep::Writing, 1 << 20, true}}, true,
         UnfinishedWriteEnd::PutBack},
        {"with every new byte down", {{InPlaceStep::Written, 0, true}}, false, UnfinishedWriteEnd::KeptNew},
        {"while a failed write puts the old bytes back",
         {{InPlaceStep::Writing, 2 << 20, false}, {InPlaceStep::PuttingBack, 1 << 20, true}}, true,
         UnfinishedWriteEnd::PutBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir box;
        const Photo photo(box.path());
        g_stops = c.stops;
        ASSERT_TRUE(WriteKilled(photo.file)) << "the write was not cut off";
        EXPECT_FALSE(fs::is_empty(unfinished)) << "the cut-off write left its record";
        const std::string cut = ReadText(photo.file);
        EXPECT_EQ(cut != kOld && cut != kNew, c.torn);

        const std::vector<platform::UnfinishedWriteReport> reports = platform::FinishUnfinishedWrites();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].file, fs::canonical(photo.file));
        EXPECT_EQ(reports[0].end, c.end);
        EXPECT_TRUE(reports[0].keptOld.empty());
        EXPECT_TRUE(c.end == UnfinishedWriteEnd::KeptNew ? photo.HoldsNew() : photo.HoldsOld()) << "the photo is not whole";
        EXPECT_EQ(Names(box.path()).size(), 2u) << "the new content's file was left beside the photo";
        EXPECT_TRUE(fs::is_empty(unfinished)) << "the copy or its record stayed";
    }
}

// The disk refuses the old bytes too: the photo is torn, and its old bytes stay where the
// writer says until a start can put them back; what happens to the photo meanwhile decides
// that start's answer.
TEST_F(UnfinishedWrites, AFailedPutBackKeepsTheOldBytesWhereTheWriterSays)
{
    enum class Then { DiskHasRoom, DiskStillRefuses, PhotoDeleted };
    const struct {
        const char* what;
        Then then;
        UnfinishedWriteEnd end;
    } cases[] = {
        {"the disk has room again", Then::DiskHasRoom, UnfinishedWriteEnd::PutBack},
        {"the disk still refuses", Then::DiskStillRefuses, UnfinishedWriteEnd::NotPutBack},
        {"the photo deleted meanwhile", Then::PhotoDeleted, UnfinishedWriteEnd::FileChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir box;
        const Photo photo(box.path());
        g_stops = {{InPlaceStep::Writing, 2 << 20}, {InPlaceStep::PuttingBack, 1 << 20}};
        platform::SetInPlaceStepHook(Hook);
        fs::path kept;
        {
            platform::FileReplacer writer(photo.file);
            ASSERT_TRUE(writer.Write(kNew.data(), kNew.size()));
            EXPECT_FALSE(writer.Commit());
            EXPECT_EQ(writer.ErrorNumber(), ENOSPC);
            EXPECT_FALSE(writer.LeftFileAsItWas());
            kept = writer.KeptOldContent();
        }
        ASSERT_FALSE(kept.empty()) << "the writer did not say where the old bytes are";
        EXPECT_EQ(kept.parent_path(), unfinished);
        EXPECT_TRUE(ReadText(kept) == kOld) << "the kept copy is not the old bytes";

        if (c.then == Then::DiskHasRoom)
            platform::SetInPlaceStepHook(nullptr);
        if (c.then == Then::PhotoDeleted) {
            fs::remove(photo.file);
            fs::remove(photo.other);
        }
        const std::vector<platform::UnfinishedWriteReport> reports = platform::FinishUnfinishedWrites();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].end, c.end);
        if (c.end == UnfinishedWriteEnd::PutBack) {
            EXPECT_TRUE(photo.HoldsOld());
            EXPECT_TRUE(reports[0].keptOld.empty());
            EXPECT_TRUE(fs::is_empty(unfinished));
        } else {
            EXPECT_TRUE(ReadText(reports[0].keptOld) == kOld) << "the old bytes are not where the start says";
        }
        if (c.then == Then::DiskStillRefuses) {
            EXPECT_EQ(reports[0].keptOld, kept);
            platform::SetInPlaceStepHook(nullptr);
            ASSERT_EQ(platform::FinishUnfinishedWrites().size(), 1u) << "the next start did not try again";
            EXPECT_TRUE(photo.HoldsOld());
        }
        if (c.then == Then::PhotoDeleted) {
            EXPECT_TRUE(platform::FinishUnfinishedWrites().empty()) << "a photo that is gone is told of once";
        }
        platform::SetInPlaceStepHook(nullptr);
    }
}

// Where the old bytes can be copied nowhere, the write into the file is refused and the file
// is not touched at all.
TEST_F(UnfinishedWrites, AWriteThatCanKeepNoCopyIsRefusedUntouched)
{
    const struct {
        const char* what;
        fs::path folder;
    } cases[] = {
        {"a file where the folder would be", dir / "taken"},
        {"a folder below a file", dir / "taken" / "unfinished"},
    };
    WriteText(dir / "taken", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir box;
        const Photo photo(box.path());
        struct stat before {};
        stat(photo.file.c_str(), &before);
        platform::SetUnfinishedWriteFolder(c.folder);
        platform::FileReplacer writer(photo.file);
        ASSERT_TRUE(writer.Write(kNew.data(), kNew.size()));
        EXPECT_FALSE(writer.Commit());
        EXPECT_NE(writer.ErrorNumber(), 0);
        EXPECT_TRUE(writer.FailedKeepingOldContent());
        EXPECT_TRUE(writer.LeftFileAsItWas());
        EXPECT_TRUE(photo.HoldsOld());
        struct stat after {};
        stat(photo.file.c_str(), &after);
        EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec) << "the file was touched";
        EXPECT_EQ(Names(box.path()).size(), 2u) << "something was left beside the photo";
    }
}

// The program's own files, which other processes read at any time, are replaced all at once
// even where that takes the file's other names from it.
TEST_F(UnfinishedWrites, TheProgramsOwnFilesAreNeverWrittenInto)
{
    const Photo settings(dir.path());
    ASSERT_TRUE(platform::WriteFileAtomically(settings.file, kNew.data(), kNew.size()));
    EXPECT_TRUE(ReadText(settings.file) == kNew);
    EXPECT_TRUE(ReadText(settings.other) == kOld) << "the file was written into";
    EXPECT_FALSE(fs::exists(unfinished) && !fs::is_empty(unfinished));
}

TEST(UnfinishedWriteRecord, ReadsBackAsWrittenAndADamagedOneIsRefused)
{
    platform::UnfinishedWrite write;
    write.target = "/photos/a name\nwith a line break.jpg";
    write.device = 2049;
    write.inode = 1234567;
    write.oldLength = 3000;
    write.oldHash = std::string(64, 'a');
    write.oldAccess = {1600000000, 5};
    write.oldWrite = {-1, 999999999};
    write.newLength = 5000;
    write.newHash = std::string(64, '0');
    write.copyName = "0123456789abcdef-a name.jpg";
    write.temporary = "/photos/.a name.jpg.0123456789abcdef.tmp";
    write.temporaryDevice = 2049;
    write.temporaryInode = 7;
    const std::string text = platform::WriteUnfinishedWriteRecord(write);
    const auto read = platform::ReadUnfinishedWriteRecord(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(platform::WriteUnfinishedWriteRecord(*read), text);
    EXPECT_EQ(read->target, write.target);
    EXPECT_EQ(read->oldWrite.tv_sec, -1);

    const auto changed = [&](const std::string& from, const std::string& to) {
        std::string damaged = text;
        damaged.replace(damaged.find(from), from.size(), to);
        return damaged;
    };
    const auto with = [&](auto change) {
        platform::UnfinishedWrite other = write;
        change(other);
        return platform::WriteUnfinishedWriteRecord(other);
    };
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"cut short", text.substr(0, text.size() - 4)},
        {"a byte too many", text + "x"},
        {"another layout", changed("write 1", "write 2")},
        {"a text longer than the record", changed("27 0123", "99 0123")},
        {"a copy outside its folder", with([](platform::UnfinishedWrite& w) { w.copyName = "../photo.jpg"; })},
        {"a relative target", with([](platform::UnfinishedWrite& w) { w.target = "photos/a.jpg"; })},
        {"a hash of another length", with([](platform::UnfinishedWrite& w) { w.newHash.pop_back(); })},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        EXPECT_FALSE(platform::ReadUnfinishedWriteRecord(d.text));
    }
}

} // namespace
