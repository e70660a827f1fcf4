// The image view: a directly drawn framework window that shows one image zoomed and
// scrolled, with a live preview of the processing, the unprocessed image on request, caption
// tags, a linked second view and the interactive tools of image_wnd_tool.h.
//
// Coordinates: client point (x, y) shows image point ((x − m_originX) / m_scale + left,
// (y − m_originY) / m_scale + top) with (left, top) the first two of m_viewRect; image point
// (u, v) is drawn at client (m_originX + (u − left)·m_scale, m_originY + (v − top)·m_scale).
//
// Threads: every operation runs on the window's thread, except the zoom-cache thread (one per
// window, lowest priority: resamples the images to the zoomed size while the view is zoomed
// out) and the preview thread (while a preview is open and a preview function is installed:
// runs the function on the visible region). Locks: m_imageLock guards the drawn pixels;
// m_zoomCacheLock's write side is held by a build, its read side by an open preview (taken
// before m_imageLock) and by a paint that uses the zoomed copies; s_zoomBuildLock lets one
// view of the process resample at a time; m_zoomCacheReady is set while no build is pending.
//
// The view never owns the images it is given nor its tools; it owns its small and zoomed
// copies and the preview buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/image_data_info.h"
#include "foundation/locks.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/d2d_renderer.h"
#include "platform/gfx/device.h"
#include "platform/thread/event.h"
#include "platform/thread/thread.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/image_wnd_tool.h"
#include "uiframework/text_layout_cache.h"

namespace ImageProcess::ColorProfile {
struct TRANSFORM_ENTRY;
}

namespace CVCTRL {

// Parent notifications (WM_NOTIFY codes).
constexpr UINT kNotifyImgWndLClick = 114;
constexpr UINT kNotifyImgWndRClick = 115;
constexpr UINT kNotifyImgWndMouseMove = 116;
constexpr UINT kNotifyImgWndZoomChanged = 117;
constexpr UINT kNotifyImgWndPreview = 118;

// Timers of the view; tools receive every other id.
constexpr std::uintptr_t kImgWndAutoScrollTimer = 100;
constexpr std::uintptr_t kImgWndPreviewTimer = 101;

// Posted by the preview thread to the view when a preview result is in the drawn image:
// the window thread repaints the part of the view it changed.
constexpr UINT kMsgPreviewShown = WM_USER + 41;

// Thread messages of the zoom-cache and preview threads.
constexpr std::uint32_t kZoomCacheBuild = 101; // lParam: ZOOM_CACHE_REQUEST*, freed by the thread
constexpr std::uint32_t kZoomCacheFlush = 102;
constexpr std::uint32_t kPreviewRun = 100;
constexpr std::uint32_t kPreviewFlush = 104; // the preview thread sets m_previewIdle when it comes

// Zoom modes.
enum IMGWND_ZOOM_MODE : int { kZoomFit = 0, kZoomFill = 1, kZoomOneToOne = 2, kZoomStepMode = 3 };
constexpr int kZoomStepCount = 13;

// Navigator events (NotifyNavigators).
enum IMGWND_NAVIGATOR_EVENT : int {
    kNaviUnbind = 0,
    kNaviCleared = 1,
    kNaviNewImage = 2,
    kNaviUpdated = 3,
    kNaviViewChanged = 4,
    kNaviLocked = 5,
    kNaviUnlocked = 6,
    kNaviOriginalShown = 7,
    kNaviOriginalHidden = 8,
};

class CImageWnd;

// (view, destination, source, scale, x, y, full-size source): fills every pixel of the
// destination with the processed part of the source that starts at (x, y); scale is the
// source's ratio to the full-size image (at most 1); the full-size source is null when the
// call works on the small copies.
using ImageWndPreviewFunc = void (*)(CImageWnd* view, CImageDataInfo* destination, const CImageDataInfo* source,
                                     double scale, int x, int y, const CImageDataInfo* fullSource);

// (view, scale, width, height): how many pixels a rectangle processed at the scale (at most
// 1) of a source of that size needs around it so that its processing sees what it reads.
using ImageWndPreviewMarginFunc = int (*)(CImageWnd* view, double scale, int width, int height);

// WM_NOTIFY record of a click or a move: the client point.
struct NMIMGWND {
    platform::appkit::NMHDR hdr;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// WM_NOTIFY record of a preview pass without a preview function: the parent processes the
// region into the destination before it returns.
struct NMIMGWND_PREVIEW {
    platform::appkit::NMHDR hdr;
    CImageWnd* view = nullptr;
    CImageDataInfo* destination = nullptr;
    const CImageDataInfo* source = nullptr;
    const CImageDataInfo* fullSource = nullptr;
    double scale = 1.0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A build request, posted with kZoomCacheBuild; owned and freed by the zoom-cache thread.
struct ZOOM_CACHE_REQUEST {
    ZOOM_CACHE_REQUEST(std::int32_t w, std::int32_t h, double s, std::int32_t preview);
    ~ZOOM_CACHE_REQUEST();
    ZOOM_CACHE_REQUEST(const ZOOM_CACHE_REQUEST&) = delete;
    ZOOM_CACHE_REQUEST& operator=(const ZOOM_CACHE_REQUEST&) = delete;

