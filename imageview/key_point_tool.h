// The key point tool: the user marks a few key points of a face by clicking on the picture,
// one after another, and moves them by dragging; each point is drawn as the "key_point" skin
// icon with its tip text beside it, outlined so that it reads on any photo. The guide panel of
// the key-point step sets how many points to collect and their tips, and is told of every
// point placed (102), every drag that starts (103) and every drag of a placed point that ends
// (104).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imageview/image_wnd.h"
#include "uiframework/dpi_aware_image.h"

namespace CVCTRL::IMGWND_TOOL {

class CKeyPointTool : public IImageWndTool {
public:
    struct KEYPOINT {
        std::int32_t x = 0; // image pixels
        std::int32_t y = 0;
        std::int32_t screenX = 0; // client pixels
        std::int32_t screenY = 0;
        RECT hitRect; // 15 × 15 client pixels around the point, whatever the DPI
    };
    // Side of the point a tip is drawn on.
    enum TIP_PLACEMENT : std::int32_t { kTipLeft = 0, kTipRight = 1, kTipAbove = 2, kTipBelow = 3 };
    struct KEYPOINT_TIP {
        std::string text;
        std::int32_t placement = kTipRight;
        std::shared_ptr<platform::gfx::TextLayout> layout; // shared by copies
        std::uint32_t layoutDpi = 0;                       // 0: not laid out yet
    };
    // The record of notification 104.
    struct DRAG_RESULT {
        std::int64_t index;
        std::int32_t x;
        std::int32_t y;
    };

    CKeyPointTool();

    void SetMaxKeyPoints(std::int64_t count) { m_maxKeyPoints = count; }
    void GetKeyPoints(std::vector<POINT>& points) const;
    // Replaces the points by the first of these (at most the maximum).
    void SetKeyPoints(const std::vector<POINT>& points);
    // Replaces the tips by the first of these (at most the maximum), laid out for the view.
    void SetTips(const std::vector<KEYPOINT_TIP>& tips);
    // Removes the points; the tips stay.
    void ClearKeyPoints();

    void DiscardDeviceResources() override { m_keyPointBitmap.reset(); }
    void Draw(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update, const UI_METRICS* metrics,
              const COLOR_SCHEME* scheme) override;
    void OnZoomChanged() override { UpdateScreenPoints(); }
    void OnViewChanged() override { UpdateScreenPoints(); }
    void OnSize(int /*width*/, int /*height*/) override { UpdateScreenPoints(); }
    int OnSetCursor(POINT point) override;
    int OnLButtonDown(WPARAM flags, POINT point) override;
    int OnLButtonUp(WPARAM flags, POINT point) override;
    int OnLDragBegin(WPARAM flags, POINT point) override;
    void OnLDragMove(WPARAM flags, POINT point) override;
    void OnLDragEnd(WPARAM flags, POINT point, int* releaseCapture) override;

    // The first key point whose hit rectangle holds the client point, -1 for none.
    std::int64_t HitTest(POINT point) const;
    void UpdateScreenPoints();
    // Lays the tip out for the UI metrics' DPI unless it already is; an empty text only lets
    // the layout go.
    static void UpdateTipLayout(KEYPOINT_TIP& tip, const UI_METRICS& metrics);
    // Where a tip's layout box starts for a point at (x, y), with g the gap to the point.
    static platform::gfx::PointF TipOrigin(const KEYPOINT_TIP& tip, int x, int y, int gap);

    std::vector<KEYPOINT> m_keyPoints;
    std::vector<KEYPOINT_TIP> m_tips;
    std::int64_t m_maxKeyPoints = 5;
    // The skin image "key_point" (looked up again at a draw while the skin lacks it).
    CDpiAwareImage* m_keyPointImage = nullptr;
    std::shared_ptr<platform::gfx::Bitmap> m_keyPointBitmap;
    std::int64_t m_dragIndex = -1;
    std::int32_t m_newPointPending = 0;

private:
    void Place(KEYPOINT& point, POINT image) const;
    void RedrawView();
};

} // namespace CVCTRL::IMGWND_TOOL
