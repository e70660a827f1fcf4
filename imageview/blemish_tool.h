// The spot-removal tool of an image view. A click on a blemish records a spot (centre,
// radius, opacity) and looks for a source of clean skin nearby; the spots are drawn as circles
// over the image, the selected one also with its source circle and an arrow from the source
// to the spot. Spots and sources can be dragged, resized, deleted and reset. The tool never
// changes pixels: its owner reads m_blemishes when it renders the view's preview and when it
// applies the edit, and every change of the list re-runs the view's preview.
//
// All operations run on the window thread; SaveState and LoadState also run on the owner's
// work thread while the window thread waits. The preview thread reads the spot list between
// BeginPreview and EndPreview; spots are added and removed only outside an open preview.
#pragma once

#include <cstdint>
#include <vector>

#include "face/blemish_removal.h"
#include "imageview/image_wnd.h"

namespace CVCTRL::IMGWND_TOOL {

class CBlemishTool : public IImageWndTool {
public:
    // A spot as drawn, in client pixels; parallel to m_blemishes.
    struct BLEMISHINFO {
        float x = 0, y = 0;       // spot centre
        float srcX = 0, srcY = 0; // source centre
        double radius = 0;        // view radius
        float linkStartX = 0, linkStartY = 0;
        float linkEndX = 0, linkEndY = 0;
        std::int32_t link = 0;
        std::int32_t arrow = 0;
        std::int32_t selected = 0;
    };

    // Context menu commands.
    enum MENU_COMMAND : int { kMenuApply = 1, kMenuReset = 2, kMenuDelete = 3 };

    CBlemishTool();
    ~CBlemishTool() override;

    void Reset() override;
    std::uint32_t GetStateSize() override;
    void SaveState(std::vector<std::uint8_t>& state) override;
    int LoadState(const std::uint8_t* bytes, std::uint32_t size) override;
    void Attach(CImageWnd* view) override;
    void Detach() override;
    void OnImageSet() override;
    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnZoomChanged() override;
    void OnViewChanged() override;
    void OnSize(int width, int height) override;
    int OnSetCursor(POINT point) override;
    int OnLClick(WPARAM flags, POINT point) override;
    int OnRClick(WPARAM flags, POINT point) override;
    int OnMouseWheel(WPARAM flags, std::int16_t delta, POINT screen) override;
    void OnMouseMove(WPARAM flags, POINT point) override;
    void OnMouseEnter(WPARAM flags, POINT point) override;
    int OnLDragBegin(WPARAM flags, POINT point) override;
    void OnLDragEnd(WPARAM flags, POINT point, int* releaseCapture) override;
    void OnLDragMove(WPARAM flags, POINT point) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;

    // Size of new spots (1..100) and of the selected spot.
    void SetSize(int size);
    // Opacity percent of new spots and of the selected spot (not clamped here).
    void SetOpacity(int percent);
    void UpdateRadius();
    void UpdateBlemishInfo(BLEMISHINFO& info, const ImageProcess::BLEMISH& blemish);
    // The spot hit at the client point, or -1; onSpot: 1 the spot circle, 0 its source.
    std::int64_t HitTest(POINT point, int& onSpot);
    void SelectBlemish(std::int64_t index);
    void DeleteBlemish(std::int64_t index);
    // Builds the cursor for the current state (destroying the old one) and returns it.
    HCURSOR CreateCursor();

    HCURSOR m_cursor = 0;
    double m_cursorRadius = 1.0;
    std::int32_t m_menuOpen = 0;
    std::int32_t m_size = 50;
    std::int32_t m_opacity = 100;
    double m_maxRadius = 1.0;
    double m_radius = 1.0;
    double m_viewRadius = 1.0;
    std::int32_t m_onSpot = 1;
    std::int32_t m_showApply = 1;
    std::int64_t m_selected = -1;
    std::int64_t m_hovered = -1;
    std::vector<ImageProcess::BLEMISH> m_blemishes;
    std::vector<ImageProcess::BLEMISH> m_blemishesAtAttach;
    std::vector<BLEMISHINFO> m_blemishInfo;

private:
    bool Shows() const { return m_owner && m_owner->HasImage(); }
    // Client point to image coordinates.
    double ImageX(int x) const;
    double ImageY(int y) const;
    void RerunPreview();
    // Rebuilds the cursor and shows it now.
    void SetCursorNow();
    // Spots loaded from a state file wait for the next image to be brought into it.
    bool m_clampLoaded = false;
};

} // namespace CVCTRL::IMGWND_TOOL
