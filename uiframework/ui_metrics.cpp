#include "uiframework/ui_metrics.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>

#include "imageprocess/d2d_factory.h"
#include "platform/window/combo_box.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

// Sizes in points: text format and GDI font (index 3 differs), bold for index 6.
constexpr float kTextFormatPoints[kFontCount] = {14, 13, 12, 10, 8, 9, 9, 13, 8};
constexpr int kGdiFontPoints[kFontCount] = {14, 13, 12, 9, 8, 9, 9, 13, 8};
constexpr int kBoldIndex = 6;
const char* const kFace = "Segoe UI";

std::atomic<int> g_labelWidthBase{70};

int TextHeight(platform::HDC dc, platform::HFONT font)
{
    SIZE size;
    platform::HFONT old = platform::SelectObject(dc, font ? font : platform::GetDefaultFont());
    platform::GetTextExtentPoint32(dc, "Pp", size);
    platform::SelectObject(dc, old);
    return size.cy;
}

// The height the system gives a drop-down list in the font.
int MeasureControlHeight(platform::HFONT font, int fallback)
{
    const HWND probe = platform::CreateWindowEx(
        0, "ComboBox", "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0,
        0, 1, 1, platform::GetDesktopWindow(), 0);
    if (!probe)
        return fallback;
    platform::SendMessage(probe, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("test"));
    platform::SendMessage(probe, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    RECT rect;
    platform::GetWindowRect(probe, rect);
    platform::DestroyWindow(probe);
    return rect.bottom - rect.top;
}

} // namespace

int ScaleValue(int value, unsigned dpi)
{
    if (dpi == 96)
        return value;
    const double scaled = std::round(std::fabs(static_cast<double>(value)) * dpi / 96.0);
    return value < 0 ? -static_cast<int>(scaled) : static_cast<int>(scaled);
}

UI_METRICS::~UI_METRICS() { ReleaseFonts(); }

void UI_METRICS::ReleaseFonts()
{
    for (platform::HFONT& font : fonts) {
        platform::DeleteObject(font);
        font = nullptr;
    }
    for (auto& format : textFormats)
        format.reset();
}

void UI_METRICS::Initialize(unsigned x, unsigned y)
{
    if (initialized)
        return;
    initialized = 1;
    dpiX = x;
    dpiY = y;
    borderWidth = ScaleX(2);
    smallGap = ScaleX(4);
    scrollBarWidth = ScaleX(12);
    rowHeight = ScaleY(16);
    gap = ScaleX(4);
    margin = ScaleX(6);
    buttonWidth = ScaleX(50);
    barHeight = ScaleY(30);
    labelWidth = ScaleX(GetLabelWidthBase());
    valueEditWidth = ScaleX(35);
    titleHeight = ScaleY(30);
    dialogMargin = ScaleX(8);
    controlHeight = ScaleY(20);
    wideButtonWidth = ScaleX(80);
    lineWidth = ScaleY(2);

    ReleaseFonts();
    // Text sizes are pixels at this DPI: render targets run at 96 DPI.
    platform::gfx::TextFactory* factory = nullptr;
    try {
        factory = ImageProcess::D2D::GetDWriteFactory();
    } catch (HRESULT) {
        factory = nullptr;
    }
    for (int i = 0; i < kFontCount && factory; ++i) {
        const float size = static_cast<float>(dpiY) * kTextFormatPoints[i] / 72.0f;
        factory->CreateTextFormat(kFace, i == kBoldIndex ? FW_BOLD : FW_NORMAL, platform::gfx::FontStyle::Normal, size,
                                  "", textFormats[i]);
    }
    platform::LOGFONT logFont;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfFaceName = kFace;
    for (int i = 0; i < kFontCount; ++i) {
        logFont.lfHeight = -static_cast<std::int32_t>(std::lround(static_cast<float>(dpiY) * kGdiFontPoints[i] / 72.0f));
        logFont.lfWidth = 0;
        logFont.lfWeight = i == kBoldIndex ? FW_BOLD : FW_NORMAL;
        fonts[i] = platform::CreateFontIndirect(logFont);
    }

    platform::HDC dc = platform::GetDC(0);
    rowHeight = std::max(ScaleY(16), TextHeight(dc, fonts[3]) + ScaleY(2));
    textHeight = TextHeight(dc, fonts[5]);
    textLineHeight = textHeight + gap;
    controlHeight = MeasureControlHeight(fonts[5], controlHeight);
    platform::ReleaseDC(0, dc);
}

UI_METRICS* GetUIMetrics(unsigned dpiX, unsigned dpiY)
{
    // Records keep their address for the life of the process.
    static auto* cache = new std::map<std::uint32_t, UI_METRICS>;
    const std::uint32_t key = (dpiX & 0xFFFF) | (dpiY & 0xFFFF) << 16;
    auto it = cache->find(key);
    if (it == cache->end())
        it = cache->try_emplace(key).first;
    it->second.Initialize(dpiX, dpiY);
    return &it->second;
}

int GetLabelWidthBase() { return g_labelWidthBase.load(); }

void SetLabelWidthBase(int base) { g_labelWidthBase = base; }

bool SetLabelWidthFromText(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || value <= 0)
        return false;
    SetLabelWidthBase(static_cast<int>(std::min<long>(value, 100)));
    return true;
}

} // namespace CVCTRL