    std::int32_t width;
    std::int32_t height;
    double scale; // carried, not used by the build
    std::int32_t withPreview;

    // Requests made and not yet freed, process-wide (for the tests' leak check in any build).
    static std::atomic<int> live;
};

class CImageWnd : public CD2DBaseWnd {
public:
    // One caption tag: side 1 left, 0 right; box in client pixels.
    struct TAGINFO {
        std::string text;
        std::int32_t side = 0;
        float box[4] = {0, 0, 0, 0}; // x, y, width, height
        std::shared_ptr<CTextLayoutCache> layout;
    };

    CImageWnd();
    ~CImageWnd() override;

    // A visible child that clips siblings and children, widened to at least 2·margin + 1.
    bool Create(const RECT& rect, HWND parent, std::intptr_t id);

    // Images.
    bool SetImage(CImageDataInfo* image, const CImageDataInfo* previewSource, const CImageDataInfo* unprocessed,
                  const CImageDataInfo* mask);
    bool UpdateImage(CImageDataInfo* image, const CImageDataInfo* previewSource, const CImageDataInfo* unprocessed);
    void ClearImage(bool redraw);
    void SetColorProfile(const ImageProcess::ColorProfile::Profile* profile);
    void SetColorTransform(const ImageProcess::ColorProfile::TRANSFORM_ENTRY* transform,
                           const ImageProcess::ColorProfile::Profile* profile);
    // The transforms from the image's profile to the monitor's and into sRGB, looked up when
    // first asked for after SetColorProfile.
    const ImageProcess::ColorProfile::TRANSFORM_ENTRY* DisplayTransform();
    const ImageProcess::ColorProfile::TRANSFORM_ENTRY* SrgbTransform();
    // Fills the whole destination from the source region at (left, top), converting the bit
    // depth. False when either image is not valid.
    static bool CopySourceRegion(CImageDataInfo& destination, const CImageDataInfo& source, int left, int top);
    void SetClippingWarning(int bits);
    void ShowOriginal(int on);
    bool HasImage() const { return m_image != nullptr; }

    // Zoom and scroll.
    double GetZoomScale(int mode, const int* step) const;
    void UpdateScale();
    void UpdateView();
    void SetZoom(int mode, const int* step, const POINT* anchor);
    void ZoomStep(bool zoomIn, const POINT* anchor);
    // rect: x, y, width, height in image pixels; clipped to the image in place.
    void ZoomToRect(int rect[4]);
    void CenterOnImagePoint(int x, int y);
    bool SetScrollOffset(int x, int y);
    static std::string GetZoomText(int mode, int step);
    int Margin();

    // Tags.
    void AddTag(int side, const std::string& text);
    void ShowTags(int show);
    void ClearTags();
    void LayoutTags();

    // Links and notifications.
    void LinkView(CImageWnd* other);
    void Redraw(bool updateNow, bool deferred);
    void NotifyNavigators(int event);

    // Tools.
    void AddTool(IImageWndTool* tool);
    void RemoveTool(IImageWndTool* tool);
    void RemoveAllTools();
    // The tools at this moment (the preview thread walks such a snapshot).
    std::vector<IImageWndTool*> ToolSnapshot();

