// The skin-mask brush of an image view: paints a soft-edged 16-bit mask (the canvas, a
// selected region the size of the image) with round stamps. Painting moves the mask towards
// the flow level, erasing towards 0; with auto mask only colours like those under the pointer
// are painted. While the button is down the effect of the mask is rendered into the view at
// once, rectangle by rectangle, through the owner's preview callback.
//
// Threads while attached: a stroke thread (normal priority) turns the pointer path into stamps
// and renders them; a stamp thread (below normal) rebuilds the stamp pictures when the size,
// feather, opacity or zoom change; the mouse tracker's hook thread (highest) records every
// pointer position while the left button is held. The stroke lock is held by the stroke
// thread for a whole stroke and by the stamp thread while it rebuilds, so stamps never change
// under a stroke. The UI thread hands a stroke over with BeginStroke and waits for its end in
// EndStroke.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/aligned_array.h"
#include "foundation/locks.h"
#include "foundation/mouse_tracker.h"
#include "foundation/selected_region.h"
#include "imageview/image_wnd.h"
#include "platform/thread/event.h"
#include "platform/thread/thread.h"

namespace CVCTRL::IMGWND_TOOL {

class CBrushTool : public IImageWndTool {
public:
    struct BRUSHSETTING {
        std::int32_t size = 20;     // 1..100, the inner radius through the size curve
        std::int32_t feather = 100; // 0..100: outer radius = inner × (1 + feather / 100)
        std::int32_t opacity = 100; // 0..100, the stamp's peak (cubed)
        std::int32_t flow = 100;    // 0..100, the level painting moves towards
        std::int32_t auto_mask = 0;
        std::int32_t erase = 0;
    };

    struct CANVASDATA {
        const CSelectedRegion* source = nullptr; // what SetRegion was given (not owned)
        CSelectedRegion canvas;                  // at (0, 0), the image's size
        CSelectedRegion zoomedCanvas;            // the canvas at the view scale while zoomed out
        std::int32_t modified = 0;
    };

    // A stamp's parameters: inner and outer radius, opacity.
    struct STAMP_PARAMS {
        double inner = 0.0;
        double outer = 0.0;
        std::int32_t opacity = 0;
        bool operator==(const STAMP_PARAMS&) const = default;
    };

    // The colour lanes: luma, twice Cb, twice Cr (16-bit units); the fourth is unused.
    struct COLOR_RANGE {
        std::int32_t lo[4];
        std::int32_t hi[4];
        void Empty();
        void Add(const std::int32_t ycc[3]);
    };

    // Renders the effect of the mask: writes the processed pixels of `source` from (left, top)
    // into `destination`. The mask region is placed so that its mask lines up with the
    // destination (region point (0, 0) is destination pixel (0, 0)). Runs on the view's
    // preview thread, or on the stroke thread during a stroke.
    using PreviewCallback = void (*)(CBrushTool* tool, CImageDataInfo* destination, const CImageDataInfo* source,
                                     CSelectedRegion* mask, int left, int top);

    static constexpr std::uintptr_t kKeyTimer = 202;
    static constexpr std::int32_t kNoPoint = GS_INPUT::MouseTracker::kNoPosition;

    CBrushTool();
    ~CBrushTool() override;

    // Slots of the tool interface.
    void Reset() override;
    void Attach(CImageWnd* view) override;
    void Detach() override;
    void OnImageSet() override;
    void OnZoomChanged() override;
    void OnSize(int width, int height) override;
    void ProcessPreview(CImageDataInfo* destination, const CImageDataInfo* source, int left, int top) override;
    int OnSetCursor(POINT point) override;
    int OnLButtonDown(WPARAM flags, POINT point) override;
    int OnLButtonUp(WPARAM flags, POINT point) override;
    int OnLDragBegin(WPARAM flags, POINT point) override;
    int OnMouseWheel(WPARAM flags, std::int16_t delta, POINT screen) override;
    void OnMouseEnter(WPARAM flags, POINT point) override;
    int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    int OnTimer(std::uintptr_t id) override;

    // The brush family's own operations.
    virtual HCURSOR UpdateCursor();
    // A plus (paint) or minus (erase) of half length min(size − 2, 7), at least 3, centred
    // at (centre, centre): the outline first, then the inner line, both without smoothing.
    virtual void DrawCursorMark(platform::gfx::RenderTarget& dc, const platform::gfx::SolidColorBrush& outline,
                                float outlineWidth, const platform::gfx::SolidColorBrush& inner, float innerWidth,
                                int size, float centre);
    virtual void OnStrokeBegin(POINT /*imagePoint*/) {}
    virtual void OnStrokeEnd() {}
    // 16 (Shift): auto mask forced on while value is non-zero; other ids are ignored here.
    virtual void SetProperty(int id, int value);

