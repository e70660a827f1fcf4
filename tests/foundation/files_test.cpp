#include "foundation/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/code_pages.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(UniqueFileName, CreatesANewPrivateFileUnderARandomName)
{
    testsupport::TempDir dir;
    fs::path first, second;
    ASSERT_TRUE(GetUniqueFileName(first, dir.path(), ".jpg"));
    ASSERT_TRUE(GetUniqueFileName(second, dir.path(), ".jpg"));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), dir.path());
    EXPECT_EQ(first.extension(), ".jpg");
    const std::string stem = first.stem().string();
    EXPECT_EQ(stem.find_first_not_of("0123456789"), std::string::npos) << stem;

    struct stat info {};
    ASSERT_EQ(lstat(first.c_str(), &info), 0) << "the name is taken by a real file at once";
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);

    std::FILE* file = nullptr;
    fs::path third;
    ASSERT_TRUE(GetUniqueFileName(third, dir.path(), "", &file));
    ASSERT_NE(file, nullptr);
    std::fputs("argument file", file);
    std::fclose(file);
    EXPECT_EQ(ReadText(third), "argument file");
}

TEST(UniqueFileName, RefusesMissingFoldersAndSuffixesThatLeaveTheFolder)
{
    testsupport::TempDir dir;
    fs::path out = "stale";
    EXPECT_FALSE(GetUniqueFileName(out, dir / "missing", ".tmp"));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(GetUniqueFileName(out, fs::path(), ".tmp"));
    EXPECT_FALSE(GetUniqueFileName(out, dir.path(), "/../escape"));
    EXPECT_EQ(CountEntries(dir.path()), 0u);
}

TEST(UniqueFileName, ASuffixTooLongForTheFolderLosesItsEndOnly)
{
    testsupport::TempDir dir;
    std::string plain(251, 'x');
    plain[0] = '.';
    std::string accented = ".";
    while (accented.size() < 250)
        accented += "\u00e9";
    for (const std::string& suffix : std::vector<std::string>{plain, accented}) {
        fs::path out;
        ASSERT_TRUE(GetUniqueFileName(out, dir.path(), suffix.c_str()));
        EXPECT_TRUE(fs::is_regular_file(out));
        const std::string name = out.filename().string();
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(platform::RepairUtf8(name), name) << "cut between characters";
        const std::size_t digits = name.find('.');
        ASSERT_NE(digits, std::string::npos);
        EXPECT_EQ(name.substr(0, digits).find_first_not_of("0123456789"), std::string::npos) << name;
        const std::string kept = name.substr(digits);
        EXPECT_EQ(suffix.rfind(kept, 0), 0u) << "the suffix's start is kept";
        EXPECT_GE(name.size(), 254u) << "cut no more than needed";
    }
    EXPECT_EQ(CountEntries(dir.path()), 2u);
}

TEST(CopyFileData, CopiesAcrossBlockBoundariesAndOntoItself)
{
    testsupport::TempDir dir;
    // A pattern whose period does not divide the block size, so a misplaced block shows.
    std::string big;
    big.reserve((16u << 20) + 4099);
    while (big.size() < (16u << 20) + 4099)
        big += "0123456789abcdefghijklmnopqrstuvwxyz+";
    big.resize((16u << 20) + 4099);
    WriteText(dir / "source.bin", big);

    ASSERT_TRUE(CopyFileData(dir / "source.bin", dir / "copy.bin", false));
    EXPECT_TRUE(ReadText(dir / "copy.bin") == big);

    // Copying a file onto itself must not lose it.
    ASSERT_TRUE(CopyFileData(dir / "copy.bin", dir / "copy.bin", true));
    EXPECT_TRUE(ReadText(dir / "copy.bin") == big);

    WriteText(dir / "empty", "");
    ASSERT_TRUE(CopyFileData(dir / "empty", dir / "empty.copy", false));
    EXPECT_EQ(fs::file_size(dir / "empty.copy"), 0u);
    EXPECT_EQ(CountEntries(dir.path()), 4u) << "no temporary file is left behind";
}

TEST(CopyFileData, KeepsAnExistingDestinationUnlessAskedToOverwrite)
{
    testsupport::TempDir dir;
    WriteText(dir / "new", "new content");
    WriteText(dir / "old", "old content");
    chmod((dir / "old").c_str(), 0640);

    EXPECT_FALSE(CopyFileData(dir / "new", dir / "old", false));
    EXPECT_EQ(ReadText(dir / "old"), "old content");
    EXPECT_FALSE(CopyFileData(dir / "missing", dir / "other", true));
    EXPECT_FALSE(fs::exists(dir / "other"));

    ASSERT_TRUE(CopyFileData(dir / "new", dir / "old", true));
    EXPECT_EQ(ReadText(dir / "old"), "new content");
    struct stat info {};
    stat((dir / "old").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
}

TEST(CopyFileData, AFailedWriteLeavesTheOldDestinationIntact)
{
    testsupport::TempDir dir;
    WriteText(dir / "source", std::string(1 << 20, 'x'));
    WriteText(dir / "target", "precious");
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(CopyFileData(dir / "source", dir / "target", true));
    }
    EXPECT_EQ(ReadText(dir / "target"), "precious");
    EXPECT_EQ(CountEntries(dir.path()), 2u) << "the partial copy is removed";
}

TEST(DeleteFolderContents, NeverFollowsLinksOutOfTheFolder)
{
    testsupport::TempDir dir;
    const fs::path folder = dir / "temp";
    const fs::path outside = dir / "outside";
    fs::create_directories(folder / "sub" / "deeper");
    fs::create_directories(outside);
    WriteText(folder / "a.dat", "a");
    WriteText(folder / "sub" / "deeper" / "b.dat", "b");
    WriteText(outside / "keep.txt", "keep");
    fs::create_directory_symlink(outside, folder / "link-to-folder");
    fs::create_symlink(outside / "keep.txt", folder / "sub" / "link-to-file");

    DeleteFolderContents(folder, false);
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(CountEntries(folder), 0u);
    EXPECT_EQ(ReadText(outside / "keep.txt"), "keep");

    WriteText(folder / "c.dat", "c");
    DeleteFolderContents(folder, true);
    EXPECT_FALSE(fs::exists(folder));
}

TEST(DeleteFolderContents, LeavesFilesAndLinkedFoldersAlone)
{
    testsupport::TempDir dir;
    WriteText(dir / "file.txt", "text");
    DeleteFolderContents(dir / "file.txt", true);
    EXPECT_EQ(ReadText(dir / "file.txt"), "text");

    fs::create_directory(dir / "real");
    WriteText(dir / "real" / "inside", "x");
    fs::create_directory_symlink(dir / "real", dir / "alias");
    DeleteFolderContents(dir / "alias", true);
    EXPECT_TRUE(fs::exists(dir / "real" / "inside"));
    EXPECT_TRUE(fs::is_symlink(dir / "alias"));
    DeleteFolderContents(dir / "nothing-here", true);
}

} // namespace
