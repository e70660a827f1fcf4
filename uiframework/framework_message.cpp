#include "uiframework/framework_message.h"

#include <mutex>

#include "platform/system/debug_output.h"

namespace CVCTRL {

namespace {

std::mutex g_mutex;
std::vector<FrameworkMessage>& Shown()
{
    static auto* shown = new std::vector<FrameworkMessage>; // lives until the process ends
    return *shown;
}

} // namespace

void ShowFrameworkMessage(const std::string& text, UINT type)
{
    platform::WriteDebugOutput("[Message] " + text + "\r\n");
    std::lock_guard<std::mutex> hold(g_mutex);
    Shown().push_back({text, type});
}

std::vector<FrameworkMessage> TakeFrameworkMessages()
{
    std::lock_guard<std::mutex> hold(g_mutex);
    std::vector<FrameworkMessage> out;
    out.swap(Shown());
    return out;
}

} // namespace CVCTRL
