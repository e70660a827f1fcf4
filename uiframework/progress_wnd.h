// The progress window: a small translucent, rounded bar laid over the image view while the
// work thread runs. It copies the shared progress record (progress_record.h) into a snapshot
// every 100 ms and draws from the snapshot only, so the record's lock is never held while
// drawing. Once the work is done it enables its owner again and destroys itself; destroying
// it resets the record.
//
// The creator sets placement (screen coordinates) before creating it as a visible popup
// owned by the main window, and disables the owner while it exists.
#pragma once

#include <cstdint>

#include "platform/window/region.h"
#include "uiframework/d2d_base_wnd.h"
#include "uiframework/progress_record.h"

namespace CVCTRL {

// The window's sizes at a DPI: the bar's margin and corner radius (horizontal DPI) and the
// corner ellipse of the window's outline.
struct PROGRESS_WND_METRICS {
    int margin = 6;
    int barRadius = 2;
    int cornerWidth = 5;
    int cornerHeight = 5;
};
PROGRESS_WND_METRICS GetProgressWndMetrics(unsigned dpiX, unsigned dpiY);

class CProgressWnd : public CD2DBaseWnd {
public:
    static constexpr std::uintptr_t kTimerId = 100;
    static constexpr UINT kTimerMilliseconds = 100;
    static constexpr int kBackgroundColor = 19;
    static constexpr int kBarColor = 42;

    CProgressWnd() = default;
    ~CProgressWnd() override;

    static void ResetProgress() { CVCTRL::ResetProgress(); }
    static void BeginProgress(std::int32_t stageCount) { CVCTRL::BeginProgress(stageCount); }

    bool OnInitWindow(const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;
    void OnDestroyWnd() override;
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override;

    // Copies the record; repaints at once when visible.
    void TakeSnapshot();
    const PROGRESS_SNAPSHOT& GetSnapshot() const { return m_snapshot; }
    // The bar as drawn in a client area of this width and height at this DPI.
    RECT GetBarRect(int width, int height, unsigned dpiX) const;

    RECT placement{0, 0, 0, 0};
    RECT shapeRect{0, 0, 0, 0};
    // The rounded outline the window is cut to (the window keeps a copy of it).
    platform::HRGN region = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTimer(std::uintptr_t id);

    PROGRESS_SNAPSHOT m_snapshot;
    bool m_timerSet = false;
};

} // namespace CVCTRL
