// Two small tools that turn the image view into a simple page (the start screen before a
// photo is opened): CHotAreaTool makes rectangles of the picture clickable and lights the
// one under the pointer; CShowTextTool writes texts over the picture. Rectangles are given
// in image pixels and follow the view's zoom and scroll; a text keeps its size on screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageview/image_wnd.h"

namespace CVCTRL::IMGWND_TOOL {

class CHotAreaTool : public IImageWndTool {
public:
    CHotAreaTool();

    // An empty rectangle is ignored.
    void AddArea(const RECT& area);
    void ClearAreas();
    void UpdateScreenAreas();

    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnZoomChanged() override { UpdateScreenAreas(); }
    void OnViewChanged() override { UpdateScreenAreas(); }
    int OnSetCursor(POINT point) override;
    int OnLButtonUp(WPARAM flags, POINT point) override;
    void OnMouseMove(WPARAM flags, POINT point) override;

    std::vector<RECT> m_areas;       // image pixels, in insertion order
    std::vector<RECT> m_screenAreas; // client pixels, index for index
    // The area under the pointer since the last move, -1 for none. An index left over from
    // areas that were cleared counts as none until the pointer moves again.
    std::int64_t m_hoveredArea = -1;

private:
    // The first screen area holding the point, -1 for none.
    std::int64_t AreaAt(POINT point) const;
    bool HoveredExists() const;
};

class CShowTextTool : public IImageWndTool {
public:
    struct ITEM {
        RECT rect;       // image pixels
        RECT screenRect; // client pixels
        std::int32_t colorIndex = 0;
        std::string text;
        std::shared_ptr<platform::gfx::TextLayout> layout; // none when it could not be made
    };

    CShowTextTool();

    // Adds nothing for an empty rectangle, a size of 0 or less or an empty text. The text is
    // laid out on one line, centred in a box of the rectangle's image-pixel size, at the font
    // size given (pixels).
    void AddText(const RECT& rect, std::int32_t fontSize, const std::string& text, std::int32_t colorIndex);
    void RemoveAll();
    void UpdateScreenRects();

    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnViewChanged() override { UpdateScreenRects(); }

    std::vector<std::unique_ptr<ITEM>> m_items; // owned
};

} // namespace CVCTRL::IMGWND_TOOL
