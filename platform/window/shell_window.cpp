#include "platform/window/shell_window.h"

#include <map>
#include <mutex>
#include <string_view>

#include <unistd.h>

#include "platform/system/hex.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"

namespace platform {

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

HWND DropTargetAt(POINT screen)
{
    for (HWND w = WindowFromPoint(screen); w && w != GetDesktopWindow(); w = GetAncestor(w, GA_PARENT)) {
        if (GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)
            return w;
        if (GetAncestor(w, GA_ROOT) == w)
            break;
    }
    return 0;
}

namespace {

// False for a bad escape or one that gives a NUL.
bool Unescape(const std::string& in, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        const int high = i + 2 < in.size() ? HexValue(in[i + 1]) : -1;
        const int low = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
        if (high < 0 || low < 0 || (high | low) == 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool IsThisHost(const std::string& host)
{
    if (host.empty() || host == "localhost")
        return true;
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

} // namespace

std::vector<std::string> PathsFromUriList(const std::string& uriList)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < uriList.size()) {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        constexpr std::string_view kScheme = "file:";
        if (line.empty() || line[0] == '#' || line.compare(0, kScheme.size(), kScheme) != 0)
            continue;
        std::string rest = line.substr(kScheme.size());
        if (rest.compare(0, 2, "//") == 0) {
            const std::size_t slash = rest.find('/', 2);
            if (slash == std::string::npos || !IsThisHost(rest.substr(2, slash - 2)))
                continue;
            rest = rest.substr(slash);
        }
        std::string path;
        if (!rest.empty() && rest[0] == '/' && Unescape(rest, path))
            paths.push_back(path);
    }
    return paths;
}

bool SetLayeredWindowAttributes(HWND window, std::uint8_t alpha, UINT flags)
{
    if (!IsLayered(window))
        return false;
    if (flags & LWA_ALPHA) {
        {
            std::lock_guard<std::mutex> hold(Layered().mutex);
            Layered().alpha[window] = alpha;
        }
        if (GetAncestor(window, GA_ROOT) == window)
            Backend().TopLevelOpacity(window, alpha);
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

} // namespace platform
