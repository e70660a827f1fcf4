#include "foundation/data_pack.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/shell/folders.h"

namespace {

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t ReadU64(const std::uint8_t* p) { return ReadU32(p) | std::uint64_t(ReadU32(p + 4)) << 32; }

constexpr std::uint8_t Magic[4] = {'k', 'p', 't', 'd'};

} // namespace

DataPackFile::~DataPackFile() { Close(); }

bool DataPackFile::Open() { return Open(platform::ProgramFolder() / "ip.dat"); }

bool DataPackFile::Open(const std::filesystem::path& name)
{
    if (file && path == name)
        return true;
    Close();

    file = std::fopen(name.c_str(), "rbe");
    if (!file)
        return false;

    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    const auto length = static_cast<std::uint64_t>(info.st_size);

    if (length < HeaderSize)
        throw std::runtime_error("no header");
    if (std::fread(header, HeaderSize, 1, file) != 1)
        throw std::runtime_error("read header failed");

    const std::uint64_t indexOffset = ReadU64(header + 4);
    if (std::memcmp(header, Magic, sizeof Magic) != 0 || indexOffset < HeaderSize || indexOffset > length)
        throw std::runtime_error("invalid header");
    if ((length - indexOffset) % IndexEntrySize != 0)
        throw std::runtime_error("invalid index table length");

    if (length > indexOffset) {
        if (indexOffset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
            fseeko(file, static_cast<off_t>(indexOffset), SEEK_SET) != 0)
            throw std::runtime_error("read index failed");
        for (std::uint64_t n = (length - indexOffset) / IndexEntrySize; n > 0; --n) {
            std::uint8_t raw[IndexEntrySize];
            if (std::fread(raw, IndexEntrySize, 1, file) != 1)
                throw std::runtime_error("read index failed");
            const std::uint32_t id = ReadU32(raw);
            const DATA_PACK_ENTRY entry{ReadU64(raw + 4), ReadU32(raw + 12)};
            if (index.count(id))
                throw std::runtime_error("duplicated index ID is not allowed");
            // Written so that no sum can wrap: offset + size <= indexOffset.
            if (entry.offset < HeaderSize || entry.offset > indexOffset || entry.size > indexOffset - entry.offset)
                throw std::runtime_error("data out of range");
            index.emplace(id, entry);
        }
    }
    path = name;
    return true;
}

void DataPackFile::Close()
{
    if (!file)
        return;
    std::fclose(file);
    file = nullptr;
    path.clear();
    std::memset(header, 0, sizeof header);
    index.clear();
}

bool DataPackFile::ReadEntry(std::uint32_t id, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!file)
        return false;
    const auto found = index.find(id);
    if (found == index.end())
        return false;
    const DATA_PACK_ENTRY& entry = found->second;
    out.resize(entry.size);
    if (entry.size == 0 || fseeko(file, static_cast<off_t>(entry.offset), SEEK_SET) != 0 ||
        std::fread(out.data(), entry.size, 1, file) != 1) {
        out.clear();
        return false;
    }
    return true;
}

const std::uint8_t* DataPackReader::GetData(std::uint32_t id, std::int32_t& size)
{
    if (const auto cached = cache.find(id); cached != cache.end()) {
        size = static_cast<std::int32_t>(cached->second.size());
        return cached->second.empty() ? nullptr : cached->second.data();
    }
    const auto entry = Index().find(id);
    if (entry == Index().end() || entry->second.size > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    std::vector<std::uint8_t> bytes;
    if (!ReadEntry(id, bytes))
        return nullptr;
    size = static_cast<std::int32_t>(bytes.size());
    return cache.emplace(id, std::move(bytes)).first->second.data();
}

DataPackReader& GetDataPackReader()
{
    static DataPackReader reader;
    return reader;
}
