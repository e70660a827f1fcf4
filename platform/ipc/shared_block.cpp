#include "platform/ipc/shared_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/ipc/ipc_folder.h"

namespace platform {
namespace {

constexpr std::size_t kMaxSystemName = 255;

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

SharedBlock::~SharedBlock()
{
    Close();
}

std::string SharedBlock::SystemName(std::string_view name)
{
    const std::string file = IpcFileName(name, {});
    if (file.empty())
        return {};
    std::string system = "/morvane-" + std::to_string(geteuid()) + "-" + file;
    return system.size() <= kMaxSystemName ? system : std::string();
}

bool SharedBlock::Create(std::string_view name, std::size_t size)
{
    Close();
    exists_ = false;
    const std::string system = SystemName(name);
    if (system.empty() || size == 0 || size > std::size_t(std::numeric_limits<off_t>::max()))
        return false;
    Descriptor block;
    block.fd = shm_open(system.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (block.fd < 0) {
        exists_ = errno == EEXIST;
        return false;
    }
    void* view = MAP_FAILED;
    if (fchmod(block.fd, 0600) == 0 && ftruncate(block.fd, off_t(size)) == 0)
        view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, block.fd, 0);
    if (view == MAP_FAILED) {
        shm_unlink(system.c_str());
        return false;
    }
    data_ = static_cast<std::uint8_t*>(view);
    size_ = size;
    writable_ = true;
    created_ = true;
    name_ = name;
    systemName_ = system;
    return true;
}

int SharedBlock::CreateNumbered(std::string_view base, std::size_t size, int lastIndex)
{
    for (int index = 1; index <= lastIndex; ++index) {
        const std::string name = std::string(base) + "_" + std::to_string(index);
        if (Create(name, size))
            return index;
        if (!exists_)
            return 0;
    }
    return 0;
}

bool SharedBlock::Open(std::string_view name, BlockAccess access)
{
    Close();
    const std::string system = SystemName(name);
    if (system.empty())
        return false;
    const bool write = access == BlockAccess::ReadWrite;
    Descriptor block;
    block.fd = shm_open(system.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (block.fd < 0)
        return false;
    struct stat info {};
    if (fstat(block.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0 || info.st_size <= 0)
        return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    void* view = mmap(nullptr, size, PROT_READ | (write ? PROT_WRITE : 0), MAP_SHARED, block.fd, 0);
    if (view == MAP_FAILED)
        return false;
    data_ = static_cast<std::uint8_t*>(view);
    size_ = size;
    writable_ = write;
    created_ = false;
    name_ = name;
    systemName_ = system;
    return true;
}

void SharedBlock::Close()
{
    if (data_ != nullptr)
        munmap(data_, size_);
    if (created_ && !systemName_.empty())
        shm_unlink(systemName_.c_str());
    data_ = nullptr;
    size_ = 0;
    writable_ = false;
    created_ = false;
    name_.clear();
    systemName_.clear();
}

bool SharedBlock::Exists(std::string_view name)
{
    const std::string system = SystemName(name);
    if (system.empty())
        return false;
    const int fd = shm_open(system.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return errno == EACCES;
}

std::u16string ReadUtf16Text(const std::uint8_t* bytes, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto ch = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (ch == 0)
            break;
        text += ch;
    }
    return text;
}

void WriteUtf16Text(std::uint8_t* bytes, std::u16string_view text)
{
    for (const char16_t ch : text) {
        *bytes++ = static_cast<std::uint8_t>(ch);
        *bytes++ = static_cast<std::uint8_t>(ch >> 8);
    }
    bytes[0] = 0;
    bytes[1] = 0;
}

} // namespace platform
