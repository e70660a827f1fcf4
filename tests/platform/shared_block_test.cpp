#include "platform/ipc/shared_block.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Block names are per user, not per test folder: every name carries the test's process id.
std::string Unique(const std::string& name)
{
    return "MV Morvane_" + std::to_string(getpid()) + "_" + name;
}

TEST(SharedBlock, CreatorMakesANewPrivateBlockAndRemovesItsName)
{
    const std::string name = Unique("img_in");
    platform::SharedBlock made;
    ASSERT_TRUE(made.Create(name, 24));
    EXPECT_EQ(made.size(), 24u);
    EXPECT_EQ(made.data()[23], 0) << "a new block starts zero-filled";
    std::memcpy(made.data(), "\x14\0\0\0", 4);

    struct stat info {};
    const int fd = shm_open(platform::SharedBlock::SystemName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(platform::SharedBlock::SystemName(name).find("morvane-" + std::to_string(geteuid()) + "-"),
              std::string::npos);

    platform::SharedBlock again;
    EXPECT_FALSE(again.Create(name, 24)) << "an existing name is never taken over";
    EXPECT_TRUE(again.AlreadyExists());

    platform::SharedBlock reader;
    ASSERT_TRUE(reader.Open(name, platform::BlockAccess::Read));
    EXPECT_EQ(reader.size(), 24u) << "the real size, whatever the header says";
    EXPECT_EQ(platform::ReadU32LE(static_cast<const platform::SharedBlock&>(reader).data()), 20u);
    EXPECT_EQ(reader.data(), nullptr) << "no writable view of a block opened for reading";

    made.Close();
    EXPECT_FALSE(platform::SharedBlock::Exists(name));
    EXPECT_FALSE(again.Open(name, platform::BlockAccess::Read));
    EXPECT_EQ(platform::ReadU32LE(static_cast<const platform::SharedBlock&>(reader).data()), 20u)
        << "an opened block stays mapped after its name is gone";
}

TEST(SharedBlock, NumberedBlocksTakeTheNextFreeIndex)
{
    const std::string base = Unique("msgwnd_MV Morvane_startup");
    platform::SharedBlock first, second;
    EXPECT_EQ(first.CreateNumbered(base, 8), 1);
    EXPECT_EQ(second.CreateNumbered(base, 8), 2);
    EXPECT_EQ(second.name(), base + "_2");
    first.Close();
    platform::SharedBlock third;
    EXPECT_EQ(third.CreateNumbered(base, 8), 1);
}

TEST(SharedBlock, RefusesBadNamesSizesAndBlocksOthersCanRead)
{
    platform::SharedBlock block;
    EXPECT_FALSE(block.Create("", 8));
    EXPECT_FALSE(block.Create(Unique("empty"), 0));
    EXPECT_FALSE(block.Create(std::string(300, 'x'), 8));
    EXPECT_FALSE(block.Open(Unique("missing"), platform::BlockAccess::Read));

    const std::string name = Unique("open to all");
    const std::string system = platform::SharedBlock::SystemName(name);
    const int fd = shm_open(system.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16), 0);
    ASSERT_EQ(fchmod(fd, 0644), 0);
    close(fd);
    EXPECT_FALSE(block.Open(name, platform::BlockAccess::Read));
    shm_unlink(system.c_str());
}

TEST(SharedBlockText, Utf16LittleEndianUpToTheFirstZero)
{
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {std::string("a\0b\0\0\0c\0", 8), u"ab"},
        {std::string("a\0\xFC\0", 4), u"a\u00FC"},       // no terminator: up to the end
        {std::string("a\0b", 3), u"a"},                  // half a character is not read
        {std::string("\0\0a\0", 4), u""},
        {std::string("\x3B\xD8\x00\xDF\0\0", 6), u"\U0001EF00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ReadUtf16Text(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()),
                  c.text);
    }
    std::uint8_t written[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    platform::WriteUtf16Text(written, u"Ab");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(written), 8), std::string("A\0b\0\0\0\xEE\xEE", 8));
    EXPECT_EQ(platform::Utf16TextBytes(u"Ab"), 6u);
}

} // namespace