    void UpdateBrush();
    void SetRegion(const CSelectedRegion* region);
    // Exchanges the canvas's mask with the region's (undo and redo).
    void SetMask(CSelectedRegion& region);
    void ResetModifierKeys();
    void ClearCanvas();

    // The stroke engine.
    void BeginStroke(POINT point);
    void EndStroke();
    static std::uint32_t BrushStampThread(CBrushTool* tool);
    static std::uint32_t BrushStrokeThread(CBrushTool* tool);
    // Builds a stamp of (2R + 1)² values at (−R, −R), R = ceil(outer); returns R.
    static int CreateBrushRegion(CSelectedRegion& out, double inner, double outer, int opacity);
    // Appends the 4-connected pixel walk from `from` to `to`, both ends included.
    static void RasterizeLine(POINT from, POINT to, std::vector<POINT>& path);
    void ProcessPoints(const std::vector<POINT>& points);
    void ProcessSpline(const POINT* points, std::size_t count);
    // Blends the stamp (at its position) into the canvas; with a range (lo and hi not null)
    // only where the image's colour is near it. 8- or 16-bit images of 3 or 4 channels.
    static void PaintRegion(CSelectedRegion& canvas, const CSelectedRegion& stamp, int erase, int flow,
                            const CImageDataInfo& image, const std::int32_t* lo, const std::int32_t* hi);
    // Luma and twice the chroma of 16-bit blue, green, red.
    static void ColorOf(std::int32_t b, std::int32_t g, std::int32_t r, std::int32_t ycc[3]);

    bool AutoMask() const { return m_currentSetting->auto_mask || m_shiftAutoMask; }
    CANVASDATA* CurrentCanvas() { return m_currentCanvas; }

    // What the owner and the panel read and set.
    BRUSHSETTING* m_currentSetting;
    BRUSHSETTING m_setting;
    CSelectedRegion m_stamp;
    CSelectedRegion m_zoomedStamp;
    STAMP_PARAMS m_builtStamp, m_builtZoomedStamp;
    STAMP_PARAMS m_requestedStamp, m_requestedZoomedStamp;
    win32_lock m_strokeLock;
    win32_lock m_paramLock;
    fast_array<CANVASDATA, 1> m_canvases;
    CANVASDATA* m_currentCanvas = nullptr;
    PreviewCallback m_previewCallback;
    std::int32_t m_previewMargin = 0;
    std::int32_t m_previewEnabled = 1;
    HCURSOR m_cursor = 0;
    std::int32_t m_cursorErase = 0;
    double m_cursorInner = 1.0;
    double m_cursorOuter = 1.0;
    double m_innerRadius = 1.0; // image pixels
    double m_outerRadius = 1.0;
    POINT m_lastPoint{kNoPoint, kNoPoint};
    std::atomic<std::int32_t> m_strokeActive{0};
    std::map<std::uint8_t, std::int32_t> m_keyStates;
    std::int32_t m_shiftAutoMask = 0;
    platform::Thread m_stampThread;
    platform::Thread m_strokeThread;
    GS_INPUT::MouseTracker m_tracker;
    std::int32_t m_stopRequest = 0;
    std::int32_t m_stampThreadRunning = 0;
    std::mutex m_stopLock, m_runningLock;
    platform::Event m_quit{true, false}, m_exited{true, false};
    platform::Event m_strokeStart{true, false}, m_strokeEnd{true, false};
    platform::Event m_strokeTaken{true, false}, m_strokeDone{true, false};
    std::int32_t m_stepCounter = 0;
    COLOR_RANGE m_colorRange;

    // Stamps placed since the tool was made (diagnostics and tests).
    std::atomic<std::int64_t> m_stampsPlaced{0};

private:
    // The default preview callback: the view's own preview function.
    static void ForwardPreview(CBrushTool* tool, CImageDataInfo* destination, const CImageDataInfo* source,
                               CSelectedRegion* mask, int left, int top);
    void RefreshZoomedCanvas();
    void RerunPreview();
    void SetCursorNow();
    // The changed rectangle rendered through the callback into the display image.
    void RenderChange(const IntRect& changed, bool zoomed);
    void StopThreads();

    POINT m_clientOrigin{0, 0}; // the view's client (0, 0) on the screen, fixed for a stroke
    double m_strokeOuterRadius = 1.0; // the outer image radius when the stroke began
    std::vector<POINT> m_pending;
    bool m_threadsRunning = false;
};

} // namespace CVCTRL::IMGWND_TOOL
