// The framework's text label, drawn in the panel colours with a shadow. It takes the
// alignment and ellipsis styles of the static control (the low 16 bits of its style), so
// panels describe labels as dialogs describe static texts, and it lights up while the
// pointer is over a control it is linked with (a slider row's slider or value edit).
#pragma once

#include <cstdint>
#include <string>

#include "uiframework/connected_ctrl.h"
#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

class CLabel : public IConnectedCtrl, public CD2DBaseWnd {
public:
    explicit CLabel(bool multiLine = false);

    // The high 16 bits of the style go to the window; the low 16 are read as SS_ styles.
    virtual bool Create(const std::string& text, UINT style, const RECT& rect, HWND parent, std::intptr_t id);

    std::uint32_t GetDrawTextFlags() override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void SetHighlight(bool on) override;

    std::uint32_t style = 0;
};

} // namespace CVCTRL
