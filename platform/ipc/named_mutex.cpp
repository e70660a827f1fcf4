#include "platform/ipc/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/ipc/ipc_folder.h"

namespace platform {
namespace {

constexpr std::string_view kSuffix = ".mutex";

// An Exists() probe of another process holds a shared lock for an instant; an owner that takes
// the lock at creation waits this long for such a probe to pass before it gives up.
constexpr std::chrono::milliseconds kCreateOwnedWait{50};

std::filesystem::path LockFile(std::string_view name)
{
    const std::string file = IpcFileName(name, kSuffix);
    if (file.empty())
        return {};
    const auto folder = IpcFolder();
    return folder.empty() ? folder : folder / file;
}

bool TryLock(int fd, int operation)
{
    while (flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

NamedMutex::~NamedMutex()
{
    Close();
}

bool NamedMutex::Create(std::string_view name, bool initiallyOwned)
{
    Close();
    const auto path = LockFile(name);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return false;
    }
    fd_ = fd;
    name_ = name;
    if (initiallyOwned)
        Lock(kCreateOwnedWait);
    return true;
}

bool NamedMutex::Lock(std::chrono::milliseconds timeout)
{
    if (fd_ < 0)
        return false;
    if (owned_)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (TryLock(fd_, LOCK_EX)) {
            owned_ = true;
            return true;
        }
        if (errno != EWOULDBLOCK)
            return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void NamedMutex::Unlock()
{
    if (fd_ >= 0 && owned_)
        flock(fd_, LOCK_UN);
    owned_ = false;
}

void NamedMutex::Close()
{
    Unlock();
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    name_.clear();
}

bool NamedMutex::Exists(std::string_view name)
{
    const auto path = LockFile(name);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while someone holds the lock itself.
    const bool free = TryLock(fd, LOCK_SH);
    const bool held = !free && errno == EWOULDBLOCK;
    if (free)
        flock(fd, LOCK_UN);
    close(fd);
    return held;
}

} // namespace platform
