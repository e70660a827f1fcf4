// The text-measuring side of every framework window: how its text is laid out (font,
// single or multiple lines, mnemonics), the space it needs, and fitting the window to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/appkit/wnd.h"
#include "platform/gfx/text_flags.h"
#include "uiframework/text_layout_cache.h"
#include "uiframework/ui_metrics.h"


namespace CVCTRL {

class CTextCtrlBase {
public:
    explicit CTextCtrlBase(platform::appkit::CWnd* owner) : owner(owner) {}
    virtual ~CTextCtrlBase() = default;

    virtual std::uint32_t GetDrawTextFlags();
    virtual void AdjustText(std::string& /*text*/) {}
    virtual SIZE GetHorzPadding(const UI_METRICS* /*metrics*/) { return {}; }
    virtual SIZE GetVertPadding(const UI_METRICS* /*metrics*/) { return {}; }
    // The whole pixels the text (null: the window's text) needs across, and down at a width.
    virtual int CalcTextWidth(const UI_METRICS* metrics, const char* text);
    virtual int CalcTextHeight(const UI_METRICS* metrics, int width, const char* text);

    // Resizes the owner to its text's width (height when multiLine), clamped: a need below
    // minimum gives minimum, else at most maximum. The left (top) edge stays when
    // anchorStart, else the right (bottom) edge. Returns the size used.
    int FitToText(const UI_METRICS* metrics, bool anchorStart, int minimum, int maximum);

    platform::appkit::CWnd* owner;
    std::int32_t multiLine = 0;
    std::int32_t fontIndex = 3;
    std::int32_t prefix = 0;
    CTextLayoutCache layoutCache;

private:
    float Measure(const UI_METRICS* metrics, const char* text, platform::gfx::SizeF box, bool wantWidth);
};

} // namespace CVCTRL
