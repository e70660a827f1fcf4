#include "foundation/data_pack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/shell/folders.h"
#include "tests/support/test_support.h"
#include "tools/datapack/datapack_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A pack laid out by hand, so that damaged layouts the writer never makes can be tried.
struct RawEntry {
    std::uint32_t id;
    std::uint64_t offset;
    std::uint32_t size;
};
Bytes RawPack(std::uint64_t indexOffset, std::size_t dataBytes, const std::vector<RawEntry>& entries,
              std::size_t extraIndexBytes = 0)
{
    Bytes pack{'k', 'p', 't', 'd'};
    Put(pack, indexOffset, 8);
    pack.resize(pack.size() + dataBytes, 0x5A);
    for (const auto& e : entries) {
        Put(pack, e.id, 4);
        Put(pack, e.offset, 8);
        Put(pack, e.size, 4);
    }
    pack.resize(pack.size() + extraIndexBytes, 0);
    return pack;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::string OpenError(const Bytes& pack)
{
    testsupport::TempDir dir;
    WriteFile(dir / "ip.dat", pack);
    DataPackReader reader;
    try {
        reader.Open(dir / "ip.dat");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "opened";
}

TEST(DataPack, EntriesWrittenByTheBuilderReadBackAndAreCached)
{
    testsupport::TempDir dir;
    DataPackWriter writer;
    const std::string small = "curve";
    Bytes big(70000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    writer.Add(201, big.data(), big.size());
    writer.Add(100, small.data(), small.size());
    writer.Add(7, nullptr, 0);
    std::string error;
    ASSERT_TRUE(writer.Save(dir / "ip.dat", &error)) << error;

    DataPackReader reader;
    ASSERT_TRUE(reader.Open(dir / "ip.dat"));
    EXPECT_EQ(reader.Index().size(), 3u);

    std::int32_t size = -1;
    const std::uint8_t* data = reader.GetData(201, size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, 70000);
    EXPECT_EQ(0, std::memcmp(data, big.data(), big.size()));
    EXPECT_EQ(reader.GetData(201, size), data) << "a second lookup hands out the cached bytes";

    data = reader.GetData(100, size);
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 5), small);

    // Unknown ids and empty entries give null, leave the size alone and cache nothing.
    size = 42;
    EXPECT_EQ(reader.GetData(999, size), nullptr);
    EXPECT_EQ(reader.GetData(7, size), nullptr);
    EXPECT_EQ(size, 42);
    EXPECT_EQ(reader.GetCache().count(7), 0u);
    Bytes out{1, 2};
    EXPECT_FALSE(reader.ReadEntry(7, out));
    EXPECT_TRUE(out.empty());

    // The cache outlives the file.
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_NE(reader.GetData(201, size), nullptr);
    EXPECT_FALSE(reader.ReadEntry(201, out));
}

TEST(DataPack, HeaderOnlyPackIsValidAndEmpty)
{
    testsupport::TempDir dir;
    WriteFile(dir / "ip.dat", RawPack(12, 0, {}));
    DataPackReader reader;
    ASSERT_TRUE(reader.Open(dir / "ip.dat"));
    std::int32_t size = 3;
    EXPECT_EQ(reader.GetData(100, size), nullptr);
    EXPECT_TRUE(reader.Index().empty());
}

TEST(DataPack, DamagedPacksAreRefusedWithTheirReason)
{
    struct Case {
        const char* what;
        Bytes pack;
        const char* error;
    };
    Bytes badMagic = RawPack(12, 0, {});
    badMagic[0] = 'K';
    const Case cases[] = {
        {"shorter than a header", {'k', 'p', 't', 'd', 12, 0, 0, 0}, "no header"},
        {"wrong magic", badMagic, "invalid header"},
        {"index inside the header", RawPack(11, 0, {}, 1), "invalid header"},
        {"index beyond the end", RawPack(13, 0, {}), "invalid header"},
        {"index not whole entries", RawPack(12, 0, {}, 17), "invalid index table length"},
        {"entry filling the data exactly", RawPack(20, 8, {{1, 12, 8}}), "opened"},
        {"entry one byte into the index", RawPack(20, 8, {{1, 12, 9}}), "data out of range"},
        {"entry inside the header", RawPack(20, 8, {{1, 11, 2}}), "data out of range"},
        {"offset near the top of the range", RawPack(20, 8, {{1, ~std::uint64_t(0) - 2, 8}}), "data out of range"},
        {"duplicate id checked before range", RawPack(20, 8, {{1, 12, 4}, {1, 12, 400}}),
         "duplicated index ID is not allowed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenError(c.pack), c.error) << c.what;
}

TEST(DataPack, MissingPackIsNotAnError)
{
    testsupport::TempDir dir;
    DataPackReader reader;
    EXPECT_FALSE(reader.Open(dir / "ip.dat"));
    EXPECT_FALSE(reader.Open(dir.path())) << "a folder is not a pack";
    EXPECT_FALSE(reader.IsOpen());
}

TEST(DataPack, OpeningTheOpenPackAgainKeepsItsIndex)
{
    testsupport::TempDir dir;
    DataPackWriter writer;
    writer.Add(3, "xyz", 3);
    ASSERT_TRUE(writer.Save(dir / "ip.dat"));
    DataPackReader reader;
    ASSERT_TRUE(reader.Open(dir / "ip.dat"));
    // Damage the file on disk: a second open of the same pack must not read it again.
    WriteFile(dir / "ip.dat", {'x'});
    EXPECT_TRUE(reader.Open(dir / "ip.dat"));
    EXPECT_EQ(reader.Index().count(3), 1u);
}

TEST(DataPack, ShippedPackIsLookedUpBesideTheProgramNotInTheCurrentFolder)
{
    testsupport::TempDir dir;
    constexpr std::uint32_t marker = 0xFEEDBEEF;
    DataPackWriter writer;
    writer.Add(marker, "!", 1);
    ASSERT_TRUE(writer.Save(dir / "ip.dat"));

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    DataPackReader reader;
    bool opened = false;
    try {
        opened = reader.Open();
    } catch (const std::exception&) {
    }
    std::filesystem::current_path(previous);
    EXPECT_FALSE(opened && reader.Index().count(marker)) << "the pack in the current folder was used";

    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(platform::ProgramFolder(), std::filesystem::path(self).parent_path());
}

} // namespace
