// Following one folder on disk: a monitor thread watches the folder (not its sub-folders)
// and hands every change of its entries to the owner's callback, on the monitor thread. The
// photo browser uses it so that its list follows the disk.
//
// The owner sets the callback before Start and calls SetFolder and StopWatching from one
// thread; the monitor thread learns of the folder only through its messages. Folder paths
// are kept as given and compared exactly (file names are case-sensitive).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/locks.h"
#include "foundation/thread_base.h"

namespace GS_FILE {

// One change: action 0 added, 1 removed, 2 modified, 3 renamed, -1 changes were lost (the
// system's queue overflowed; names empty: read the folder again). Names are relative to the
// watched folder; oldName is set for a rename only.
struct FOLDER_CHANGE {
    std::int32_t action = -1;
    std::string oldName;
    std::string newName;
};

// Receives each change with the owner's user data and owns it from then on.
using FolderChangeCallback = std::int32_t (*)(std::unique_ptr<FOLDER_CHANGE> change, void* userData);

// Thread messages of the monitor thread: watch the folder in lParam (a heap std::string the
// thread takes over), and stop watching.
constexpr std::uint32_t FOLDER_MONITOR_WATCH = 1025;
constexpr std::uint32_t FOLDER_MONITOR_STOP = 1026;

class FolderMonitorThread : public GS_THREAD::win32_thread {
public:
    std::uint32_t run(void* parameter) override; // the watch loop; the parameter is the monitor
};

class FolderMonitor {
public:
    FolderMonitor() = default;
    virtual ~FolderMonitor(); // stops the thread and waits for it

    void SetCallback(FolderChangeCallback changed, void* data)
    {
        callback = changed;
        userData = data;
    }

    // Starts the thread at below-normal priority and waits until it runs; true at once when
    // it already runs, false when it cannot be started.
    bool Start();
    // Asks the thread to watch the folder. False, changing nothing, when the thread does not
    // run, no callback is set, or the path is null or not an existing folder; true without
    // any change when it is the folder already watched.
    bool SetFolder(const char* path);
    // Asks the thread to stop watching and forgets the folder.
    void StopWatching();

    FolderMonitorThread thread;
    win32_signal started;
    std::string currentFolder;
    FolderChangeCallback callback = nullptr;
    void* userData = nullptr;
};

} // namespace GS_FILE
