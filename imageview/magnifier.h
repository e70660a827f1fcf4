// The magnifier: a loupe that follows the pointer over the image view while key points are
// placed by hand. While the view shows the picture reduced it draws, beside the pointer, a
// square of the picture at full resolution with the key point icon on the pixel under the
// pointer, and the name of the next point to place along its top; at one to one or more only
// that name is written beside the pointer.
#pragma once

#include <memory>
#include <string>

#include "imageview/image_wnd.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/text_layout_cache.h"

namespace CVCTRL::IMGWND_TOOL {

class CMagnifier : public IImageWndTool {
public:
    CMagnifier();

    // Null counts as empty.
    void SetLabel(const char* text);
    const std::string& GetLabel() const { return m_label; }

    void DiscardDeviceResources() override { m_keyPointBitmap.reset(); }
    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnMouseMove(WPARAM flags, POINT point) override;

    // The loupe's box for a pointer at (x, y) in a view of width × height: right and below the
    // pointer, moved to its left or above it where it would leave the view.
    static RECT LoupeBox(int x, int y, int width, int height, int radius, int gap);

    // The skin image "key_point" (looked up again at a draw while the skin lacks it).
    CDpiAwareImage* m_keyPointImage = nullptr;
    std::shared_ptr<platform::gfx::Bitmap> m_keyPointBitmap;
    std::string m_label;
    CTextLayoutCache m_labelLayout;

private:
    // The loupe is worth a redraw: the view shows a picture reduced, or there is a label.
    bool Useful() const;
    // The full-resolution square around the image point inside the box; false when the
    // display cache could not be prepared.
    bool DrawPatch(platform::gfx::RenderTarget* dc, const RECT& box, POINT centre, int radius, int border);
    void DrawLabel(platform::gfx::RenderTarget* dc, const platform::gfx::RectF& box, std::uint32_t flags,
                   const UI_METRICS* metrics, const COLOR_SCHEME& scheme);
};

} // namespace CVCTRL::IMGWND_TOOL