    // Zoom cache and preview.
    void BeginPreview();
    void UpdatePreview();
    void EndPreview();
    // One whole preview: begin, update, end.
    void RunPreviewPass();
    // What the view shows changed (its zoom, place or size, its images, the original shown or
    // hidden, zoomed copies made anew, another record of retouch settings): the screen may
    // show pixels other than those of the image the preview writes into, so the next preview
    // repaints the whole view. A preview that follows another repaints only what it changed.
    void RepaintWholeOnNextPreview() { m_repaintWhole = true; }
    void ProcessPreview();
    void RequestZoomedCache();
    // The cursor a tool shows over the view, taken at once while the pointer is inside.
    void SetViewCursor(HCURSOR cursor);
    void FreeZoomedCopies();
    // Lets go of the display cache and the drawing bitmaps made from it (a closed photo's
    // pixels); the next drawing makes them anew at the size it needs.
    void FreeDisplayCache();
    static std::uint32_t thdZoomedCaching(CImageWnd* view);
    static std::uint32_t thdPreview(CImageWnd* view);
    // Posts a build or a flush with the next sequence number; ready is reset until the
    // thread has answered this message.
    void PostZoomCacheMessage(std::uint32_t message, ZOOM_CACHE_REQUEST* request);
    void AcknowledgeZoomCache(std::uint64_t sequence);
    // The zoomed copies are built, at the zoomed size, and no build is pending.
    bool ZoomCacheMatches();
    // Test hook: the next `count` builds fail as if their copies could not be allocated.
    static void FailZoomCacheAllocationsForTesting(int count);

    // Framework window.
    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;
    void OnMouseEnter(WPARAM keys, POINT point) override;
    // Asks the tools for the cursor at the pointer and shows it.
    void RefreshCursor();
    // Paints the background; with an image, the image (RenderImage) and the tools' overlays
    // under m_imageLock.
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    // Where the image itself is drawn (called with m_imageLock held, before the background):
    // what it covers with opaque pixels goes into m_paintCovered.
    virtual void RenderImage(platform::gfx::RenderTarget* dc, int width, int height, const UI_METRICS* metrics,
                             const COLOR_SCHEME* scheme);

    // Drawing resources: the display chain (display cache bitmap, raw exposure, clipping
    // markers, colour management into the monitor's profile, dither, scale) and the tools'
    // sRGB chain.
    HRESULT CreateDeviceResources() override;
    void DiscardDeviceResources() override;
    // The monitor's colour context changed: both chains convert into it.
    void OnColorContextChanged(const CWICColorContext* displayContext) override;
    void SetDisplayColorContext(const CWICColorContext* displayContext);
    // Copies the region {x, y, width, height} of the source into m_dispCache as four
    // components per pixel, fully opaque; no colour conversion.
    // With `part` ({x, y, width, height} inside the region, from its top-left corner) only
    // that part is copied, to its own place in the cache.
    bool ConvertForRender(const int region[4], const CImageDataInfo& source, const int* part = nullptr);
    // Brings m_dispBitmap up to date with the region's pixels (with `part`, that part's alone;
    // the rest of the bitmap keeps what it had): copied straight into it when it has the
    // cache's size and layout, else through the cache into a new bitmap. With `deferred`, rows
    // copied straight into the bitmap are copied as the next drawing reads them (see
    // platform::gfx::Bitmap::DeferRows): the caller flushes m_dispBitmap once drawn.
    bool PrepareDispCacheBitmap(const int region[4], const CImageDataInfo& source, const int* part = nullptr,
                                bool deferred = false);
    // Brings m_maskBitmap up to date with the part (as PrepareDispCacheBitmap's) of the
    // region {x, y, width, height} of the transparency mask. E_INVALIDARG without a mask or
    // for a region outside it.
    HRESULT PrepareTransMask(const CImageDataInfo* mask, const int region[4], const int part[4]);
    // The chequered pattern drawn under transparent parts: squares of m_blockSize at 96 DPI,
    // scaled to the window's DPI, anchored to the image's top-left corner.
    void PrepareTransBlocks(const UI_METRICS* metrics, const COLOR_SCHEME* scheme);
    // What a paint draws: the source image, its transparency mask (may be null), the region of
    // it {x, y, width, height} and the client rectangle it covers {x, y, width, height}.
    // Zoomed out, the zoomed copies when `ready`, else the small copy stretched over the
    // visible area.
    struct RENDER_PLAN {
        const CImageDataInfo* source = nullptr;
        const CImageDataInfo* mask = nullptr;
        int region[4] = {0, 0, 0, 0};
        int destination[4] = {0, 0, 0, 0};
    };
    RENDER_PLAN PlanRender(bool ready) const;
    // The part of the plan's region a paint of the client rectangle reads ({x, y, width,
    // height} from the region's top-left corner), with a pixel to spare on every side for
    // the rounding of the scale; false when the rectangle misses the image.
    bool RegionPartUnder(const RENDER_PLAN& plan, const RECT& client, int part[4]) const;
    // The client rectangle that shows the rectangle {left, top, right, bottom} of the image
    // the plan draws (its own pixels: the zoomed copy zoomed out, else the image), a pixel to
    // spare on every side; false when the plan draws another image.
    bool ClientRectOf(const RENDER_PLAN& plan, const CImageDataInfo* image, const RECT& pixels, RECT& client) const;
    // The zoom-cache-ready event is set (not waited for) and the copies have the zoomed size.
    bool ZoomedCopiesReady();

