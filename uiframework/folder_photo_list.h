// The photo browser's folder strip: one horizontal row of square cells (the up-level entry,
// the sub-folders, the photos of one folder, or the computer's volumes), a scroll bar below
// it, thumbnails from its own worker thread, hover buttons for the browser's commands and a
// context menu the parent fills. The entries, history and selection live in
// CFolderPhotoItems; this class lays them out, draws them and turns the mouse into calls.
//
// The view is kept as a centre point in units of cells, so that a resize keeps the same
// cells in the middle. While it scrolls it is drawn at coarse quality (nearest-neighbour
// scaling); 200 ms after the last move it is drawn again at full quality, and 500 ms after
// it the thumbnails of the cells on screen are asked for ahead of the rest of the folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/folder_monitor.h"
#include "imageprocess/d2d_renderer.h"
#include "platform/appkit/menu.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/dpi_aware_image.h"
#include "uiframework/folder_photo_items.h"
#include "uiframework/folder_thumbnail_worker.h"
#include "uiframework/scroll_bar.h"

namespace CVCTRL {

// Timers of the strip: the visible-thumbnail request and the return to full quality.
constexpr std::uintptr_t kStripRequestTimer = 100;
constexpr std::uintptr_t kStripQualityTimer = 101;
constexpr UINT kStripRequestMilliseconds = 500;
constexpr UINT kStripQualityMilliseconds = 200;
constexpr std::intptr_t kStripScrollBarId = 1000;

// The strip's geometry for a client size, DPI and entry count.
struct PHOTO_STRIP_GEOMETRY {
    int scale = 1;           // nearest(dpiX / 96)
    int scrollBarHeight = 0; // the metrics' scroll-bar size
    int cellSize = 0;        // cy - scroll bar
    int gap = 0;             // 2 x scale
    int pitch = 0;           // cell + gap
    int inset = 0;           // even-nearest(cell x 0.04)
    int totalWidth = 0;      // pitch x count
    int halfWidth = 0;       // cx / 2
    int buttonSize = 0;      // nearest(16 x dpiX / 96)
    int topShadow = 0;       // nearest(2 x dpiY / 96)
    int sideShadow = 0;      // nearest(4 x dpiY / 96)
};

PHOTO_STRIP_GEOMETRY ComputeStripGeometry(int cx, int cy, std::int64_t count, unsigned dpiX, unsigned dpiY,
                                          int scrollBarWidth);
// The centre kept inside the content (cells from the left edge when all fit).
double ClampStripCentre(double centre, const PHOTO_STRIP_GEOMETRY& g, int cx);
// The scroll position of a centre: even-nearest(centre x pitch) - half width.
int StripScrollPosition(double centre, const PHOTO_STRIP_GEOMETRY& g);
// Text format index of the labels: 4 (8 pt) below 100 px high, 3 (10 pt) below 180 px, else
// 2 (12 pt), at 96 DPI and scaled.
int StripLabelFormat(int cy, unsigned dpiY);
// A w x h picture fitted into an area: the drawn size (each side even-nearest, at least 1)
// and the scale.
struct FITTED_PICTURE {
    int width = 0;
    int height = 0;
    float scale = 0.0f;
};
FITTED_PICTURE FitStripPicture(int areaWidth, int areaHeight, int width, int height);

class CFolderPhotoList : public CD2DBaseWnd, public CFolderPhotoItems {
public:
    struct COMMAND_ITEM {
        std::int16_t id = 0;
        std::string text;
        CDpiAwareImage* image = nullptr;
        CDpiAwareImage* hotImage = nullptr;
        std::int32_t leftGroup = 0;
        std::int32_t forFiles = 1;
        std::int32_t forRaw = 0;
        std::int32_t forFolders = 0;
    };

    struct MENU_NOTIFY {
        platform::appkit::NMHDR header;
        platform::appkit::CMenu* menu = nullptr;
        std::int32_t driveView = 0;
        std::int32_t selectedFiles = 0;
        std::int32_t selectedRawFiles = 0;
        std::int32_t selectedFolders = 0;
    };

