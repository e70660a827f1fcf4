// What a refused write is told as: the program's temporary folder full while the photo's disk
// has room, a file that may not be changed, a folder that takes no new file, a path deeper
// than the system takes with a name that fits; and a save that a rename could not do, written
// into the file itself.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "imagefile/photo_writer.h"
#include "imagefile/write_failure.h"
#include "platform/system/file_io.h"
#include "platform/system/unfinished_write.h"
#include "tests/imagefile/photo_test_support.h"
#include "tests/support/other_user.h"
#include "tests/support/photo_files.h"

namespace {

using namespace ImageFile;
using phototest::PatternImage;
namespace fs = std::filesystem;

using testsupport::kNobody;
using testsupport::kNoGroup;

// Runs `work` in a child process as nobody:nogroup, so that permissions count as they do for
// a user; its answer (0 to 250), or -1 when the child could not become nobody or did not end.
int AsNobody(const std::function<int()>& work)
{
    return testsupport::RunInChild(work, kNobody, kNoGroup);
}

// Folders below `top`, one in another, until the path is longer than the system takes; made
// through descriptors, as no path names them. The deepest folder's path.
fs::path DeepFolder(const fs::path& top)
{
    const std::string name(200, 'd');
    fs::path path = top;
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && path.native().size() <= PATH_MAX) {
        mkdirat(fd, name.c_str(), 0755);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        path /= name;
    }
    if (fd >= 0)
        close(fd);
    return path;
}

class WriteRefusal : public phototest::PhotoFolder {
protected:
    void SetUp() override
    {
        PhotoFolder::SetUp();
        fs::permissions(dir.path(), fs::perms::all); // nobody reaches the folders inside
        for (const char* folder : {"open", "closed"})
            fs::create_directory(dir / folder);
        fs::permissions(dir / "open", fs::perms::all);
        testsupport::WritePhoto(dir / "open" / "read-only.png", platform::codecs::Container::Png);
        chmod((dir / "open" / "read-only.png").c_str(), 0444);
        testsupport::WritePhoto(dir / "closed" / "writable.png", platform::codecs::Container::Png);
        chown((dir / "closed" / "writable.png").c_str(), kNobody, kNoGroup);
        fs::create_directory(dir / "deep");
        deep = DeepFolder(dir / "deep");
    }
    void TearDown() override
    {
        platform::RemoveFolderContents(dir / "deep", true); // deeper than a path can name
        PhotoFolder::TearDown();
    }
    fs::path deep;
};

TEST_F(WriteRefusal, TheCodeNamesWhereTheWriteWasRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the user nobody is taken on by root only";
    const struct {
        const char* what;
        int error;
        fs::path target;
        bool inTempFolder;
        ERR_CODE code;
    } cases[] = {
        {"the photo's disk full", ENOSPC, dir / "open" / "new.png", false, ERR_DISK_FULL},
        {"a quota met", EDQUOT, dir / "open" / "new.png", false, ERR_DISK_FULL},
        {"the temp folder full, the photo's disk with room", ENOSPC, dir / "open" / "new.png", true, ERR_TEMP_FOLDER_FULL},
        {"a name longer than the disk takes", ENAMETOOLONG, dir / "open" / std::string(256, 'n'), false,
         ERR_NAME_TOO_LONG},
        {"a short name in a path too long", ENAMETOOLONG, deep / "new.png", false, ERR_PATH_TOO_LONG},
        {"a file that may not be changed", EACCES, dir / "open" / "read-only.png", false, ERR_FILE_READ_ONLY},
        {"a new file in a folder that takes none", EACCES, dir / "closed" / "new.png", false, ERR_FILE_NOT_ACCESSIBLE},
        {"a missing folder", ENOENT, dir / "missing" / "new.png", false, ERR_FILE_NOT_ACCESSIBLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AsNobody([&] { return static_cast<int>(WriteFailureCode(c.error, c.target, c.inTempFolder)); }),
                  c.code);
    }
}

// A save by a user: refused with the cause named and the file as it was, or, where the file
// may be written though its folder takes no new file, written into the file itself.
TEST_F(WriteRefusal, ASaveTellsTheFileFromItsFolderAndItsPath)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the user nobody is taken on by root only";
    const struct {
        const char* what;
        fs::path target;
        ERR_CODE code;
    } cases[] = {
        {"a read-only file in a folder open to all", dir / "open" / "read-only.png", ERR_FILE_READ_ONLY},
        {"a writable file in a folder that takes no new file", dir / "closed" / "writable.png", ERR_OK},
        {"a new file in a folder that takes none", dir / "closed" / "new.png", ERR_FILE_NOT_ACCESSIBLE},
        {"a short name in a path too long", deep / "new.png", ERR_PATH_TOO_LONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> before = testsupport::ReadBytes(c.target);
        struct stat old {};
        stat(c.target.c_str(), &old);
        const int result = AsNobody([&] {
            SetTempFolder(dir / "open" / "temp-of-nobody");
            platform::SetUnfinishedWriteFolder(dir / "open" / "unfinished-of-nobody");
            CVCTRL::SAVE_OPTIONS options;
            options.container = GUID_ContainerFormatPng;
            options.embedThumbnail = false;
            return static_cast<int>(SaveImageFile(PatternImage(30, 20, 1), METADATA{}, options, c.target.string(), {}));
        });
        EXPECT_EQ(result, c.code);
        const std::vector<std::uint8_t> after = testsupport::ReadBytes(c.target);
        if (c.code == ERR_OK) {
            EXPECT_NE(after, before) << "the file holds the new photo";
            struct stat now {};
            stat(c.target.c_str(), &now);
            EXPECT_EQ(now.st_ino, old.st_ino) << "written into the file itself";
            EXPECT_EQ(now.st_uid, kNobody);
        } else {
            EXPECT_EQ(after, before) << "a refused save leaves the file as it was";
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "closed"), fs::directory_iterator()), 1)
            << "nothing is left beside the file";
        EXPECT_TRUE(fs::is_empty(dir / "open" / "temp-of-nobody")) << "nor in the temp folder";
        EXPECT_FALSE(fs::exists(dir / "open" / "unfinished-of-nobody") &&
                     !fs::is_empty(dir / "open" / "unfinished-of-nobody"))
            << "nor a copy of the old bytes";
    }
}

} // namespace
