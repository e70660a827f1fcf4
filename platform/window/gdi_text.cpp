#include "platform/window/gdi_text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/gfx/text.h"
#include "platform/gfx/window_render_target.h"
#include "platform/window/control_paint.h"
#include "platform/window/window.h"

namespace platform {

namespace {

struct Segment {
    std::string text;
    float x = 0; // from the line's start
};

struct Line {
    std::vector<Segment> segments;
    float width = 0;
};

std::string WithoutPrefixes(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        shown += text[i];
    }
    return shown;
}

// The next stop after x: past the positions given, at multiples of the last (or the default).
float NextStop(float x, int tabCount, const int* tabs, int defaultWidth)
{
    if (tabCount <= 1 || !tabs) {
        const float width = float(tabCount == 1 && tabs && tabs[0] > 0 ? tabs[0] : defaultWidth);
        return (std::floor(x / width) + 1.0f) * width;
    }
    for (int i = 0; i < tabCount; ++i)
        if (float(tabs[i]) > x)
            return float(tabs[i]);
    const float last = float(std::max(1, tabs[tabCount - 1]));
    return (std::floor(x / last) + 1.0f) * last;
}

Line LayOut(const std::string& text, HFONT font, bool expandTabs, int tabCount, const int* tabs)
{
    Line line;
    const int tabWidth = DefaultTabWidth(font);
    std::size_t start = 0;
    float x = 0;
    for (;;) {
        const std::size_t tab = expandTabs ? text.find('\t', start) : std::string::npos;
        std::string segment = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (!segment.empty()) {
            const float width = ControlPainter::TextWidth(segment, font);
            line.segments.push_back({std::move(segment), x});
            x += width;
        }
        if (tab == std::string::npos)
            break;
        x = NextStop(x, tabCount, tabs, tabWidth);
        start = tab + 1;
    }
    line.width = x;
    return line;
}

std::vector<std::string> SplitLines(const std::string& text, bool single)
{
    std::vector<std::string> lines;
    if (single) {
        std::string joined;
        for (char c : text)
            if (c != '\n' && c != '\r')
                joined += c;
        lines.push_back(joined);
        return lines;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

gfx::RectF ToRectF(const RECT& r) { return {float(r.left), float(r.top), float(r.right), float(r.bottom)}; }

} // namespace

int DefaultTabWidth(HFONT font)
{
    static const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const float average = ControlPainter::TextWidth(alphabet, font) / float(alphabet.size());
    return std::max(1, static_cast<int>(std::lround(average)) * 8);
}

std::uint32_t GetTabbedTextExtent(HDC dc, const std::string& text, int tabCount, const int* tabPositions)
{
    if (!dc)
        return 0;
    HFONT font = GetCurrentFont(dc);
    const Line line = LayOut(text, font, true, tabCount, tabPositions);
    const auto width = static_cast<std::uint32_t>(std::ceil(line.width));
    const auto height = static_cast<std::uint32_t>(ControlPainter::LineHeight(font));
    return (width & 0xFFFF) | ((height & 0xFFFF) << 16);
}

int DrawText(HDC dc, const std::string& text, RECT& rect, std::uint32_t flags)
{
    if (!dc)
        return 0;
    HFONT font = GetCurrentFont(dc);
    const std::string shown = (flags & DT_NOPREFIX) ? text : WithoutPrefixes(text);
    const bool single = flags & DT_SINGLELINE;
    std::vector<Line> lines;
    float widest = 0;
    if ((flags & DT_WORDBREAK) && !single) {
        // Wrapped at words within the rectangle's width, paragraph by paragraph.
        const float boxWidth = float(std::max(1, rect.right - rect.left));
        for (const std::string& paragraph : SplitLines(shown, false)) {
            std::string rest = paragraph;
            do {
                std::size_t fit = rest.size();
                while (fit > 0 && ControlPainter::TextWidth(rest.substr(0, fit), font) > boxWidth) {
                    const std::size_t space = rest.rfind(' ', fit - 1);
                    fit = space == std::string::npos || space == 0 ? 0 : space;
                }
                if (fit == 0) // one word wider than the box stays whole
                    fit = std::min(rest.size(), std::max<std::size_t>(1, rest.find(' ')));
                lines.push_back(LayOut(rest.substr(0, fit), font, flags & DT_EXPANDTABS, 0, nullptr));
                rest.erase(0, fit);
                while (!rest.empty() && rest.front() == ' ')
                    rest.erase(0, 1);
            } while (!rest.empty());
        }
    } else {
        for (const std::string& line : SplitLines(shown, single))
            lines.push_back(LayOut(line, font, flags & DT_EXPANDTABS, 0, nullptr));
    }
    for (const Line& line : lines)
        widest = std::max(widest, line.width);
    const int lineHeight = ControlPainter::LineHeight(font);
    const int height = lineHeight * static_cast<int>(lines.size());
    if (flags & DT_CALCRECT) {
        rect.right = rect.left + static_cast<int>(std::ceil(widest));
        rect.bottom = rect.top + height;
        return height;
    }
    const HWND window = WindowFromDC(dc);
    std::shared_ptr<gfx::WindowRenderTarget> target;
    if (!window || Failed(gfx::CreateWindowRenderTarget(window, target)) || !target)
        return height;
    float top = float(rect.top);
    if (single && (flags & DT_VCENTER))
        top = float(rect.top) + float((rect.bottom - rect.top) - lineHeight) / 2.0f;
    else if (single && (flags & DT_BOTTOM))
        top = float(rect.bottom - lineHeight);
    top = std::floor(top);
    target->BeginDraw();
    const bool clip = !(flags & DT_NOCLIP);
    if (clip)
        target->PushAxisAlignedClip(ToRectF(rect), gfx::AntialiasMode::Aliased);
    const gfx::SolidColorBrush ink(ColorOf(GetTextColor(dc)));
    const gfx::SolidColorBrush back(ColorOf(GetBkColor(dc)));
    const gfx::TextFormat format = TextFormatOf(font);
    for (const Line& line : lines) {
        float left = float(rect.left);
        if (flags & DT_CENTER)
            left += std::floor((float(rect.right - rect.left) - line.width) / 2.0f);
        else if (flags & DT_RIGHT)
            left = float(rect.right) - line.width;
        if (GetBkMode(dc) == OPAQUE && line.width > 0)
            target->FillRectangle({left, top, left + std::ceil(line.width), top + float(lineHeight)}, back);
        for (const Segment& segment : line.segments) {
            gfx::TextLayout layout(segment.text, format, 100000.0f, float(lineHeight));
            layout.SetWordWrapping(gfx::WordWrapping::NoWrap);
            layout.SetParagraphAlignment(gfx::ParagraphAlignment::Near);
            target->DrawTextLayout({left + segment.x, top}, layout, ink);
        }
        top += float(lineHeight);
    }
    if (clip)
        target->PopAxisAlignedClip();
    target->EndDraw();
    return height;
}

bool FillSolidRect(HDC dc, const RECT& rect, std::uint32_t colorref)
{
    const HWND window = WindowFromDC(dc);
    std::shared_ptr<gfx::WindowRenderTarget> target;
    if (!window || Failed(gfx::CreateWindowRenderTarget(window, target)) || !target)
        return false;
    target->BeginDraw();
    target->FillRectangle(ToRectF(rect), gfx::SolidColorBrush(ColorOf(colorref)));
    return Succeeded(target->EndDraw());
}

} // namespace platform