    struct COMMAND_NOTIFY {
        platform::appkit::NMHDR header;
        std::int16_t command = 0;
        std::vector<std::string> names;
    };

    // The loader makes each thumbnail (tests give a fake one).
    explicit CFolderPhotoList(ThumbnailLoader loader = LoadFolderThumbnail);
    ~CFolderPhotoList() override;

    bool Create(const RECT& rect, HWND parent, std::intptr_t id);
    // False without a text or for an id already registered; the command is kept only when
    // both of its pictures ("icon_<name>", "icon_<name>_hot") were found or neither was.
    bool AddCommand(bool leftGroup, std::int16_t id, const std::string& text, const std::string& imageName,
                    bool forRaw, bool forFolders);

    void OnLayout(int width, int height, const UI_METRICS* metrics) override;
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;
    bool PreTranslateMessage(platform::Message& message) override;

    void RequestVisibleThumbnails();
    void OnThumbnailReady(std::unique_ptr<THUMBNAIL_RESULT> result);

    // The entry under a client point (-1 beside the entries).
    std::int64_t HitTest(POINT point) const;
    // The commands drawn on the hovered entry, in registration order, with their cells.
    std::vector<std::size_t> CommandsFor(std::int64_t index) const;
    RECT CommandRect(std::int64_t index, std::size_t command) const;
    RECT CellRect(std::int64_t index) const;
    // The entries a command chosen on the entry applies to: the selection when two or more
    // are selected, else the entry alone.
    std::vector<std::int64_t> CommandTargets(std::int64_t index) const;

    PHOTO_STRIP_GEOMETRY geometry;
    double centre = 0.5;
    std::int32_t position = 0;
    std::int32_t suppressScroll = 0;
    std::int32_t fineQuality = 0;
    std::int64_t hoveredCommand = -1;
    std::int32_t labelFormat = 2;
    std::vector<COMMAND_ITEM> commands;
    CNoArrowScrollBar scrollBar;
    GS_FILE::FolderMonitor monitor;
    std::unique_ptr<CFolderThumbnailWorker> worker;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnClearing() override;
    void OnCleared() override;
    void PostThumbnailRequest(std::unique_ptr<THUMBNAIL_REQUEST> request, bool visible) override;
    void Notify(UINT code) override;
    void LayoutAgain() override;
    void Repaint(bool now) override;
    void ScrollToCentre(std::int64_t index) override;
    void WatchFolder(const std::string& path) override;
    void StopWatching() override;

private:
    void MakeShadows();
    void RestartTimers();
    void OnScroll(WPARAM code);
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnLeftDown(POINT point, WPARAM keys);
    void OnRightDown(POINT point);
    void InvalidateCell(std::int64_t index);
    void DrawPicture(platform::gfx::RenderTarget* dc, ImageProcess::D2D::WICBitmapRenderer& renderer,
                     const std::shared_ptr<platform::BitmapSource>& source, int w, int h, const RECT& area,
                     platform::gfx::RectF* drawn);
    void DrawCell(platform::gfx::RenderTarget* dc, std::int64_t index, int x, const UI_METRICS* metrics,
                  const COLOR_SCHEME* scheme);
    // Frees the folder changes and thumbnails still queued for this window.
    void DropQueuedMessages();

    ThumbnailLoader loader_;
    CWICBitmap topShadow_;
    CWICBitmap leftShadow_;
    CWICBitmap rightShadow_;
    CDpiAwareImage* folderImage_ = nullptr;
    CDpiAwareImage* upLevelImage_ = nullptr;
    CDpiAwareImage* fileImage_ = nullptr;
    CDpiAwareImage* driveImage_ = nullptr;
    ImageProcess::D2D::WICBitmapRenderer iconRenderer_;
    ImageProcess::D2D::WICBitmapRenderer shadowRenderer_;
    ImageProcess::D2D::WICBitmapRenderer thumbRenderer_;
    std::shared_ptr<platform::gfx::DrawingContext> iconContext_;
    std::shared_ptr<platform::gfx::DrawingContext> shadowContext_;
    std::shared_ptr<platform::gfx::DrawingContext> thumbContext_;
};

} // namespace CVCTRL