    // Images shown (owned by the caller).
    CImageDataInfo* m_image = nullptr;
    const CImageDataInfo* m_previewSource = nullptr;
    const CImageDataInfo* m_original = nullptr;
    const CImageDataInfo* m_mask = nullptr;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;

    // Zoom.
    std::int32_t m_zoomMode = kZoomFit;
    std::int32_t m_prevZoomMode = kZoomFit;
    std::int32_t m_zoomStep = 7;
    double m_scale = 1.0;
    double m_prevScale = 1.0;
    std::int32_t m_zoomedOut = 0;
    std::int32_t m_zoomedWidth = 0;
    std::int32_t m_zoomedHeight = 0;
    // The picture point the last zoom meant to keep under its anchor, and the geometry that
    // zoom left: a following zoom about the same anchor from that geometry keeps aiming at
    // the same point, so a step held back by the picture's edge does not shift the target.
    struct ZoomAnchor {
        POINT client{-1, -1};
        double x = 0, y = 0;
        double scale = 0;
        std::int32_t scrollX = 0, scrollY = 0;
        bool held = false;
    } m_zoomAnchor;

    // Geometry.
    std::int32_t m_scrollX = 0;
    std::int32_t m_scrollY = 0;
    std::int32_t m_originX = 0;
    std::int32_t m_originY = 0;
    std::int32_t m_visibleWidth = 0;
    std::int32_t m_visibleHeight = 0;
    float m_viewRect[4] = {0, 0, 0, 0}; // left, top, width, height in image pixels
    std::int32_t m_cacheOffsetX = 0;
    std::int32_t m_cacheOffsetY = 0;
    std::int32_t m_centerX = 0;
    std::int32_t m_centerY = 0;

    // Display state.
    std::int32_t m_clipWarning = 0;
    std::atomic<std::int32_t> m_showOriginal{0}; // also read by the zoom-cache thread
    std::int32_t m_showOriginalByKey = 0;
    std::int32_t m_showTags = 1;
    std::vector<TAGINFO> m_tagsLeft;
    std::vector<TAGINFO> m_tagsRight;
    const ImageProcess::ColorProfile::Profile* m_imageProfile = nullptr;
    const ImageProcess::ColorProfile::TRANSFORM_ENTRY* m_displayTransform = nullptr;
    const ImageProcess::ColorProfile::TRANSFORM_ENTRY* m_srgbTransform = nullptr;
    // Whether DisplayTransform / SrgbTransform have looked their transform up for this profile.
    bool m_displayTransformAsked = true;
    bool m_srgbTransformAsked = true;
    CWICColorContext m_colorContext;
    std::int32_t m_blockSize = 8;
    std::int32_t m_tagTextColor = 48;

    // Small copies.
    CImageDataInfo m_smallImage;
    CImageDataInfo m_smallPreviewSource;
    CImageDataInfo m_smallMask;
    double m_smallScale = 1.0;

