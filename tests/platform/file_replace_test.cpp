// Replacing a file as people keep them: behind a link, with two names, of another owner, with
// extended attributes, in a folder the writer may not write; and a write that fails part way.
#include "platform/system/file_io.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/system/unfinished_write.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/other_user.h"
#include "tests/support/small_file_system.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

using testsupport::kNobody;
using testsupport::kNoGroup;
using testsupport::RunInChild;
const std::string kOld(3000, 'o');
const std::string kNew(5000, 'n');

// Every entry under the folder with its kind and, for a link, where it leads: what a replace
// must leave as it found it.
std::map<std::string, std::string> Entries(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
                        : entry.is_directory() ? "folder"
                                               : "file";
    }
    return entries;
}

// What a file is beyond its bytes.
struct Identity {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::string origin; // the user.origin attribute
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const fs::path& file)
{
    struct stat info {};
    stat(file.c_str(), &info);
    char value[64] = {};
    const ssize_t got = getxattr(file.c_str(), "user.origin", value, sizeof value);
    return {info.st_uid, info.st_gid, info.st_mode & 07777, got > 0 ? std::string(value, got) : std::string()};
}

ino_t InodeOf(const fs::path& file)
{
    struct stat info {};
    stat(file.c_str(), &info);
    return info.st_ino;
}

void MakeOld(const fs::path& file, uid_t owner, gid_t group, mode_t mode)
{
    WriteText(file, kOld);
    ASSERT_EQ(chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
    ASSERT_EQ(setxattr(file.c_str(), "user.origin", "camera", 6, 0), 0);
}

// Bits of what a writer found, as a child process answers them.
constexpr int kRefused = 1;
constexpr int kWroteInPlace = 2;

int Replace(const fs::path& target, const std::string& content)
{
    platform::FileReplacer writer(target);
    if (!writer.Write(content.data(), content.size()) || !writer.Commit())
        return kRefused;
    return writer.WroteInPlace() ? kWroteInPlace : 0;
}

TEST(FileReplacer, AFileOfEveryKindStaysWhatItWasWithItsNewContent)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners are made by root only";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare; // makes the old file in the folder
        const char* written;                          // the name the writer is given
        std::vector<const char*> names;               // every name that must then hold the new content
        bool asNobody;                                // the writer runs as nobody:nogroup
        bool inPlace;                                 // a rename could not keep the file
    };
    const Case cases[] = {
        {"a plain file", [](const fs::path& d) { MakeOld(d / "photo.jpg", 0, 0, 0644); }, "photo.jpg", {"photo.jpg"},
         false, false},
        {"a link to a file in another folder",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             MakeOld(d / "real" / "target.jpg", 0, 0, 0644);
             fs::create_symlink("real/target.jpg", d / "link.jpg");
         },
         "link.jpg", {"link.jpg", "real/target.jpg"}, false, false},
        {"a link to a link",
         [](const fs::path& d) {
             MakeOld(d / "target.jpg", 0, 0, 0600);
             fs::create_symlink(d / "target.jpg", d / "first.jpg");
             fs::create_symlink("first.jpg", d / "second.jpg");
         },
         "second.jpg", {"second.jpg", "first.jpg", "target.jpg"}, false, false},
        {"one file with two names",
         [](const fs::path& d) {
             MakeOld(d / "h1.jpg", 0, 0, 0644);
             fs::create_hard_link(d / "h1.jpg", d / "h2.jpg");
         },
         "h1.jpg", {"h1.jpg", "h2.jpg"}, false, true},
        {"a file of another owner and group", [](const fs::path& d) { MakeOld(d / "photo.jpg", kNobody, kNoGroup, 0640); },
         "photo.jpg", {"photo.jpg"}, false, false},
        {"an owner the writer cannot give a new file",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::all);
             MakeOld(d / "shared.jpg", 0, kNoGroup, 0660);
         },
         "shared.jpg", {"shared.jpg"}, true, true},
        {"a writable file in a folder the writer may not write",
         [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
             MakeOld(d / "photo.jpg", kNobody, kNoGroup, 0644);
         },
         "photo.jpg", {"photo.jpg"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir top;
        fs::permissions(top.path(), fs::perms::all); // the child as nobody reaches the folder inside
        // Made by the writer, as the user it runs as.
        platform::SetUnfinishedWriteFolder(top / "unfinished");
        const fs::path dir = top / "box";
        fs::create_directory(dir);
        c.prepare(dir);
        const fs::path file = fs::canonical(dir / c.written);
        const Identity before = IdentityOf(file);
        const ino_t inode = InodeOf(file);
        const auto entries = Entries(dir);

        const int found = c.asNobody ? RunInChild([&] { return Replace(dir / c.written, kNew); }, kNobody, kNoGroup)
                                     : Replace(dir / c.written, kNew);
        ASSERT_GE(found, 0) << "the writer's child process failed";
        EXPECT_EQ(found & kRefused, 0) << "the replace failed";
        EXPECT_EQ((found & kWroteInPlace) != 0, c.inPlace);
        for (const char* name : c.names)
            EXPECT_TRUE(ReadText(dir / name) == kNew) << name << " does not hold the new content";
        EXPECT_EQ(IdentityOf(file), before) << "owner, group, mode or attributes changed";
        EXPECT_EQ(Entries(dir), entries) << "a name changed kind or a file was left beside";
        if (c.inPlace) {
            EXPECT_EQ(InodeOf(file), inode) << "written in place, the file is the same file";
            EXPECT_TRUE(fs::is_empty(top / "unfinished")) << "the old bytes' copy and record are gone";
        }
    }
    platform::SetUnfinishedWriteFolder({});
}

