// Icons: square pictures of 32-bit blue, green, red, alpha pixels with straight alpha. The
// shell's stock pictures of the message box come from the freedesktop icon theme
// ("Adwaita" under the XDG data folders, the "dialog-*" pictures) at the size asked for,
// scaled from the nearest larger picture the theme has; the system's fallback pictures
// (LoadIcon) are drawn here, so there is always one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/window/messages.h"

// Stock pictures and the flags of the stock-picture query.
constexpr int SIID_HELP = 23;
constexpr int SIID_WARNING = 78;
constexpr int SIID_INFO = 79;
constexpr int SIID_ERROR = 80;
constexpr UINT SHGSI_SHELLICONSIZE = 0x4;
constexpr UINT SHGSI_ICON = 0x100;

// The system pictures.
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;

namespace platform {

struct IconObject;
using HICON = IconObject*;

struct SHSTOCKICONINFO {
    HICON hIcon = nullptr;
};

// With SHGSI_ICON, a new icon (release it with DestroyIcon) of the stock picture at the shell
// icon size (SM_CXICON); E_FAIL when the theme has no such picture, E_INVALIDARG for an
// unknown id.
HRESULT SHGetStockIconInfo(int id, UINT flags, SHSTOCKICONINFO& info);
// The drawn system picture at SM_CXICON; null for an unknown id. Shared: never destroyed.
HICON LoadIcon(int id);
bool DestroyIcon(HICON icon);

// The colour bitmap of an icon: 32 bits per pixel, rows top to bottom.
struct ICONBITS {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int stride = 0; // bytes per row
    std::vector<std::uint8_t> pixels;
};
bool GetIconBits(HICON icon, ICONBITS& out);

// Where the theme pictures are looked for (tests point this elsewhere; empty: the XDG data
// folders).
void SetIconThemeFoldersForTesting(const std::vector<std::string>& folders);

} // namespace platform
