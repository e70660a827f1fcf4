// The X11 drop check: on a virtual X screen, a window that takes files (with a child that
// does not, under the drop point) and is see-through by its layered alpha. A second X
// client drags a URI list onto it; the files must arrive as one WM_DROPFILES at the window
// that takes them, and the window's opacity property must hold its alpha. Exit status 0 on
// success; the reason on standard error otherwise.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/shell_window.h"
#include "platform/window/window.h"
#include "platform/window/x11_drag_source.h"
#include "tests/window_x11/check_window.h"

namespace {

constexpr char kTitle[] = "Drop check";
constexpr std::uintptr_t kGiveUpTimer = 1;
// Only a hang reaches it, also on a machine busy with other work (as the session scripts' waits).
constexpr unsigned kGiveUpMilliseconds = 120'000;
std::vector<std::string> g_paths;
int g_drops = 0;

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<platform::HDROP>(wParam);
        ++g_drops;
        for (UINT i = 0; i < platform::DragQueryFileCount(drop); ++i) {
            std::string path;
            platform::DragQueryFile(drop, i, path);
            g_paths.push_back(path);
        }
        platform::DragFinish(drop);
        return 0;
    }
    case WM_TIMER: platform::DestroyWindow(window); return 0;
    case WM_CLOSE: platform::DestroyWindow(window); return 0;
    case WM_DESTROY: platform::PostQuitMessage(0); return 0;
    default: return platform::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

int main()
{
    if (!x11check::UseX11())
        return 2;
    platform::RegisterClass({0, Procedure, platform::LoadCursor(IDC_ARROW), "DropCheck"});
    const HWND window = platform::CreateWindowEx(WS_EX_ACCEPTFILES | WS_EX_LAYERED, "DropCheck", kTitle, WS_VISIBLE,
                                                 100, 100, 200, 150, 0, 0);
    const HWND child = platform::CreateWindowEx(0, "DropCheck", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, window, 1);
    if (!window || !child)
        return 3;
    platform::SetLayeredWindowAttributes(window, 179, LWA_ALPHA);
    platform::SetTimer(window, kGiveUpTimer, kGiveUpMilliseconds);

    bool dragged = false;
    std::optional<std::uint32_t> opacity;
    std::string dragError;
    std::thread source([&] {
        dragged = platform::DragUrisOntoWindowForTesting(
            kTitle, {150, 150},
            "file:///tmp/a%20b.jpg\r\n# a comment\r\nhttp://example.com/c.jpg\r\nfile://localhost/tmp/d.png\r\n",
            dragError);
        opacity = platform::ReadWindowOpacityForTesting(kTitle);
        platform::PostMessage(window, WM_CLOSE, 0, 0);
    });
    platform::Message m;
    while (platform::GetMessage(m))
        platform::DispatchMessage(m);
    source.join();

    int failures = 0;
    if (!dragged) {
        std::cerr << "the drag failed: " << dragError << "\n";
        ++failures;
    }
    const std::vector<std::string> expected{"/tmp/a b.jpg", "/tmp/d.png"};
    if (g_drops != 1 || g_paths != expected) {
        std::cerr << g_drops << " drops with";
        for (const std::string& p : g_paths)
            std::cerr << " '" << p << "'";
        std::cerr << "\n";
        ++failures;
    }
    if (opacity != 179u * 0x01010101u) {
        std::cerr << "opacity " << (opacity ? std::to_string(*opacity) : std::string("not set")) << "\n";
        ++failures;
    }
    return failures ? 1 : 0;
}
