#include "platform/system/file_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(AtomicFileWriter, TheTargetChangesOnlyAtCommit)
{
    testsupport::TempDir dir;
    const auto target = dir / "settings.xml";
    std::ofstream(target) << "old";
    {
        platform::AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.IsOpen());
        ASSERT_TRUE(writer.Write("new", 3));
        EXPECT_EQ(ReadText(target), "old");
    } // abandoned
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);

    {
        platform::AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.Write("new", 3));
        EXPECT_FALSE(writer.Commit(false)) << "an existing file is kept when replacing is not allowed";
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);

    ASSERT_TRUE(platform::WriteFileAtomically(target, "new", 3));
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(AtomicFileWriter, AFolderThatRefusesTheTemporaryFileFailsCleanly)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(platform::WriteFileAtomically(dir / "missing" / "file", "x", 1));
    EXPECT_FALSE(platform::WriteFileAtomically(fs::path(), "x", 1));
    platform::AtomicFileWriter writer(dir / "missing" / "file");
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Write("x", 1));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(writer.ErrorNumber(), ENOENT) << "the first failure is the one told";

    // A target that is a folder: the rename at the end refuses.
    fs::create_directory(dir / "folder");
    platform::AtomicFileWriter over(dir / "folder");
    ASSERT_TRUE(over.Write("x", 1));
    EXPECT_EQ(over.ErrorNumber(), 0);
    EXPECT_FALSE(over.Commit());
    EXPECT_EQ(over.ErrorNumber(), EISDIR);
}

TEST(CreateNewFile, NeverOpensAnExistingNameOrALink)
{
    testsupport::TempDir dir;
    std::ofstream(dir / "taken") << "keep";
    fs::create_symlink(dir / "target", dir / "link");
    EXPECT_LT(platform::CreateNewFile(dir / "taken"), 0);
    EXPECT_LT(platform::CreateNewFile(dir / "link"), 0);
    EXPECT_FALSE(fs::exists(dir / "target")) << "the link was not followed";
    EXPECT_EQ(ReadText(dir / "taken"), "keep");
}

} // namespace
