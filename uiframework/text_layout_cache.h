// A window's text layout, kept for the last text, font, box and text-drawing flags so that
// measuring and drawing the same text reuse it; texts with ampersand mnemonics show the
// marked characters underlined. Also the framework's text drawing with a dark shadow.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/render_target.h"
#include "platform/gfx/text.h"
#include "platform/result.h"
#include "uiframework/color_scheme.h"
#include "uiframework/ui_metrics.h"

namespace CVCTRL {

class CTextLayoutCache {
public:
    CTextLayoutCache() = default;
    CTextLayoutCache(const CTextLayoutCache&) = delete;
    CTextLayoutCache& operator=(const CTextLayoutCache&) = delete;

    // Drops the layout and clears every field but `mnemonics`.
    void Reset();
    // Makes the layout for the text (length in bytes; negative: up to its end) unless the one
    // held was made for the same text, box, DPI, format, flags and underlining; bytes that are
    // not UTF-8 are laid out as U+FFFD. E_INVALIDARG for a null text or metrics or a format
    // index outside 0..8.
    HRESULT Update(const char* text, int length, int formatIndex, std::uint32_t flags, platform::gfx::SizeF box,
                   const UI_METRICS* metrics, bool underlineAll);
    // The laid-out text's width (without the spaces that end its lines) and height; 0 × 0 for a null or empty text or any failure.
    platform::gfx::SizeF Measure(const char* text, int formatIndex, std::uint32_t flags, platform::gfx::SizeF box,
                                 const UI_METRICS* metrics);
    // The text with its box at the rectangle. E_INVALIDARG without a target, brush or text;
    // S_OK for an empty text or a layout that cannot be made (nothing is drawn then).
    HRESULT Draw(platform::gfx::RenderTarget* target, const char* text, int length, int formatIndex,
                 std::uint32_t flags, const platform::gfx::RectF& rect, const platform::gfx::SolidColorBrush* brush,
                 const UI_METRICS* metrics, bool underlineAll);
    HRESULT DrawWithColor(platform::gfx::RenderTarget* target, const char* text, int formatIndex, std::uint32_t flags,
                          const platform::gfx::RectF& rect, const ColorF& color, const UI_METRICS* metrics,
                          bool underlineAll);

    std::shared_ptr<platform::gfx::TextLayout> layout;
    std::string text; // after mnemonic processing
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    std::int32_t formatIndex = -1;
    std::int32_t flags = 0;
    unsigned dpiX = 0;
    std::int32_t underlineAll = 0;
    std::int32_t mnemonics = 0;
};

// Text with a shadow of scheme entry 44 one scaled pixel right and below, then the text.
HRESULT DrawTextInRect(CTextLayoutCache& cache, platform::gfx::RenderTarget* target, const char* text,
                       int formatIndex, std::uint32_t flags, const platform::gfx::RectF& rect,
                       const platform::gfx::SolidColorBrush* brush, const UI_METRICS* metrics,
                       const COLOR_SCHEME* scheme);
HRESULT DrawTextInRectWithColor(CTextLayoutCache& cache, platform::gfx::RenderTarget* target, const char* text,
                                int formatIndex, std::uint32_t flags, const platform::gfx::RectF& rect,
                                const ColorF& color, const UI_METRICS* metrics, const COLOR_SCHEME* scheme);

// A layout through the shared text factory (length in bytes; negative: up to the end).
HRESULT CreateTextLayout(std::shared_ptr<platform::gfx::TextLayout>& layout, const char* text, int length,
                         const platform::gfx::TextFormat* format, platform::gfx::SizeF box);

} // namespace CVCTRL
