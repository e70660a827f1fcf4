#include "platform/shell/folder_watch.h"

#include <atomic>
#include <cerrno>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// How long the second half of a rename may lag behind the first before the first counts as
// a move out of the folder.
constexpr int kRenamePairingMilliseconds = 10;

std::atomic<bool> g_simulateOverflow{false};

bool WaitReadable(int fd, std::int64_t milliseconds)
{
    pollfd readable{fd, POLLIN, 0};
    const int timeout = milliseconds < 0 ? -1 : static_cast<int>(milliseconds > 1'000'000 ? 1'000'000 : milliseconds);
    for (;;) {
        const int n = poll(&readable, 1, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

} // namespace

FolderWatch::~FolderWatch() { Close(); }

bool FolderWatch::Open(const std::filesystem::path& folder)
{
    Close();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    if (inotify_add_watch(fd, folder.c_str(), kEntryEvents | kFolderGone | IN_ONLYDIR) < 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void FolderWatch::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    pending_ = false;
    pendingName_.clear();
}

std::vector<FolderChangeEvent> FolderWatch::Wait(std::int64_t milliseconds)
{
    std::vector<FolderChangeEvent> changes;
    if (g_simulateOverflow.exchange(false)) {
        changes.push_back({FolderChangeKind::Overflow, {}, {}});
        return changes;
    }
    if (fd_ < 0)
        return changes;
    bool more = ReadInto(changes, milliseconds);
    // A rename's halves usually arrive together; give a lagging second half a moment.
    while (more && pending_ && fd_ >= 0)
        more = ReadInto(changes, kRenamePairingMilliseconds);
    if (pending_) {
        changes.push_back({FolderChangeKind::Removed, {}, std::move(pendingName_)});
        pending_ = false;
        pendingName_.clear();
    }
    return changes;
}

// Reads what is waiting (after up to the time-out); false when nothing came.
bool FolderWatch::ReadInto(std::vector<FolderChangeEvent>& changes, std::int64_t milliseconds)
{
    if (!WaitReadable(fd_, milliseconds))
        return false;
    alignas(inotify_event) char buffer[64 * 1024];
    const ssize_t length = read(fd_, buffer, sizeof(buffer));
    if (length <= 0)
        return false;

    auto flushPending = [&] {
        if (pending_)
            changes.push_back({FolderChangeKind::Removed, {}, std::move(pendingName_)});
        pending_ = false;
        pendingName_.clear();
    };
    bool gone = false;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const std::string name = event->len > 0 ? std::string(event->name) : std::string();

        if (event->mask & IN_Q_OVERFLOW) {
            flushPending();
            changes.push_back({FolderChangeKind::Overflow, {}, {}});
            continue;
        }
        if (event->mask & kFolderGone) {
            gone = true;
            continue;
        }
        if (name.empty())
            continue; // a change of the folder itself, not of an entry
        if (event->mask & IN_MOVED_TO) {
            if (pending_ && pendingCookie_ == event->cookie) {
                changes.push_back({FolderChangeKind::Renamed, std::move(pendingName_), name});
                pending_ = false;
                pendingName_.clear();
            } else {
                flushPending();
                changes.push_back({FolderChangeKind::Added, {}, name});
            }
            continue;
        }
        flushPending();
        if (event->mask & IN_MOVED_FROM) {
            pending_ = true;
            pendingCookie_ = event->cookie;
            pendingName_ = name;
        } else if (event->mask & IN_CREATE) {
            changes.push_back({FolderChangeKind::Added, {}, name});
        } else if (event->mask & IN_DELETE) {
            changes.push_back({FolderChangeKind::Removed, {}, name});
        } else if (event->mask & (IN_MODIFY | IN_ATTRIB)) {
            changes.push_back({FolderChangeKind::Modified, {}, name});
        }
    }
    if (gone) {
        flushPending();
        Close();
    }
    return true;
}

void SimulateFolderWatchOverflowForTesting() { g_simulateOverflow.store(true); }

} // namespace platform
