// A file's stamp and its content's fingerprint: taken of a regular file (through a link too),
// refused at once for anything else, a FIFO named like a photo included, which would make an
// open for reading wait for a writer that never comes.
#include "platform/system/file_content.h"
#include "platform/system/file_stamp.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(FileStamp, OnlyARegularFileHasOneAndNothingElseIsOpened)
{
    testsupport::TempDir dir;
    Write(dir / "photo.jpg", "bytes");
    ASSERT_EQ(::mkfifo((dir / "x.jpg").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.jpg");
    fs::create_symlink(dir / "photo.jpg", dir / "link.jpg");
    fs::create_symlink(dir / "x.jpg", dir / "fifo-link.jpg");
    fs::create_symlink(dir / "gone.jpg", dir / "dangling.jpg");
    const struct {
        const char* name;
        bool stamped;
    } cases[] = {
        {"photo.jpg", true},  {"link.jpg", true},      {"x.jpg", false},        {"fifo-link.jpg", false},
        {"folder.jpg", false}, {"dangling.jpg", false}, {"missing.jpg", false}, {"/dev/null", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.name[0] == '/' ? fs::path(c.name) : dir / c.name;
        platform::FileStamp stamp;
        EXPECT_EQ(platform::GetFileStamp(path, stamp), c.stamped);
        platform::FileContent content;
        EXPECT_EQ(platform::GetFileContent(path, content), c.stamped);
        if (c.stamped) {
            EXPECT_EQ(stamp.size, 5u);
            EXPECT_EQ(content.size, 5u);
            EXPECT_EQ(content.inode, stamp.inode);
        }
    }
}

// The fingerprint follows the bytes, not the times: the same bytes written again give the same
// one, any byte changed, moved or added (a zero too) another.
TEST(FileContent, TheSameBytesGiveTheSameFingerprintAndAnyChangeAnother)
{
    testsupport::TempDir dir;
    const fs::path file = dir / "photo.png";
    const std::string bytes = std::string(3 << 20, '\x5a') + "end of the photo";
    Write(file, bytes);
    platform::FileContent first;
    ASSERT_TRUE(platform::GetFileContent(file, first));
    EXPECT_EQ(first.size, bytes.size());
    Write(file, bytes);
    platform::FileContent again;
    ASSERT_TRUE(platform::GetFileContent(file, again));
    EXPECT_EQ(again, first) << "written again, with the same bytes";

    std::string oneByte = bytes;
    oneByte[1 << 20] = '\x5b';
    std::string swapped = bytes;
    std::swap(swapped[swapped.size() - 1], swapped[swapped.size() - 2]);
    for (const std::string& changed : {oneByte, swapped, bytes + std::string(1, '\0'), bytes.substr(1)}) {
        Write(file, changed);
        platform::FileContent now;
        ASSERT_TRUE(platform::GetFileContent(file, now));
        EXPECT_NE(now.hash, first.hash);
    }
    Write(file, "");
    platform::FileContent empty;
    ASSERT_TRUE(platform::GetFileContent(file, empty));
    EXPECT_EQ(empty.size, 0u);
}

} // namespace
