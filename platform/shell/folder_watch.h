// Watching one folder (not its sub-folders) for changes of its entries: an entry added,
// removed, modified (contents or attributes) or renamed within the folder. Stands in for the
// system's directory-change notifications.
//
// What callers rely on:
// - Names are relative to the folder. A rename within the folder is one Renamed change with
//   both names; an entry moved out of the folder is Removed, one moved in is Added.
// - When the system dropped changes (its queue overflowed) one Overflow change with empty
//   names says so: the caller should read the folder again.
// - When the folder itself is removed or moved away, the watch closes itself.
// - One thread uses a watch at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

enum class FolderChangeKind { Added, Removed, Modified, Renamed, Overflow };

struct FolderChangeEvent {
    FolderChangeKind kind = FolderChangeKind::Modified;
    std::string oldName; // renames only
    std::string newName;
};

class FolderWatch {
public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Closes any earlier watch; false when the path is not a folder that can be watched.
    bool Open(const std::filesystem::path& folder);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Waits up to the time-out for changes and returns those that arrived, in order (empty
    // after a time-out or when the watch is closed).
    std::vector<FolderChangeEvent> Wait(std::int64_t milliseconds);

private:
    bool ReadInto(std::vector<FolderChangeEvent>& changes, std::int64_t milliseconds);

    int fd_ = -1;
    std::uint32_t pendingCookie_ = 0; // the first half of a rename, waiting for its second
    std::string pendingName_;
    bool pending_ = false;
};

// Test hook: the next Wait of any watch reports an overflow, as if the system had dropped
// changes.
void SimulateFolderWatchOverflowForTesting();

} // namespace platform
