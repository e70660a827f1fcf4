#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system/debug_output.h"

namespace fuzz {

void Check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
{
    fd_ = memfd_create("morvane-fuzz", MFD_CLOEXEC);
    if (fd_ < 0)
        return;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd_, data + written, size - written);
        if (n <= 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        written += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0)
        close(fd_);
}

void QuietDiagnostics()
{
    static const bool quiet = [] {
        platform::SetDebugSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
}

} // namespace fuzz
