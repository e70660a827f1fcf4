#include "uiframework/text_layout_cache.h"

#include <cstring>
#include <vector>

#include "imageprocess/d2d_factory.h"
#include "imageprocess/d2d_text_format.h"
#include "platform/system/code_pages.h"

namespace CVCTRL {

namespace {

std::string Slice(const char* text, int length)
{
    return length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Ampersand mnemonics: "&&" becomes "&" until none is left; each remaining "&" marks the
// character after it (skipped when looking for the next one); then every "&" goes. Marks are
// character positions in the text without ampersands.
std::string ProcessMnemonics(std::string text, std::vector<std::uint32_t>& marks)
{
    for (std::size_t at; (at = text.find("&&")) != std::string::npos;)
        text.erase(at, 1);
    std::string out;
    std::uint32_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            ++i;
            if (i >= text.size())
                break;
            if (text[i] != '&')
                marks.push_back(characters);
        }
        if (text[i] == '&') {
            ++i;
            continue;
        }
        // One whole character.
        std::size_t end = i + 1;
        while (end < text.size() && IsContinuation(text[end]))
            ++end;
        out.append(text, i, end - i);
        ++characters;
        i = end;
    }
    return out;
}

} // namespace

void CTextLayoutCache::Reset()
{
    layout.reset();
    text.clear();
    boxWidth = 0.0f;
    boxHeight = 0.0f;
    formatIndex = -1;
    flags = 0;
    dpiX = 0;
    underlineAll = 0;
}

HRESULT CTextLayoutCache::Update(const char* source, int length, int index, std::uint32_t newFlags,
                                 platform::gfx::SizeF box, const UI_METRICS* metrics, bool underline)
{
    if (!source || !metrics || index < 0 || index >= kFontCount)
        return E_INVALIDARG;
    // A text that is not all UTF-8 (a file name written in another encoding) shows U+FFFD for
    // each stray byte, as the window caption does, instead of no text at all.
    const std::string wanted = platform::RepairUtf8(Slice(source, length));
    if (layout && box.width == boxWidth && box.height == boxHeight && wanted == text && metrics->dpiX == dpiX &&
        index == formatIndex && static_cast<std::int32_t>(newFlags) == flags && (underline ? 1 : 0) == underlineAll)
        return S_OK;
    Reset();
    std::vector<std::uint32_t> marks;
    const std::string shown = mnemonics ? ProcessMnemonics(wanted, marks) : wanted;
    const platform::gfx::TextFormat* format = metrics->textFormats[index].get();
    if (!format)
        return E_FAIL;
    std::shared_ptr<platform::gfx::TextLayout> made;
    const HRESULT hr = CreateTextLayout(made, shown.c_str(), static_cast<int>(shown.size()), format, box);
    if (Failed(hr))
        return hr;
    made->SetUnderline(false, {0, 0xFFFFFFFFu});
    for (std::uint32_t mark : marks)
        made->SetUnderline(true, {mark, 1});
    if (marks.empty() && underline)
        made->SetUnderline(true, {0, 0xFFFFFFFFu});
    ImageProcess::D2D::TextFormat(made).SetLayoutFlags(newFlags);
    layout = std::move(made);
    text = shown;
    formatIndex = index;
    flags = static_cast<std::int32_t>(newFlags);
    boxWidth = box.width;
    boxHeight = box.height;
    dpiX = metrics->dpiX;
    underlineAll = underline ? 1 : 0;
    return hr;
}

platform::gfx::SizeF CTextLayoutCache::Measure(const char* source, int index, std::uint32_t newFlags,
                                               platform::gfx::SizeF box, const UI_METRICS* metrics)
{
    if (!source || !*source)
        return {};
    if (Failed(Update(source, -1, index, newFlags, box, metrics, false)) || !layout)
        return {};
    platform::gfx::TextMetrics m;
    if (Failed(layout->GetMetrics(m)))
        return {};
    return {m.widthWithoutTrailingSpace, m.height};
}

HRESULT CTextLayoutCache::Draw(platform::gfx::RenderTarget* target, const char* source, int length, int index,
                               std::uint32_t newFlags, const platform::gfx::RectF& rect,
                               const platform::gfx::SolidColorBrush* brush, const UI_METRICS* metrics, bool underline)
{
    if (!target || !source || !brush)
        return E_INVALIDARG;
    if (length == 0 || !*source)
        return S_OK;
    const platform::gfx::SizeF box{rect.right - rect.left, rect.bottom - rect.top};
    if (Failed(Update(source, length, index, newFlags, box, metrics, underline)) || !layout)
        return S_OK;
    target->DrawTextLayout({rect.left, rect.top}, *layout, *brush);
    return S_OK;
}

HRESULT CTextLayoutCache::DrawWithColor(platform::gfx::RenderTarget* target, const char* source, int index,
                                        std::uint32_t newFlags, const platform::gfx::RectF& rect, const ColorF& color,
                                        const UI_METRICS* metrics, bool underline)
{
    if (!target)
        return E_INVALIDARG;
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    const HRESULT hr = target->CreateSolidColorBrush(color, brush);
    if (Failed(hr))
        return hr;
    return Draw(target, source, -1, index, newFlags, rect, brush.get(), metrics, underline);
}

HRESULT DrawTextInRect(CTextLayoutCache& cache, platform::gfx::RenderTarget* target, const char* text,
                       int formatIndex, std::uint32_t flags, const platform::gfx::RectF& rect,
                       const platform::gfx::SolidColorBrush* brush, const UI_METRICS* metrics,
                       const COLOR_SCHEME* scheme)
{
    if (!target || !brush || !metrics || !scheme)
        return E_INVALIDARG;
    const auto d = static_cast<float>(metrics->ScaleX(1));
    std::shared_ptr<platform::gfx::SolidColorBrush> shadow;
    HRESULT hr = target->CreateSolidColorBrush(scheme->first[44], shadow);
    if (Failed(hr))
        return hr;
    hr = cache.Draw(target, text, -1, formatIndex, flags, {rect.left + d, rect.top + d, rect.right + d, rect.bottom + d},
                    shadow.get(), metrics, false);
    if (Succeeded(hr) && cache.layout)
        target->DrawTextLayout({rect.left, rect.top}, *cache.layout, *brush);
    return hr;
}

HRESULT DrawTextInRectWithColor(CTextLayoutCache& cache, platform::gfx::RenderTarget* target, const char* text,
                                int formatIndex, std::uint32_t flags, const platform::gfx::RectF& rect,
                                const ColorF& color, const UI_METRICS* metrics, const COLOR_SCHEME* scheme)
{
    if (!target)
        return E_INVALIDARG;
    std::shared_ptr<platform::gfx::SolidColorBrush> brush;
    const HRESULT hr = target->CreateSolidColorBrush(color, brush);
    if (Failed(hr))
        return hr;
    return DrawTextInRect(cache, target, text, formatIndex, flags, rect, brush.get(), metrics, scheme);
}

HRESULT CreateTextLayout(std::shared_ptr<platform::gfx::TextLayout>& layout, const char* text, int length,
                         const platform::gfx::TextFormat* format, platform::gfx::SizeF box)
{
    layout.reset();
    if (!text || !format)
        return E_INVALIDARG;
    try {
        return ImageProcess::D2D::GetDWriteFactory()->CreateTextLayout(Slice(text, length), *format, box.width,
                                                                        box.height, layout);
    } catch (HRESULT hr) {
        return hr;
    }
}

} // namespace CVCTRL
