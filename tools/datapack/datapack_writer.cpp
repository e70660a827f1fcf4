#include "tools/datapack/datapack_writer.h"

#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    PutU32(out, static_cast<std::uint32_t>(v));
    PutU32(out, static_cast<std::uint32_t>(v >> 32));
}

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void DataPackWriter::Add(std::uint32_t id, const void* data, std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("data pack entry too large");
    const auto* first = static_cast<const std::uint8_t*>(data);
    entries[id].assign(first, first + (first ? bytes : 0));
}

std::vector<std::uint8_t> DataPackWriter::Build() const
{
    std::uint64_t indexOffset = 12;
    for (const auto& [id, bytes] : entries)
        indexOffset += bytes.size();

    std::vector<std::uint8_t> pack{'k', 'p', 't', 'd'};
    pack.reserve(indexOffset + 16 * entries.size());
    PutU64(pack, indexOffset);
    for (const auto& [id, bytes] : entries)
        pack.insert(pack.end(), bytes.begin(), bytes.end());

    std::uint64_t offset = 12;
    for (const auto& [id, bytes] : entries) {
        PutU32(pack, id);
        PutU64(pack, offset);
        PutU32(pack, static_cast<std::uint32_t>(bytes.size()));
        offset += bytes.size();
    }
    return pack;
}

bool DataPackWriter::Save(const std::filesystem::path& file, std::string* error) const
{
    const std::vector<std::uint8_t> pack = Build();
    auto temporary = file;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return Fail(error, "cannot create " + temporary.string());
        out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
        out.close();
        if (out.fail()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Fail(error, "cannot write " + temporary.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return Fail(error, "cannot replace " + file.string());
    }
    return true;
}
