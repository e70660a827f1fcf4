#include "platform/gfx/text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/gfx/failure_countdown.h"
#include "platform/gfx/text_render.h"

namespace platform::gfx {

namespace {

FailureCountdown g_failCreations;

// Owning holders of the GLib objects a layout pass needs.
struct PangoPass {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    PangoFontDescription* font = nullptr;
    ~PangoPass()
    {
        if (font)
            pango_font_description_free(font);
        if (layout)
            g_object_unref(layout);
        if (context)
            g_object_unref(context);
    }
};

PangoFontDescription* MakeFontDescription(const TextFormat& format)
{
    PangoFontDescription* font = pango_font_description_new();
    // The generic family after the requested one is the fallback for fonts not installed.
    const std::string families = format.GetFontFamilyName() + ",sans-serif";
    pango_font_description_set_family(font, families.c_str());
    pango_font_description_set_weight(font, static_cast<PangoWeight>(std::clamp(format.GetFontWeight(), 100, 1000)));
    switch (format.GetFontStyle()) {
    case FontStyle::Normal: pango_font_description_set_style(font, PANGO_STYLE_NORMAL); break;
    case FontStyle::Oblique: pango_font_description_set_style(font, PANGO_STYLE_OBLIQUE); break;
    case FontStyle::Italic: pango_font_description_set_style(font, PANGO_STYLE_ITALIC); break;
    }
    pango_font_description_set_absolute_size(font, format.GetFontSize() * PANGO_SCALE);
    return font;
}

PangoContext* MakeContext()
{
    // The font map is per thread, so passes on different threads never share Pango state.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted metrics: a text measures the same whatever the target's transform.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    return context;
}

// Underlined runs of characters become underline attributes over their bytes.
void AddUnderlines(PangoLayout* layout, const TextLayout& text)
{
    const std::vector<bool>& marks = text.GetUnderlines();
    if (std::find(marks.begin(), marks.end(), true) == marks.end())
        return;
    PangoAttrList* list = pango_attr_list_new();
    const char* begin = text.GetText().c_str();
    const char* end = begin + text.GetText().size();
    const char* at = begin;
    for (std::size_t i = 0; i < marks.size() && at < end;) {
        if (!marks[i]) {
            at = g_utf8_next_char(at);
            ++i;
            continue;
        }
        const char* runStart = at;
        while (i < marks.size() && marks[i] && at < end) {
            at = g_utf8_next_char(at);
            ++i;
        }
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = static_cast<guint>(runStart - begin);
        underline->end_index = static_cast<guint>(at - begin);
        pango_attr_list_insert(list, underline);
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

float WidthWithoutTrailingSpace(PangoLayout* layout)
{
    const char* text = pango_layout_get_text(layout);
    int widest = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        const char* start = text + line->start_index;
        const char* end = start + line->length;
        while (end > start) {
            const char* previous = g_utf8_find_prev_char(start, end);
            if (!previous || !g_unichar_isspace(g_utf8_get_char(previous)))
                break;
            end = previous;
        }
        if (end == start)
            continue;
        const char* last = g_utf8_find_prev_char(start, end);
        int left = 0, right = 0;
        pango_layout_line_index_to_x(line, line->start_index, FALSE, &left);
        pango_layout_line_index_to_x(line, static_cast<int>(last - text), TRUE, &right);
        widest = std::max(widest, std::abs(right - left));
    }
    return static_cast<float>(widest) / PANGO_SCALE;
}

bool Bounded(float side) { return std::isfinite(side) && side > 0.0f; }

// Lays the text out as the layout's settings say; returns where the text's box starts.
void Configure(PangoPass& pass, const TextLayout& text, float& offsetX, float& offsetY, TextMetrics* metrics)
{
    pass.context = MakeContext();
    pass.layout = pango_layout_new(pass.context);
    pass.font = MakeFontDescription(text);
    pango_layout_set_font_description(pass.layout, pass.font);
    pango_layout_set_text(pass.layout, text.GetText().c_str(), static_cast<int>(text.GetText().size()));
    AddUnderlines(pass.layout, text);

    const float maxWidth = text.GetMaxWidth();
    const float maxHeight = text.GetMaxHeight();
    const Trimming& trimming = text.GetTrimming();
    const bool trim = text.GetTrimmingSign() && trimming.granularity != TrimmingGranularity::None && Bounded(maxWidth);
    const bool wrap = text.GetWordWrapping() != WordWrapping::NoWrap && Bounded(maxWidth);

    if (wrap || trim)
        pango_layout_set_width(pass.layout, static_cast<int>(maxWidth * PANGO_SCALE));
    pango_layout_set_wrap(pass.layout, text.GetWordWrapping() == WordWrapping::WholeWord ? PANGO_WRAP_WORD
                                                                                         : PANGO_WRAP_WORD_CHAR);
    if (trim) {
        // A delimiter keeps the text's end (a file name), so the cut moves to the middle.
        pango_layout_set_ellipsize(pass.layout, trimming.delimiter ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
        // Wrapped text is cut at the last line that fits the box.
        if (wrap && Bounded(maxHeight))
            pango_layout_set_height(pass.layout, static_cast<int>(maxHeight * PANGO_SCALE));
    }
    switch (text.GetTextAlignment()) {
    case TextAlignment::Leading: pango_layout_set_alignment(pass.layout, PANGO_ALIGN_LEFT); break;
    case TextAlignment::Trailing: pango_layout_set_alignment(pass.layout, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Center: pango_layout_set_alignment(pass.layout, PANGO_ALIGN_CENTER); break;
    }

    PangoRectangle logical;
    pango_layout_get_extents(pass.layout, nullptr, &logical);
    const float width = static_cast<float>(logical.width) / PANGO_SCALE;
    const float height = static_cast<float>(logical.height) / PANGO_SCALE;

    // Without a layout width Pango aligns lines against the widest one; the box does the rest.
    offsetX = 0.0f;
    if (!(wrap || trim) && Bounded(maxWidth)) {
        if (text.GetTextAlignment() == TextAlignment::Trailing)
            offsetX = maxWidth - width;
        else if (text.GetTextAlignment() == TextAlignment::Center)
            offsetX = (maxWidth - width) / 2.0f;
    }
    offsetY = 0.0f;
    if (Bounded(maxHeight)) {
        if (text.GetParagraphAlignment() == ParagraphAlignment::Far)
            offsetY = maxHeight - height;
        else if (text.GetParagraphAlignment() == ParagraphAlignment::Center)
            offsetY = (maxHeight - height) / 2.0f;
    }
    if (metrics) {
        metrics->left = offsetX + static_cast<float>(logical.x) / PANGO_SCALE;
        metrics->top = offsetY + static_cast<float>(logical.y) / PANGO_SCALE;
        metrics->width = width;
        metrics->height = height;
        metrics->lineCount = static_cast<std::uint32_t>(pango_layout_get_line_count(pass.layout));
        metrics->trimmed = pango_layout_is_ellipsized(pass.layout);
        metrics->widthWithoutTrailingSpace = WidthWithoutTrailingSpace(pass.layout);
    }
}

} // namespace

TextFormat::TextFormat(std::string family, int weight, FontStyle style, float size, std::string locale)
    : family_(std::move(family)), weight_(weight), style_(style), size_(size), locale_(std::move(locale))
{
}

std::string TextFormat::GetResolvedFamilyName() const
{
    PangoPass pass;
    pass.context = MakeContext();
    pass.font = MakeFontDescription(*this);
    std::string family;
    if (PangoFont* font = pango_font_map_load_font(pango_cairo_font_map_get_default(), pass.context, pass.font)) {
        PangoFontDescription* described = pango_font_describe(font);
        if (const char* name = pango_font_description_get_family(described))
            family = name;
        pango_font_description_free(described);
        g_object_unref(font);
    }
    return family;
}

HRESULT TextFormat::SetTextAlignment(TextAlignment alignment)
{
    textAlignment_ = alignment;
    return S_OK;
}

HRESULT TextFormat::SetParagraphAlignment(ParagraphAlignment alignment)
{
    paragraphAlignment_ = alignment;
    return S_OK;
}

HRESULT TextFormat::SetWordWrapping(WordWrapping wrapping)
{
    wordWrapping_ = wrapping;
    return S_OK;
}

HRESULT TextFormat::SetTrimming(const Trimming& trimming, std::shared_ptr<TrimmingSign> sign)
{
    trimming_ = trimming;
    sign_ = std::move(sign);
    return S_OK;
}

TextLayout::TextLayout(std::string text, const TextFormat& format, float maxWidth, float maxHeight)
    : TextFormat(format), text_(std::move(text)), maxWidth_(maxWidth), maxHeight_(maxHeight)
{
}

HRESULT TextLayout::GetMetrics(TextMetrics& metrics) const
{
    PangoPass pass;
    float x = 0.0f, y = 0.0f;
    metrics = {};
    Configure(pass, *this, x, y, &metrics);
    return S_OK;
}

HRESULT TextLayout::SetUnderline(bool underline, TextRange range)
{
    const auto characters = static_cast<std::uint32_t>(g_utf8_strlen(text_.c_str(), static_cast<gssize>(text_.size())));
    if (range.startPosition >= characters)
        return S_OK;
    const std::uint32_t stop = range.startPosition + std::min(range.length, characters - range.startPosition);
    if (underline && underline_.size() < stop)
        underline_.resize(stop, false);
    for (std::uint32_t i = range.startPosition; i < stop && i < underline_.size(); ++i)
        underline_[i] = underline;
    return S_OK;
}

void RenderTextLayout(cairo_t* cr, const TextLayout& layout, PointF origin)
{
    PangoPass pass;
    float x = 0.0f, y = 0.0f;
    Configure(pass, layout, x, y, nullptr);
    cairo_move_to(cr, origin.x + x, origin.y + y);
    pango_cairo_show_layout(cr, pass.layout);
    cairo_new_path(cr);
}

HRESULT TextFactory::CreateTextFormat(const std::string& family, int weight, FontStyle style, float size,
                                      const std::string& locale, std::shared_ptr<TextFormat>& format)
{
    format.reset();
    if (family.empty() || !std::isfinite(size) || size <= 0.0f)
        return E_INVALIDARG;
    format = std::make_shared<TextFormat>(family, weight, style, size, locale);
    return S_OK;
}

HRESULT TextFactory::CreateEllipsisTrimmingSign(const TextFormat& /*format*/, std::shared_ptr<TrimmingSign>& sign)
{
    sign = std::make_shared<TrimmingSign>();
    return S_OK;
}

HRESULT TextFactory::CreateTextLayout(const std::string& text, const TextFormat& format, float maxWidth,
                                      float maxHeight, std::shared_ptr<TextLayout>& layout)
{
    layout.reset();
    if (std::isnan(maxWidth) || std::isnan(maxHeight) || maxWidth < 0.0f || maxHeight < 0.0f ||
        !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return E_INVALIDARG;
    layout = std::make_shared<TextLayout>(text, format, maxWidth, maxHeight);
    return S_OK;
}

HRESULT CreateTextFactory(std::unique_ptr<TextFactory>& factory)
{
    factory.reset();
    if (g_failCreations.Take())
        return E_FAIL;
    factory = std::make_unique<TextFactory>();
    return S_OK;
}

void FailTextFactoryCreationsForTesting(int count) { g_failCreations.Set(count); }

} // namespace platform::gfx

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_TEXT_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MORVANE_TEXT_ADDRESS_SANITIZER)
// The font library keeps its font caches until the process ends and never frees them; a leak
// check that runs at exit would report them in every program that draws text. The XMP toolkit
// keeps the names of the namespaces it met the same way (its registry's copies are never freed,
// and whether the check sees them before the registry goes depends on the order in which the
// process's libraries were opened).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libx265.so\nleak:Exiv2::XmpProperties::registerNs\n";
}
#endif
