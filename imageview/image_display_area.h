// The centre window of the editor: the before view (the unprocessed photo), the after view
// (the photo with the retouching preview) and the display-area bar along the bottom edge.
// It shows the after view alone (layout 0), both views side by side (1: before left) or one
// above the other (2: before above), labels them with caption tags, keeps them linked so that
// zoom and scroll follow each other, hands images to both in one call, and answers the after
// view's synchronous preview request (notification 118) with the owner's preview function.
//
// Lengths are at 96 DPI and scaled: u = one scaled pixel; the bar is 36 high and a gap of 3u
// separates it from the views, with a line of thickness u in the middle of that gap; the
// views of layouts 1 and 2 are split by a gap of 3u with a divider in its middle.
//
// The owner installs m_previewCallback (the same function the after view may carry) and sets
// the after view's m_notifyNavigators so that the bar follows it.
#pragma once

#include <cstdint>

#include "imageview/ida_panel.h"
#include "imageview/image_wnd.h"
#include "uiframework/d2d_base_wnd.h"

namespace CVCTRL {

// Control ids of the area's children.
constexpr std::intptr_t kIdaBeforeViewId = 1000;
constexpr std::intptr_t kIdaAfterViewId = 1001;
constexpr std::intptr_t kIdaBarId = 1002;

// Layouts.
enum IDA_LAYOUT : int { kIdaSingle = 0, kIdaLeftRight = 1, kIdaTopBottom = 2 };

class CImageDisplayArea : public CD2DBaseWnd {
public:
    CImageDisplayArea();
    ~CImageDisplayArea() override;

    // The visible child window "ImageDisplayArea", clipping siblings and children.
    bool Create(const RECT& rect, HWND parent, std::intptr_t id);
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    // The background, the line above the bar and the divider between the views.
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // Shows, tags and places the views for the layout (0, 1 or 2) and checks the bar's
    // layout button; the layout already set changes nothing.
    void SetLayout(int layout);
    // The before view gets the original, else the preview source (neither: it is left as it
    // is); then, unless it refused, the after view gets all four. With a mask both views reset
    // zoom and scroll (SetImage); without one they keep them for an image of the same size
    // (UpdateImage). 1 when shown, 0 when a view refused (the after view is then untouched
    // if the before view refused). The views are unlinked meanwhile and linked again after.
    int SetImages(CImageDataInfo* image, const CImageDataInfo* previewSource, const CImageDataInfo* original,
                  const CImageDataInfo* mask);
    void ClearImages();

    // Where the views go for a layout in a client area of width × height (x, y, width,
    // height), and the bar's top; the before view's rectangle is empty in layout 0.
    struct PLACEMENT {
        int before[4] = {0, 0, 0, 0};
        int after[4] = {0, 0, 0, 0};
        int barTop = -1;
    };
    static PLACEMENT Place(int layout, int width, int height, const UI_METRICS* metrics, bool withBar);

    CImageWnd m_beforeView;
    CImageWnd m_afterView;
    CIDAPanel m_bar;
    std::int32_t m_layout = -1;
    ImageWndPreviewFunc m_previewCallback = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LinkViews();
    void ApplyLayout(int layout);
    void Relayout();
};

} // namespace CVCTRL
