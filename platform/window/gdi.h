// The start of the system's device-context drawing: fonts made from a logical-font record,
// device contexts of windows, of the desktop and of a display device with their text and
// background colours, text extents, the DPI a device context reports, the display profile of
// a display device, and the fixed system colours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/text.h"
#include "platform/system/rect.h"
#include "platform/window/messages.h"

constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::int32_t FW_NORMAL = 400;
constexpr std::int32_t FW_BOLD = 700;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// Background modes of text: the cell behind each character left alone, or filled.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr std::uint32_t CLR_INVALID = 0xFFFFFFFFu;

// System colour indexes.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;

namespace platform {

struct DeviceContext;
struct FontObject;
using HDC = DeviceContext*;
using HFONT = FontObject*;


// A negative height is the character height in pixels (the em size); a positive one the cell
// height, of which the character takes the usual 80 %.
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::string lfFaceName; // a family not installed falls back to the sans-serif font
};

HFONT CreateFontIndirect(const LOGFONT& font);
bool DeleteObject(HFONT font);
bool GetObject(HFONT font, LOGFONT& out);
// The font a device context starts with: 9 points of the user-interface face at 96 DPI.
HFONT GetDefaultFont();

// A window's device context (0: the desktop's); release it with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A display device's context: driver "DISPLAY" and a monitor's device name; null otherwise.
HDC CreateDC(const std::string& driver, const std::string& device);
bool DeleteDC(HDC dc);
// The previous font; null for a null context.
HFONT SelectObject(HDC dc, HFONT font);
// LOGPIXELSX/Y: the primary monitor's DPI; HORZRES/VERTRES: the primary monitor's size.
int GetDeviceCaps(HDC dc, int index);
// Text and background colours (0x00BBGGRR) and the background mode a context starts with:
// black, white, OPAQUE. Set returns the previous value; CLR_INVALID (0) for a null context.
std::uint32_t SetTextColor(HDC dc, std::uint32_t colorref);
std::uint32_t GetTextColor(HDC dc);
std::uint32_t SetBkColor(HDC dc, std::uint32_t colorref);
std::uint32_t GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// The font a context draws with (its selected one, else the default).
HFONT GetCurrentFont(HDC dc);
// The window a context draws into (0: the desktop's or a display device's context).
HWND WindowFromDC(HDC dc);
// Keeps the font, colours and background mode on the context's stack; RestoreDC(dc, -1)
// brings back the last state kept. SaveDC gives the stack depth, 0 for a null context.
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int saved);
// The text format that draws the font (null: the default font).
gfx::TextFormat TextFormatOf(HFONT font);
// Width and height of the text in the selected font (whole pixels, rounded up).
bool GetTextExtentPoint32(HDC dc, const std::string& text, SIZE& size);
// The display profile file of a display device's context; false when it has none.
bool GetICMProfile(HDC dc, std::string& path);

// System colours (0x00BBGGRR) of the light desktop scheme the program assumes.
std::uint32_t GetSysColor(int index);

} // namespace platform
