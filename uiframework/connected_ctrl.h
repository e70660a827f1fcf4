// Controls that act as one (a slider row's label, slider and value edit share values and the
// hover light), and the small drawing routines the controls and panels share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/wnd.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/text.h"
#include "platform/window/gdi.h"
#include "uiframework/color_scheme.h"
#include "uiframework/ui_metrics.h"

namespace CVCTRL {

// The one notification code: the sender's value changed; data points to its 32-bit value.
constexpr int kConnectedValueChanged = 100;

class IConnectedCtrl {
public:
    IConnectedCtrl() = default;
    virtual ~IConnectedCtrl() = default;
    IConnectedCtrl(const IConnectedCtrl&) = delete;
    IConnectedCtrl& operator=(const IConnectedCtrl&) = delete;

    // A linked control reports something; the default ignores it.
    virtual int OnConnectedNotify(IConnectedCtrl* /*sender*/, int /*code*/, void* /*data*/) { return 0; }
    // Lights the control up (or not) because the pointer is over a linked control.
    virtual void SetHighlight(bool on) = 0;

    // Links b to a (and a to b when both); a pair is kept once, a null partner is ignored.
    static void Connect(IConnectedCtrl* a, IConnectedCtrl* b, bool both);
    // Hands the new value to each linked control once; a control that is itself receiving a
    // notification passes nothing on, so a value never echoes back round a cycle.
    void NotifyConnected(std::int32_t* value);

    std::int32_t highlight = 0;
    std::int32_t busy = 0;
    std::vector<IConnectedCtrl*> links; // not owned; the panel owns every linked control

protected:
    // The common SetHighlight: false when the state does not change, else stores it.
    bool TakeHighlight(bool on);
};

// Fills the rectangle with the parent's background at half alpha when the window, or a child
// window above it, is disabled; a disabled top-level window veils nothing.
void DrawDisabledVeil(platform::appkit::CWnd* window, platform::gfx::RenderTarget* dc, const platform::gfx::RectF& rect,
                      const ColorF& fallback);

// Single-line, vertically centred text with a shadow one scaled pixel right and down (scheme
// entry 44). The height drawn plus one, or 0 when nothing was drawn.
int DrawShadowText(platform::HDC dc, const std::string& text, const RECT& rect, std::uint32_t textColor,
                   const COLOR_SCHEME* scheme, unsigned dpi);

// The layout ringed by eight copies in the halo colour one scaled pixel away, then itself.
void DrawHaloText(platform::gfx::RenderTarget* dc, const platform::gfx::TextLayout& layout, platform::gfx::PointF origin,
                  platform::gfx::SolidColorBrush& brush, const ColorF& textColor, const ColorF& haloColor,
                  const UI_METRICS* metrics);

// A filled arrow triangle in the rectangle pointing 0 left, 1 right, 2 up, 3 down; an empty
// rectangle or another direction draws nothing. The anti-alias mode is kept.
void FillTriangle(platform::gfx::RenderTarget* dc, platform::gfx::SolidColorBrush& brush,
                  const platform::gfx::RectF& rect, int direction);

// The engraved frame of a panel section; the content rectangle inside it.
RECT* DrawSectionFrame(RECT* out, platform::appkit::CWnd* window, platform::gfx::RenderTarget* dc, const RECT& rect,
                       bool flat);

// A framed box over the whole client area.
void FillFrameRects(platform::appkit::CWnd* window, platform::gfx::RenderTarget* dc, int width, int height,
                    const ColorF& outer, const ColorF& inner);

// Stores the colour as 0xAARRGGBB.
std::uint32_t* ToARGB(const ColorF& color, std::uint32_t* word);

// Applies a transform after the target's own until Restore.
class D2DTransformScope {
public:
    D2DTransformScope(platform::gfx::RenderTarget* dc, const platform::gfx::Matrix3x2F& transform);
    D2DTransformScope(const D2DTransformScope&) = delete;
    D2DTransformScope& operator=(const D2DTransformScope&) = delete;
    void Restore();

    platform::gfx::RenderTarget* dc;
    platform::gfx::Matrix3x2F saved;
    platform::gfx::Matrix3x2F applied;
    bool active = false;
};

// One pixel at 96 DPI at the given DPI: 1 up to 143 DPI, dpi / 96 rounded from there.
int ScaledPixel(unsigned dpi);

} // namespace CVCTRL
