#include "nivra/detector_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace nivra::detectorfile {

namespace {

constexpr char MAGIC[8] = {'N', 'V', 'H', 'O', 'G', 'D', 'E', 'T'};
constexpr std::size_t HEADER_SIZE = sizeof(MAGIC) + 2 * sizeof(std::uint64_t);

std::uint64_t Checksum(const char* bytes, std::size_t size)
{
    // FNV-1a: enough to tell a damaged file from a whole one.
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

bool Read(const std::string& path, std::string& payload)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (all.size() < HEADER_SIZE || std::memcmp(all.data(), MAGIC, sizeof(MAGIC)) != 0)
        return false;
    std::uint64_t length = 0, checksum = 0;
    std::memcpy(&length, all.data() + sizeof(MAGIC), sizeof length);
    std::memcpy(&checksum, all.data() + sizeof(MAGIC) + sizeof length, sizeof checksum);
    if (length != all.size() - HEADER_SIZE || Checksum(all.data() + HEADER_SIZE, length) != checksum)
        return false;
    payload.assign(all, HEADER_SIZE, std::string::npos);
    return true;
}

std::string Wrap(const std::string& payload)
{
    const std::uint64_t length = payload.size(), checksum = Checksum(payload.data(), payload.size());
    std::string file(MAGIC, sizeof(MAGIC));
    file.append(reinterpret_cast<const char*>(&length), sizeof length);
    file.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    return file + payload;
}

} // namespace nivra::detectorfile
