// Builds a data pack: the tables of the program's "ip.dat", each under a numeric id, in the
// layout foundation/data_pack.h reads (magic "kptd", uint64 index offset, the entries, then
// 16-byte index records {uint32 id, uint64 offset, uint32 size}, all little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class DataPackWriter {
public:
    // Copies the bytes; adding an id again replaces its bytes. An entry must stay below
    // 4 GiB (std::length_error otherwise).
    void Add(std::uint32_t id, const void* data, std::size_t bytes);

    // The whole pack: entries in ascending id order right after the header, then the index.
    std::vector<std::uint8_t> Build() const;

    // Writes the pack through a temporary file beside the target, renamed over it only when
    // every write succeeded; on failure the old file stays and the reason goes to *error.
    bool Save(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> entries;
};
