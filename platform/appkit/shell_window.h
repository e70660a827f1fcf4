// Window extras of the desktop shell: files dropped on a window (WM_DROPFILES, wParam the
// drop), and the layered alpha of a window with WS_EX_LAYERED.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/messages.h"

constexpr UINT WS_EX_ACCEPTFILES = 0x00000010u;
constexpr UINT LWA_ALPHA = 0x00000002u;

namespace platform::appkit {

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

// The alpha of a layered window (255 until set); false for a window that is not layered.
bool SetLayeredWindowAttributes(HWND window, std::uint8_t alpha, UINT flags);
bool GetLayeredWindowAttributes(HWND window, std::uint8_t& alpha);

} // namespace platform::appkit
