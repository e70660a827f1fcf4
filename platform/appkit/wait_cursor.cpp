#include "platform/appkit/wait_cursor.h"

#include <mutex>

#include "platform/window/window.h"

namespace platform::appkit {

namespace {

std::mutex g_lock;
int g_count = 0;

} // namespace

void BeginWaitCursor()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_count++ == 0)
        platform::SetCursorOverride(platform::LoadCursor(IDC_WAIT));
}

void EndWaitCursor()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_count == 0)
        return;
    if (--g_count == 0)
        platform::SetCursorOverride(0);
}

int WaitCursorCount()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return g_count;
}

} // namespace platform::appkit
