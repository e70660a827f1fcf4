// The data pack: the read-only file of precomputed tables shipped beside the executable
// ("ip.dat"), handed out by numeric id. Format (little-endian, packed): the magic "kptd",
// a uint64 index offset, entry data, then an index of 16-byte entries {uint32 id,
// uint64 offset, uint32 size} running to the end of the file. Every entry read is cached.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

struct DATA_PACK_ENTRY {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

class DataPackFile {
public:
    static constexpr std::size_t HeaderSize = 12;
    static constexpr std::size_t IndexEntrySize = 16;

    DataPackFile() = default;
    virtual ~DataPackFile();
    DataPackFile(const DataPackFile&) = delete;
    DataPackFile& operator=(const DataPackFile&) = delete;

    // Opens "ip.dat" in the program folder. False when the file cannot be opened; a damaged
    // file throws std::runtime_error with a fixed text ("no header", "read header failed",
    // "invalid header", "invalid index table length", "read index failed",
    // "duplicated index ID is not allowed", "data out of range").
    bool Open();
    // The same for a pack at a given path. Opening the pack that is already open does nothing.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    // The entry's bytes in one read; false for an unknown id, a closed pack, an empty entry or
    // a short read (the vector is emptied first).
    bool ReadEntry(std::uint32_t id, std::vector<std::uint8_t>& out);

    const std::map<std::uint32_t, DATA_PACK_ENTRY>& Index() const { return index; }

private:
    std::FILE* file = nullptr;
    std::filesystem::path path;
    std::uint8_t header[HeaderSize] = {};
    std::map<std::uint32_t, DATA_PACK_ENTRY> index;
};

class DataPackReader : public DataPackFile {
public:
    using Cache = std::map<std::uint32_t, std::vector<std::uint8_t>>;

    // The entry's bytes from the cache, reading and caching them on first use. Null (size
    // untouched) for an unknown id, a closed pack or a failed read; null with size 0 for an
    // empty cached entry. The bytes stay put until the cache is cleared.
    const std::uint8_t* GetData(std::uint32_t id, std::int32_t& size);

    // Start-up fills the cache with every entry at once so that later lookups never read.
    Cache& GetCache() { return cache; }

private:
    Cache cache;
};

// The process-wide reader, closed until the image-processing library opens it.
DataPackReader& GetDataPackReader();
