#include "platform/appkit/shell_window.h"

#include <map>
#include <mutex>

#include "platform/window/window.h"

namespace platform::appkit {

namespace {

struct LayeredAlpha {
    std::mutex mutex;
    std::map<HWND, std::uint8_t> alpha;
};

LayeredAlpha& Layered()
{
    static auto* state = new LayeredAlpha; // lives until the process ends
    return *state;
}

bool IsLayered(HWND window)
{
    return IsWindow(window) && (GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_LAYERED);
}

} // namespace

void DragAcceptFiles(HWND window, bool accept)
{
    const auto style = static_cast<UINT>(GetWindowLongPtr(window, GWL_EXSTYLE));
    SetWindowLongPtr(window, GWL_EXSTYLE, accept ? (style | WS_EX_ACCEPTFILES) : (style & ~WS_EX_ACCEPTFILES));
}

HDROP MakeDrop(std::vector<std::string> paths) { return new DropFiles{std::move(paths)}; }

UINT DragQueryFileCount(HDROP drop) { return drop ? static_cast<UINT>(drop->paths.size()) : 0; }

bool DragQueryFile(HDROP drop, UINT index, std::string& path)
{
    if (!drop || index >= drop->paths.size())
        return false;
    path = drop->paths[index];
    return true;
}

void DragFinish(HDROP drop) { delete drop; }

bool SetLayeredWindowAttributes(HWND window, std::uint8_t alpha, UINT flags)
{
    if (!IsLayered(window))
        return false;
    if (flags & LWA_ALPHA) {
        std::lock_guard<std::mutex> hold(Layered().mutex);
        Layered().alpha[window] = alpha;
    }
    return true;
}

bool GetLayeredWindowAttributes(HWND window, std::uint8_t& alpha)
{
    if (!IsLayered(window))
        return false;
    std::lock_guard<std::mutex> hold(Layered().mutex);
    auto it = Layered().alpha.find(window);
    alpha = it == Layered().alpha.end() ? 255 : it->second;
    return true;
}

} // namespace platform::appkit
