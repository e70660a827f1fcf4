// The sizes and fonts of the framework for one DPI pair: margins, gaps, rows and standard
// controls scaled from their 96-DPI values, nine text formats and nine device-context fonts
// ("Segoe UI"), and heights measured from those fonts. One record per pair, cached for the
// life of the process; user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/text.h"
#include "platform/window/gdi.h"

namespace CVCTRL {

constexpr int kFontCount = 9;

// A 96-DPI length at the DPI: unchanged at 96, else round(|v| × dpi / 96) in double
// precision, half away from zero, with the sign of v.
int ScaleValue(int value, unsigned dpi);

struct UI_METRICS {
    std::int32_t borderWidth = 2;
    std::int32_t smallGap = 4;
    std::int32_t scrollBarWidth = 12;
    std::int32_t rowHeight = 16;
    std::int32_t gap = 4;
    std::int32_t margin = 6;
    std::int32_t buttonWidth = 50;
    std::int32_t barHeight = 30;
    std::int32_t labelWidth = 70;
    std::int32_t valueEditWidth = 35;
    std::int32_t titleHeight = 30;
    std::int32_t dialogMargin = 8;
    std::int32_t controlHeight = 20;
    std::int32_t wideButtonWidth = 80;
    std::int32_t lineWidth = 2;
    std::int32_t textHeight = 0;
    std::int32_t textLineHeight = 0;
    std::int32_t initialized = 0;
    unsigned dpiX = 96;
    unsigned dpiY = 96;
    platform::HFONT fonts[kFontCount] = {};
    std::shared_ptr<platform::gfx::TextFormat> textFormats[kFontCount];

    UI_METRICS() = default;
    ~UI_METRICS();
    UI_METRICS(const UI_METRICS&) = delete;
    UI_METRICS& operator=(const UI_METRICS&) = delete;

    int ScaleX(int value) const { return ScaleValue(value, dpiX); }
    int ScaleY(int value) const { return ScaleValue(value, dpiY); }

    // Builds the record for the pair once; later calls do nothing.
    void Initialize(unsigned dpiX, unsigned dpiY);
    // Releases the fonts and text formats.
    void ReleaseFonts();
};

// The cached record of the pair, built on first request.
UI_METRICS* GetUIMetrics(unsigned dpiX, unsigned dpiY);

// The label width base (70 unless set), copied by each record when it is made.
int GetLabelWidthBase();
void SetLabelWidthBase(int base);
// The start-up rule for the dictionary text of the label width: a positive number sets the
// base, at most 100; anything else leaves it. True when it was set.
bool SetLabelWidthFromText(const std::string& text);

} // namespace CVCTRL