    // Tools and links.
    std::vector<IImageWndTool*> m_tools; // newest first
    std::int32_t m_navigationLocked = 0;
    CImageWnd* m_linkedView = nullptr;
    std::int32_t m_linking = 0;
    std::int32_t m_syncing = 0;
    std::int32_t m_linkedDirty = 0;
    std::int32_t m_notifyNavigators = 0;

    // Input.
    POINT m_pressPoint;
    std::int32_t m_lButtonDown = 0;
    std::int32_t m_rButtonDown = 0;
    std::int32_t m_dblClick = 0;
    std::int32_t m_lDragging = 0;
    std::int32_t m_rDragging = 0;
    IImageWndTool* m_dragTool = nullptr;
    HCURSOR m_hCursor = 0;
    std::int32_t m_autoScrollX = 0;
    std::int32_t m_autoScrollY = 0;

    // Zoom cache and preview.
    platform::Thread m_zoomCacheThread;
    platform::Event m_zoomCacheReady{true, true};
    read_wirte_lock m_zoomCacheLock;
    CImageDataInfo m_zoomedImage;
    CImageDataInfo m_zoomedPreviewSource;
    CImageDataInfo m_zoomedOriginal;
    CImageDataInfo m_zoomedMask;
    ImageWndPreviewFunc m_previewCallback = nullptr;
    ImageWndPreviewMarginFunc m_previewMarginCallback = nullptr;
    // Started by the first BeginPreview and kept while the view lives, so that a press does not
    // wait for a new thread; EndPreview waits until it is idle (m_previewIdle). The zoom-cache
    // thread waits on it under m_previewThreadLock, so it never touches a thread object that
    // was let go.
    platform::Thread m_previewThread;
    std::mutex m_previewThreadLock;
    platform::Event m_previewIdle{true, true};
    std::int32_t m_previewThreadPriority = 0;
    std::int32_t m_previewPriority = 1; // 0 below normal, 2 above normal, else normal
    std::int32_t m_previewActive = 0;
    CImageDataInfo m_previewBuffer;
    std::int32_t m_previewX = 0;
    std::int32_t m_previewY = 0;
    win32_lock m_imageLock;
    // What the preview changed in the drawn image since it was last repainted, with the image
    // it is in ({left, top, right, bottom}; empty when nothing); under m_imageLock.
    RECT m_previewChanged{0, 0, 0, 0};
    const CImageDataInfo* m_previewChangedIn = nullptr;
    // Set by RepaintWholeOnNextPreview (also on the zoom-cache thread), taken by the window
    // thread's repaint of the next preview result.
    std::atomic<bool> m_repaintWhole{false};
    // The rectangle the paint under way updates, and what of the client area RenderImage
    // covered with opaque pixels in it (client pixels).
    RECT m_paintUpdate{0, 0, 0, 0};
    RECT m_paintCovered{0, 0, 0, 0};
    // The copies hold no finished build: one is under way, was abandoned, or could not
    // allocate its copies (ready is set all the same then).
    std::atomic<bool> m_zoomCacheFailed{false};
    // Fixed when the preview opens: whether it works on the zoomed copies, and its scale.
    std::int32_t m_previewZoomed = 0;
    double m_previewScale = 1.0;
    // Completed zoom-cache builds, for diagnostics.
    std::atomic<int> m_zoomBuilds{0};

    static win32_lock s_zoomBuildLock;

