#include "platform/shell/taskbar.h"

#include <mutex>

namespace platform {

namespace {

std::mutex g_mutex;
TaskbarProgress g_last;
bool g_available = true;

} // namespace

TaskbarList* TaskbarList::Create()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    if (!g_available)
        return nullptr;
    ++g_last.connections;
    return new TaskbarList;
}

TaskbarList::~TaskbarList()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    --g_last.connections;
}

void TaskbarList::SetProgressState(HWND window, TaskbarProgressState state)
{
    std::lock_guard<std::mutex> hold(g_mutex);
    g_last.window = window;
    g_last.state = state;
}

void TaskbarList::SetProgressValue(HWND window, std::uint64_t completed, std::uint64_t total)
{
    std::lock_guard<std::mutex> hold(g_mutex);
    g_last.window = window;
    g_last.position = completed;
    g_last.range = total;
}

TaskbarProgress LastTaskbarProgressForTesting()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    return g_last;
}

void ResetTaskbarProgressForTesting()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    const int connections = g_last.connections;
    g_last = TaskbarProgress{};
    g_last.connections = connections;
}

void SetTaskbarAvailableForTesting(bool available)
{
    std::lock_guard<std::mutex> hold(g_mutex);
    g_available = available;
}

} // namespace platform