// What the child on its own small disk found, as bits of its answer.
constexpr int kOldChanged = 1;   // a name no longer holds the old bytes
constexpr int kTimeChanged = 2;  // the file's write time moved
constexpr int kFilesLeft = 4;    // something beside the file or in the scratch folder
constexpr int kNotFilled = 8;    // the disk could not be filled
constexpr int kNotRefused = 16;  // the write succeeded
constexpr int kWrongError = 32;  // the error told is not the one expected
constexpr int kWrongPlace = 64;  // the error was put on the wrong step
constexpr int kTouched = 128;    // a refusal before the first byte moved the change time, or the
                                 // writer said the file was not left as it was

// A replace that fails part way: the disk of the file is full, a file may grow no further (as a
// full disk refuses a write in the middle), or the folder of unfinished writes is full, so the
// old bytes cannot be kept aside. Every name keeps the old bytes and its time, and nothing is
// left behind; a refusal before the first byte leaves even the change time.
TEST(FileReplacer, AFailedReplaceLeavesTheFileWhole)
{
    enum class Cause { DiskFull, SizeLimit, KeepingFull };
    const struct {
        const char* what;
        bool twoNames; // a rename could not keep the file: it is written in place
        Cause cause;
        int error;
    } cases[] = {
        {"a rename onto a full disk", false, Cause::DiskFull, ENOSPC},
        {"in place onto a full disk", true, Cause::DiskFull, ENOSPC},
        {"in place, stopped part way", true, Cause::SizeLimit, EFBIG},
        {"in place, the folder of unfinished writes full", true, Cause::KeepingFull, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir top;
        const fs::path disk = top / "disk";
        const fs::path scratch = top / "scratch";
        const fs::path unfinished = top / "unfinished";
        for (const fs::path& folder : {disk, scratch, unfinished})
            fs::create_directories(folder);
        const fs::path full = c.cause == Cause::KeepingFull ? unfinished : disk;
        const auto work = [&] {
            int findings = 0;
            WriteText(disk / "h1.jpg", kOld);
            if (c.twoNames)
                fs::create_hard_link(disk / "h1.jpg", disk / "h2.jpg");
            timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
            utimensat(AT_FDCWD, (disk / "h1.jpg").c_str(), old, 0);
            const auto entries = Entries(disk);
            platform::SetUnfinishedWriteFolder(unfinished);
            struct stat before {};
            const auto stop = [&] {
                if (c.cause == Cause::SizeLimit) {
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{4000, 4000};
                    setrlimit(RLIMIT_FSIZE, &limit);
                } else if (!testsupport::FillFileSystem(full / "filler")) {
                    findings |= kNotFilled;
                }
                stat((disk / "h1.jpg").c_str(), &before);
            };
            {
                platform::FileReplacer writer(disk / "h1.jpg", scratch);
                // A rename fails as its new file is written; a write in place once it begins.
                if (!c.twoNames)
                    stop();
                const bool written = writer.Write(kNew.data(), kNew.size());
                if (c.twoNames)
                    stop();
                if (written && writer.Commit())
                    findings |= kNotRefused;
                if (writer.ErrorNumber() != c.error)
                    findings |= kWrongError;
                if (writer.FailedInScratch() || writer.FailedKeepingOldContent() != (c.cause == Cause::KeepingFull))
                    findings |= kWrongPlace;
                if (!writer.LeftFileAsItWas())
                    findings |= kTouched;
            }
            fs::remove(full / "filler");
            for (const char* name : {"h1.jpg", "h2.jpg"})
                if (fs::exists(disk / name) && ReadText(disk / name) != kOld)
                    findings |= kOldChanged;
            struct stat info {};
            stat((disk / "h1.jpg").c_str(), &info);
            if (info.st_mtim.tv_sec != old[1].tv_sec)
                findings |= kTimeChanged;
            if (c.cause != Cause::SizeLimit &&
                (info.st_ctim.tv_sec != before.st_ctim.tv_sec || info.st_ctim.tv_nsec != before.st_ctim.tv_nsec))
                findings |= kTouched;
            if (Entries(disk) != entries || !fs::is_empty(scratch) || !fs::is_empty(unfinished))
                findings |= kFilesLeft;
            return findings;
        };
        // The size limit is met on the test's own disk, where room is reserved without regard to it.
        const int found = c.cause == Cause::SizeLimit ? RunInChild(work)
                                                      : testsupport::RunOnSmallFileSystem(full, 256 * 1024, work);
        if (found == -1 && c.cause != Cause::SizeLimit)
            GTEST_SKIP() << "no private file system can be made here";
        ASSERT_GE(found, 0) << "the child process did not end normally";
        EXPECT_EQ(found, 0) << "findings " << found;
    }
}

} // namespace
