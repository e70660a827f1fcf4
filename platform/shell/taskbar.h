// The taskbar's progress bar on a window's button. Desktops here have no common interface for
// it, so this stands in as a recorder: the program sets state and value as it would on a
// taskbar, and tests read back the last of them.
#pragma once

#include <cstdint>

#include "platform/window/messages.h"

namespace platform {

enum class TaskbarProgressState { NoProgress, Indeterminate, Normal, Error, Paused };

// One connection to the taskbar; the program keeps one for as long as it shows progress.
class TaskbarList {
public:
    // Null when the taskbar cannot be reached (then there is no progress to show).
    static TaskbarList* Create();
    ~TaskbarList();
    TaskbarList(const TaskbarList&) = delete;
    TaskbarList& operator=(const TaskbarList&) = delete;

    void SetProgressState(HWND window, TaskbarProgressState state);
    // completed of total, as given.
    void SetProgressValue(HWND window, std::uint64_t completed, std::uint64_t total);

private:
    TaskbarList() = default;
};

struct TaskbarProgress {
    HWND window = 0;
    TaskbarProgressState state = TaskbarProgressState::NoProgress;
    std::uint64_t position = 0;
    std::uint64_t range = 0;
    int connections = 0; // TaskbarList objects alive
};

// The last state and value set on any window, and the connections alive.
TaskbarProgress LastTaskbarProgressForTesting();
// Forgets the recorded state and value (the connection count stays).
void ResetTaskbarProgressForTesting();
// While false, TaskbarList::Create fails as when no taskbar can be reached.
void SetTaskbarAvailableForTesting(bool available);

} // namespace platform
