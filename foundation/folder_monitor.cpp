#include "foundation/folder_monitor.h"

#include <filesystem>
#include <system_error>

#include "foundation/strings.h"
#include "platform/shell/folder_watch.h"
#include "platform/thread/message_queue.h"

namespace GS_FILE {
namespace {

constexpr std::int64_t kWaitMilliseconds = 100;

std::int32_t ActionOf(platform::FolderChangeKind kind)
{
    switch (kind) {
    case platform::FolderChangeKind::Added: return 0;
    case platform::FolderChangeKind::Removed: return 1;
    case platform::FolderChangeKind::Modified: return 2;
    case platform::FolderChangeKind::Renamed: return 3;
    default: return -1;
    }
}

const char* ActionName(std::int32_t action)
{
    static const char* const kNames[] = {"Added", "Removed", "Modified", "Renamed"};
    return action >= 0 && action <= 3 ? kNames[action] : "Unknown";
}

// Frees the folders of watch requests nobody will read any more.
void DropWaitingRequests()
{
    platform::Message message;
    while (platform::PeekMessage(message, FOLDER_MONITOR_WATCH, FOLDER_MONITOR_STOP, true)) {
        if (message.message == FOLDER_MONITOR_WATCH)
            delete reinterpret_cast<std::string*>(message.lParam);
    }
}

} // namespace

std::uint32_t FolderMonitorThread::run(void* parameter)
{
    auto* monitor = static_cast<FolderMonitor*>(parameter);
    monitor->started.set();
    platform::FolderWatch watch;
    std::string folder;

    while (quit.wait(0) != 0) {
        platform::Message message;
        if (platform::PeekMessage(message, FOLDER_MONITOR_WATCH, FOLDER_MONITOR_STOP, true)) {
            if (watch.IsOpen())
                TraceStub("[FolderMonitorThread] Stop watching \"%s\".\n", folder.c_str());
            watch.Close();
            folder.clear();
            if (message.message == FOLDER_MONITOR_WATCH) {
                std::unique_ptr<std::string> requested(reinterpret_cast<std::string*>(message.lParam));
                if (requested && !requested->empty() && watch.Open(*requested)) {
                    folder = std::move(*requested);
                    TraceStub("[FolderMonitorThread] Start watching \"%s\".\n", folder.c_str());
                }
            }
        } else if (watch.IsOpen()) {
            for (platform::FolderChangeEvent& event : watch.Wait(kWaitMilliseconds)) {
                if (!monitor->callback)
                    continue;
                auto change = std::make_unique<FOLDER_CHANGE>();
                change->action = ActionOf(event.kind);
                change->oldName = std::move(event.oldName);
                change->newName = std::move(event.newName);
                TraceStub("[FolderMonitorThread] Folder Changed: %s.\n\tOld Name: %s\n\tNew Name: %s\n",
                          ActionName(change->action), change->oldName.c_str(), change->newName.c_str());
                monitor->callback(std::move(change), monitor->userData);
            }
        } else if (quit.wait(kWaitMilliseconds) != 1) {
            break;
        }
    }
    watch.Close();
    DropWaitingRequests();
    return 0;
}

FolderMonitor::~FolderMonitor() { thread.stopAndWait(); }

bool FolderMonitor::Start()
{
    if (thread.isRunning())
        return true;
    started.reset();
    if (!thread.Start(this, GS_THREAD::THREAD_PRIORITY_BELOW_NORMAL))
        return false;
    thread.go.set();
    started.wait(-1);
    return true;
}

bool FolderMonitor::SetFolder(const char* path)
{
    if (!thread.isRunning() || !callback || !path)
        return false;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return false;
    if (currentFolder == path)
        return true;
    auto request = std::make_unique<std::string>(path);
    if (!platform::PostThreadMessage(thread.threadId(), FOLDER_MONITOR_WATCH, 0,
                                     reinterpret_cast<std::intptr_t>(request.get())))
        return false;
    request.release(); // the thread frees it
    currentFolder = path;
    return true;
}

void FolderMonitor::StopWatching()
{
    if (thread.isRunning() && !currentFolder.empty())
        platform::PostThreadMessage(thread.threadId(), FOLDER_MONITOR_STOP, 0, 0);
    currentFolder.clear();
}

} // namespace GS_FILE
