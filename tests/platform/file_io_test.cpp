#include "platform/system/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/code_pages.h"
#include "tests/foundation/test_helpers.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(FileReplacer, TheTargetChangesOnlyAtCommit)
{
    testsupport::TempDir dir;
    const auto target = dir / "settings.xml";
    std::ofstream(target) << "old";
    {
        platform::FileReplacer writer(target);
        ASSERT_TRUE(writer.IsOpen());
        ASSERT_TRUE(writer.Write("new", 3));
        EXPECT_EQ(ReadText(target), "old");
    } // abandoned
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);

    {
        platform::FileReplacer writer(target);
        ASSERT_TRUE(writer.Write("new", 3));
        EXPECT_FALSE(writer.Commit(false)) << "an existing file is kept when replacing is not allowed";
    }
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(CountEntries(dir.path()), 1u);

    ASSERT_TRUE(platform::WriteFileAtomically(target, "new", 3));
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(CountEntries(dir.path()), 1u);
}

TEST(FileReplacer, AFolderThatRefusesTheTemporaryFileFailsCleanly)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(platform::WriteFileAtomically(dir / "missing" / "file", "x", 1));
    EXPECT_FALSE(platform::WriteFileAtomically(fs::path(), "x", 1));
    platform::FileReplacer writer(dir / "missing" / "file");
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Write("x", 1));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(writer.ErrorNumber(), ENOENT) << "the first failure is the one told";

    // A target that is a folder: the rename at the end refuses.
    fs::create_directory(dir / "folder");
    platform::FileReplacer over(dir / "folder");
    ASSERT_TRUE(over.Write("x", 1));
    EXPECT_EQ(over.ErrorNumber(), 0);
    EXPECT_FALSE(over.Commit());
    EXPECT_EQ(over.ErrorNumber(), EISDIR);
}

// A photo's name of exactly `bytes` bytes in the character given, ending ".jpg".
std::string LongName(std::size_t bytes, const std::string& character)
{
    const std::size_t room = bytes - 4;
    std::string name(room % character.size(), 'a');
    for (std::size_t i = 0; i < room / character.size(); ++i)
        name += character;
    return name + ".jpg";
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(FileReplacer, EveryNameTheFolderTakesIsWrittenAndNothingElseStays)
{
    const struct {
        std::size_t bytes;
        const char* character;
    } cases[] = {{250, "a"}, {254, "a"}, {255, "a"}, {255, "\u00e9"}, {255, "\u6f22"}, {250, "\u6f22"}, {233, "a"}};
    for (const auto& c : cases) {
        const std::string name = LongName(c.bytes, c.character);
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes of " + c.character);
        ASSERT_EQ(name.size(), c.bytes);
        testsupport::TempDir dir;
        const fs::path target = dir / name;
        {
            platform::FileReplacer writer(target);
            ASSERT_TRUE(writer.IsOpen()) << writer.ErrorNumber();
            ASSERT_TRUE(writer.Write("new", 3));
            // The temporary name: the target's start, cut between characters, and a random part.
            const std::vector<std::string> during = Names(dir.path());
            ASSERT_EQ(during.size(), 1u);
            const std::string& temporary = during[0];
            EXPECT_LE(temporary.size(), 255u);
            EXPECT_EQ(platform::RepairUtf8(temporary), temporary) << "the name stays valid UTF-8";
            ASSERT_GT(temporary.size(), 22u);
            const std::string kept = temporary.substr(1, temporary.size() - 22);
            EXPECT_EQ(name.rfind(kept, 0), 0u) << temporary;
            EXPECT_GE(kept.size() + 3, std::min<std::size_t>(name.size(), 255 - 22)) << "cut no more than needed";
            ASSERT_TRUE(writer.Commit());
        }
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
        EXPECT_EQ(ReadText(target), "new");

        // Failures at the end and on the way leave the file as it was and nothing beside it.
        {
            platform::FileReplacer writer(target);
            ASSERT_TRUE(writer.Write("other", 5));
            EXPECT_FALSE(writer.Commit(false));
        }
        {
            FileSizeLimit limit(4096);
            EXPECT_FALSE(platform::WriteFileAtomically(target, std::string(8192, 'x').data(), 8192));
        }
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{name});
        EXPECT_EQ(ReadText(target), "new");
    }
}

TEST(FileReplacer, ANameLongerThanTheFolderTakesIsRefusedAsTooLong)
{
    for (const auto& name :
         {LongName(256, "a"), LongName(256, "\u00e9"), LongName(257, "\u6f22"), LongName(600, "a")}) {
        testsupport::TempDir dir;
        platform::FileReplacer writer(dir / name);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.ErrorNumber(), ENAMETOOLONG) << name.size() << " bytes";
        EXPECT_FALSE(writer.Commit());
        EXPECT_FALSE(platform::WriteFileAtomically(dir / name, "x", 1));
        EXPECT_EQ(CountEntries(dir.path()), 0u);
    }
}

TEST(ShortenName, CutsBetweenCharactersOnly)
{
    const struct {
        const char* name;
        std::size_t bytes;
        const char* expected;
    } cases[] = {
        {"portrait", 4, "port"},
        {"portrait", 8, "portrait"},
        {"portrait", 99, "portrait"},
        {"a\u00e9b", 2, "a"},
        {"a\u00e9b", 3, "a\u00e9"},
        {"\u6f22\u5b57", 5, "\u6f22"},
        {"\u6f22\u5b57", 2, ""},
        {"\U0001F600x", 3, ""},
        {"\U0001F600x", 4, "\U0001F600"},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ShortenName(c.name, c.bytes), c.expected) << c.name << " to " << c.bytes;
    testsupport::TempDir dir;
    EXPECT_EQ(platform::NameLimit(dir / "missing"), 255u) << "a folder that does not say takes 255";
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