    // Display chain (drawing resources, made by CreateDeviceResources; the cache outlives them).
    class DisplayRenderer : public ImageProcess::D2D::BitmapRenderer {
    public:
        using ImageProcess::D2D::BitmapRenderer::SetScale;
    };
    CWICBitmap m_dispCache;
    std::shared_ptr<platform::gfx::Bitmap> m_dispBitmap;
    std::shared_ptr<platform::gfx::DrawingContext> m_drawingContext;
    DisplayRenderer m_dispRenderer;
    DisplayRenderer m_toolRenderer;
    std::shared_ptr<platform::gfx::Effect> m_rawExposureEffect;
    std::shared_ptr<platform::gfx::Effect> m_thresholdEffect;
    // The transparency mask under the display chain: its bitmap (laid out as m_dispBitmap),
    // scaled like the image and multiplied into the chain's output.
    std::shared_ptr<platform::gfx::Bitmap> m_maskBitmap;
    std::shared_ptr<platform::gfx::Effect> m_maskScale;
    std::shared_ptr<platform::gfx::Effect> m_maskEffect;
    std::shared_ptr<platform::gfx::Effect> m_blocksEffect;
    // Caches made anew and display bitmaps created from them, for diagnostics.
    std::int32_t m_dispCacheBuilds = 0;
    std::int32_t m_dispBitmapBuilds = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum class Walk { Broadcast, Chain };
    // Calls fn on every tool with a bit of the mask, robustly: after each call the index only
    // advances when the same tool is still there. Chain stops at the first non-zero answer and
    // returns its tool.
    template <class Fn>
    IImageWndTool* WalkTools(int mask, Walk walk, Fn fn);
    // The first tool with a bit of the mask, or null.
    IImageWndTool* FirstTaker(int mask);
    bool AnyAutoScroll() const;

    // The image under a transparency mask: the chain's output multiplied by the mask and laid
    // over the chequered pattern, drawn once; false when it could not be drawn.
    bool RenderMasked(platform::gfx::RenderTarget* dc, const RENDER_PLAN& plan, const platform::gfx::RectF& df,
                      const int part[4], const UI_METRICS* metrics, const COLOR_SCHEME* scheme);
    void PrepareSmallCopies();
    void FreeSmallCopies();
    // Ends the open preview, flushes a pending build and waits until no build runs.
    void SettleZoomCache();
    // Copies the preview buffer's pixels into the drawn image where they differ from it, and
    // adds the rectangle that changed (drawn-image pixels) to m_previewChanged.
    void CopyBackPreview();
    // ConvertForRender; with `direct`, into m_dispBitmap instead when it matches the cache
    // (with `deferred`, as the next drawing reads the rows).
    bool ConvertForRender(const int region[4], const CImageDataInfo& source, const int* part, bool direct,
                          bool deferred = false);
    // The drawing bitmap's layout for the cache's, and whether m_dispBitmap has it and its size.
    platform::gfx::PixelFormat DispBitmapFormat() const;
    bool DispBitmapMatchesCache() const;
    // Ends the preview thread and lets it go.
    void StopPreviewThread();
    // The window thread's side of kMsgPreviewShown (and of a preview pass on it): invalidates
    // the client rectangle over m_previewChanged and empties it; the whole view after
    // RepaintWholeOnNextPreview, changed pixels or not.
    void InvalidatePreviewChange();
    int MeasureTag(const TAGINFO& tag);
    void EndDrag(bool left, WPARAM flags, POINT point);
    POINT CursorClientPoint();
    void OnSizeChanged(int cx, int cy);
    void OnCaptureChanged(HWND newCapture);
    void OnKillFocus(HWND newFocus);
    void OnTimerTick(std::uintptr_t id);
    bool AnyLetterHeld();

    // Handlers of the input messages.
    LRESULT OnButton(UINT message, WPARAM flags, POINT point);
    void OnMouseMoveMessage(WPARAM flags, POINT point);
    LRESULT OnKey(UINT message, WPARAM key, LPARAM flags);

    // Messages posted to the zoom-cache thread and answered by it (a finished, failed or
    // flushed build); m_zoomCacheReady is set exactly while they are equal.
    std::mutex m_zoomSequenceLock;
    std::uint64_t m_zoomPosted = 0;
    std::uint64_t m_zoomDone = 0;
    // AddTool and RemoveTool change m_tools under it; the preview thread copies it under it.
    std::mutex m_toolsLock;
};

template <class Fn>
IImageWndTool* CImageWnd::WalkTools(int mask, Walk walk, Fn fn)
{
    std::size_t index = 0;
    while (index < m_tools.size()) {
        IImageWndTool* tool = m_tools[index];
        if (tool->Wants(mask) && fn(tool) && walk == Walk::Chain)
            return tool;
        if (index < m_tools.size() && m_tools[index] == tool)
            ++index;
    }
    return nullptr;
}

} // namespace CVCTRL
