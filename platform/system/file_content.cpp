#include "platform/system/file_content.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

std::uint64_t Rotate(std::uint64_t value, int bits) { return value << bits | value >> (64 - bits); }

// Eight bytes at a time, the last few as one word padded with zeros; the length goes in at the
// end, so that trailing zeros still count.
struct Hasher {
    std::uint64_t state = kPrime2;
    std::uint64_t length = 0;
    unsigned char tail[8] = {};
    std::size_t tailBytes = 0;

    void Word(std::uint64_t word) { state = Rotate(state ^ (word * kPrime1), 31) * kPrime2; }
    void Add(const unsigned char* bytes, std::size_t count)
    {
        length += count;
        while (count > 0) {
            const std::size_t take = std::min(count, sizeof tail - tailBytes);
            std::memcpy(tail + tailBytes, bytes, take);
            tailBytes += take;
            bytes += take;
            count -= take;
            if (tailBytes == sizeof tail) {
                std::uint64_t word;
                std::memcpy(&word, tail, sizeof word);
                Word(word);
                tailBytes = 0;
            }
        }
    }
    std::uint64_t Finish()
    {
        std::memset(tail + tailBytes, 0, sizeof tail - tailBytes);
        std::uint64_t word;
        std::memcpy(&word, tail, sizeof word);
        Word(word);
        Word(length);
        return state ^ state >> 29;
    }
};

} // namespace

bool GetFileContent(const std::filesystem::path& path, FileContent& content)
{
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    Hasher hasher;
    std::vector<unsigned char> block(kBlockBytes);
    while (ok) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        hasher.Add(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (ok)
        content = {hasher.length, hasher.Finish(), static_cast<std::uint64_t>(info.st_dev),
                   static_cast<std::uint64_t>(info.st_ino)};
    return ok;
}

} // namespace platform
