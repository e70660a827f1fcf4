// Window extras of the desktop shell: files dropped on a window that accepts them
// (WM_DROPFILES, wParam the drop; the display or a test makes the drop), and the layered
// alpha of a window with WS_EX_LAYERED, which the display applies to top-level windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/point.h"
#include "platform/window/messages.h"

constexpr UINT WS_EX_ACCEPTFILES = 0x00000010u;
constexpr UINT LWA_ALPHA = 0x00000002u;

namespace platform {

// A drop as WM_DROPFILES carries it; the receiver finishes it with DragFinish.
struct DropFiles {
    std::vector<std::string> paths;
};
using HDROP = DropFiles*;

void DragAcceptFiles(HWND window, bool accept);
// Made by the display (or a test) for WM_DROPFILES.
HDROP MakeDrop(std::vector<std::string> paths);
UINT DragQueryFileCount(HDROP drop);
// The path at the index; false when there is none.
bool DragQueryFile(HDROP drop, UINT index, std::string& path);
void DragFinish(HDROP drop);
// The window that takes files dropped at the screen point: the window there, or its nearest
// ancestor, with WS_EX_ACCEPTFILES; 0 when there is none.
HWND DropTargetAt(POINT screen);
// The local files named by a URI list (text/uri-list: one URI a line, lines of '#' are
// comments): "file:" URIs of this machine (no host, "localhost" or this host's name), their
// %-escapes decoded. Other schemes, other hosts and paths that decode to a NUL are left out.
std::vector<std::string> PathsFromUriList(const std::string& uriList);

// The alpha of a layered window (255 until set); false for a window that is not layered.
bool SetLayeredWindowAttributes(HWND window, std::uint8_t alpha, UINT flags);
bool GetLayeredWindowAttributes(HWND window, std::uint8_t& alpha);

} // namespace platform
