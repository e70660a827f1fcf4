// How the standard controls draw themselves: one pass over the control's window for its
// WM_PAINT, clipped to the update rectangle, with the few shapes controls are made of (fills,
// one-pixel frames, a line of text in a font, a check mark) in system colours (0x00BBGGRR).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/text.h"
#include "platform/gfx/window_render_target.h"
#include "platform/system/rect.h"
#include "platform/window/gdi.h"
#include "platform/window/window.h"

namespace platform {

gfx::ColorF ColorOf(std::uint32_t colorref);

struct ControlText {
    gfx::TextAlignment align = gfx::TextAlignment::Leading;
    gfx::ParagraphAlignment valign = gfx::ParagraphAlignment::Center;
    bool wrap = false;
    bool ellipsis = false; // cut with an ellipsis when too wide
    bool path = false;     // the cut falls in the middle, so the end stays visible
};

class ControlPainter {
public:
    // Begins the paint (validating the window) and a pass of the window's target.
    explicit ControlPainter(HWND window);
    // Ends the pass and the paint.
    ~ControlPainter();
    ControlPainter(const ControlPainter&) = delete;
    ControlPainter& operator=(const ControlPainter&) = delete;

    // False when nothing can be drawn (a gone window); the drawing calls then do nothing.
    bool Ok() const { return target_ != nullptr; }
    const RECT& Client() const { return client_; }

    void Fill(const RECT& rect, std::uint32_t colorref);
    // A one-pixel frame just inside the rectangle.
    void Frame(const RECT& rect, std::uint32_t colorref);
    void Text(const std::string& text, const RECT& box, HFONT font, std::uint32_t colorref, const ControlText& how);
    // The tick of a checked box inside the rectangle.
    void Check(const RECT& box, std::uint32_t colorref);
    // A small downward arrow centred in the rectangle.
    void Arrow(const RECT& box, std::uint32_t colorref);
    // The shield of a command that asks for administrator rights, filling the square box: a
    // blue and gold shield with a dark outline.
    void Shield(const RECT& box);
    // The width of the text in the font (pixels), trailing spaces included.
    static float TextWidth(const std::string& text, HFONT font);
    // The size of the text in whole pixels, wrapped at words within maxWidth when it is positive.
    static SIZE MeasureText(const std::string& text, HFONT font, int maxWidth);
    // The height of one line of text in the font.
    static int LineHeight(HFONT font);

private:
    HWND window_;
    PAINTSTRUCT paint_;
    RECT client_;
    std::shared_ptr<gfx::WindowRenderTarget> target_;
};

} // namespace platform
