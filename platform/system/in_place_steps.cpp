#include "platform/system/in_place_steps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/system/unfinished_write.h"

namespace platform {
namespace {

constexpr off_t kCopyBlock = 1 << 20;

std::atomic<InPlaceStepHook> g_hook{nullptr};

} // namespace

void SetInPlaceStepHook(InPlaceStepHook hook) { g_hook = hook; }

int ReportInPlaceStep(InPlaceStep step, off_t done)
{
    const InPlaceStepHook hook = g_hook;
    return hook ? hook(step, done) : 0;
}

bool CopyFileStart(int from, int to, off_t count, InPlaceStep step, int& error, bool& writing, ByteHash* hash)
{
    std::vector<unsigned char> block(static_cast<std::size_t>(std::min(std::max<off_t>(count, 1), kCopyBlock)));
    for (off_t at = 0; at < count;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(count - at, static_cast<off_t>(block.size())));
        const ssize_t got = pread(from, block.data(), want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : EIO; // the file is shorter than it said
            writing = false;
            return false;
        }
        if (hash)
            hash->Add(block.data(), static_cast<std::size_t>(got));
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                error = put < 0 ? errno : ENOSPC;
                writing = true;
                return false;
            }
            done += put;
        }
        at += got;
        if (const int refused = ReportInPlaceStep(step, at); refused != 0) {
            error = refused;
            writing = true;
            return false;
        }
    }
    return true;
}

void PutTimesBack(int fd, const timespec& access, const timespec& write)
{
    const timespec times[2] = {access, write};
    futimens(fd, times);
}

} // namespace platform
