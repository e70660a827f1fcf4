// Shared by the image view tests: a headless display (96 DPI, and a 144-DPI monitor to the
// right), a host window that records what the view tells its parent, test images, a tool
// that writes every call it receives into a shared log, and a fake clock for timers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image_data_info.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/message_loop.h"
#include "platform/system/clock.h"
#include "platform/window/backend.h"
#include "platform/window/monitor.h"
#include "platform/window/window.h"
#include "uiframework/base_wnd.h"

namespace viewtest {

inline std::atomic<std::int64_t> g_now{100000};
inline std::int64_t FakeNow() { return g_now.load(); }

// The host: a top-level framework window that records the view's notifications. It answers
// the preview request (118) by inverting the region it is given, and WM_IMGWNDTOOL_NOTIFY
// with `toolAnswer`.
class HostWnd : public CVCTRL::CBaseWnd {
public:
    std::vector<UINT> codes;
    std::vector<POINT> points;
    std::vector<CVCTRL::NMIMGWND_PREVIEW> previews;
    std::vector<std::pair<WPARAM, LPARAM>> toolNotes;
    LRESULT toolAnswer = 1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const platform::appkit::NMHDR*>(lParam);
            if (header->code >= CVCTRL::kNotifyImgWndLClick && header->code <= CVCTRL::kNotifyImgWndPreview) {
                codes.push_back(header->code);
                if (header->code <= CVCTRL::kNotifyImgWndMouseMove) {
                    const auto* record = reinterpret_cast<const CVCTRL::NMIMGWND*>(lParam);
                    points.push_back({record->x, record->y});
                }
                if (header->code == CVCTRL::kNotifyImgWndPreview) {
                    const auto* record = reinterpret_cast<const CVCTRL::NMIMGWND_PREVIEW*>(lParam);
                    previews.push_back(*record);
                    CImageDataInfo* d = record->destination;
                    for (int y = 0; y < d->height; ++y)
                        for (int x = 0; x < d->width * d->channels * d->bytesPerChannel; ++x)
                            d->GetPixelPtr(0, y)[x] = static_cast<unsigned char>(255 - d->GetPixelPtr(0, y)[x]);
                }
                return 0;
            }
        }
        if (message == CVCTRL::WM_IMGWNDTOOL_NOTIFY) {
            toolNotes.push_back({wParam, lParam});
            return toolAnswer;
        }
        return CBaseWnd::WindowProc(message, wParam, lParam);
    }
};

// Whether two images of one size and format have the same pixels (the bytes past each row's
// end are left out: nobody writes them).
inline bool SamePixels(const CImageDataInfo& a, const CImageDataInfo& b)
{
    if (a.width != b.width || a.height != b.height || a.channels != b.channels ||
        a.bytesPerChannel != b.bytesPerChannel || !a.IsValid() || !b.IsValid())
        return false;
    const std::size_t row = static_cast<std::size_t>(a.width) * a.channels * a.bytesPerChannel;
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetPixelPtr(0, y), b.GetPixelPtr(0, y), row) != 0)
            return false;
    return true;
}

// An 8-bit 3-channel image whose pixels tell where they are: blue = x, green = y, red = seed.
inline std::unique_ptr<CImageDataInfo> MakeImage(int width, int height, int seed = 0, int bytes = 1)
{
    auto image = std::make_unique<CImageDataInfo>();
    if (!image->New(width, height, 3, bytes))
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = image->GetPixelPtr(x, y);
            const int values[3] = {x & 0xFF, y & 0xFF, seed & 0xFF};
            for (int c = 0; c < 3; ++c) {
                if (bytes == 1)
                    p[c] = static_cast<unsigned char>(values[c]);
                else
                    reinterpret_cast<std::uint16_t*>(p)[c] = static_cast<std::uint16_t>(values[c] * 257);
            }
        }
    return image;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::UseHeadlessBackend());
        platform::MonitorDescription primary{"PRIMARY", {0, 0, 1024, 768}, {0, 0, 1024, 740}, true, 96, ""};
        platform::MonitorDescription hiDpi{"HIDPI", {1024, 0, 2048, 768}, {1024, 0, 2048, 740}, false, 144, ""};
        platform::SetMonitors({primary, hiDpi});
        oldClock_ = platform::SetClockForTesting(&FakeNow);
    }
    void TearDown() override
    {
        view.reset();
        if (host.m_hWnd)
            host.DestroyWindow();
        Pump();
        platform::ReleaseCapture();
        platform::SetClockForTesting(oldClock_);
    }
    static void Pump() { platform::appkit::PumpPendingMessages(); }
    // Moves the fake clock on and runs what became due.
    static void Advance(std::int64_t milliseconds)
    {
        g_now += milliseconds;
        Pump();
    }
    // A host on the monitor of the DPI and a view of the client size in it.
    void MakeView(int width, int height, unsigned dpi = 96)
    {
        const int left = dpi == 96 ? 10 : 1100;
        ASSERT_TRUE(host.CreateWnd(WS_VISIBLE, {left, 10, left + width + 40, 10 + height + 40}, "host", 0, 0));
        view = std::make_unique<CVCTRL::CImageWnd>();
        ASSERT_TRUE(view->Create({20, 20, 20 + width, 20 + height}, host.m_hWnd, 7));
        Pump();
        ASSERT_EQ(view->clientSize.cx, width);
        ASSERT_EQ(view->clientSize.cy, height);
    }
    // Waits until no zoom-cache build is pending.
    void Settle()
    {
        view->m_zoomCacheReady.Wait(-1);
        Pump();
    }
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return platform::SendMessage(view->m_hWnd, message, wParam, lParam);
    }
    LRESULT Mouse(UINT message, int x, int y, WPARAM keys = 0)
    {
        return Send(message, keys, MakePointLParam(x, y));
    }

    // An image that lives until the views are gone (a view never owns what it shows).
    CImageDataInfo* Image(int width, int height, int seed = 0, int bytes = 1)
    {
        images.push_back(MakeImage(width, height, seed, bytes));
        return images.back().get();
    }

    std::vector<std::unique_ptr<CImageDataInfo>> images;
    HostWnd host;
    std::unique_ptr<CVCTRL::CImageWnd> view;
    platform::ClockSource oldClock_ = nullptr;
};

// Writes each call as "<name>:<event>" (with a point where the event has one) into the log.
class RecordingTool : public CVCTRL::IImageWndTool {
public:
    RecordingTool(std::vector<std::string>& log, std::string label, int mask, const char* kind = "recorder")
        : log_(log), label_(std::move(label))
    {
        m_name = kind;
        m_eventMask = mask;
        m_uniqueName = 0;
    }
    int answer = 1;
    // Called inside OnMouseMove when set (a tool that changes the list while it is called).
    std::function<void()> onMove;
    HCURSOR cursor = 0;
    int keepCapture = 0;

    void OnImageSet() override { Log("ImageSet"); }
    void OnImageUpdated() override { Log("ImageUpdated"); }
    void OnImageCleared() override { Log("ImageCleared"); }
    void OnCaptureLost(HWND) override { Log("CaptureLost"); }
    void OnZoomChanged() override { Log("ZoomChanged"); }
    void OnViewChanged() override { Log("ViewChanged"); }
    int OnSetCursor(POINT) override
    {
        if (cursor && m_owner)
            m_owner->m_hCursor = cursor;
        return cursor != 0;
    }
    int OnLButtonDown(WPARAM, POINT p) override { return Log("LDown", p); }
    int OnLButtonUp(WPARAM, POINT p) override { return Log("LUp", p); }
    int OnLClick(WPARAM, POINT p) override { return Log("LClick", p); }
    int OnLButtonDblClk(WPARAM, POINT p) override { return Log("LDbl", p); }
    int OnRButtonDown(WPARAM, POINT p) override { return Log("RDown", p); }
    int OnRButtonUp(WPARAM, POINT p) override { return Log("RUp", p); }
    int OnRClick(WPARAM, POINT p) override { return Log("RClick", p); }
    int OnMouseWheel(WPARAM, std::int16_t, POINT) override { return Log("Wheel"); }
    void OnMouseMove(WPARAM, POINT p) override
    {
        Log("Move", p);
        if (onMove)
            onMove();
    }
    int OnLDragBegin(WPARAM, POINT p) override { return Log("LDragBegin", p); }
    void OnLDragEnd(WPARAM, POINT p, int* release) override
    {
        Log("LDragEnd", p);
        if (keepCapture)
            *release = 0;
    }
    void OnLDragMove(WPARAM, POINT p) override { Log("LDragMove", p); }
    int OnRDragBegin(WPARAM, POINT p) override { return Log("RDragBegin", p); }
    void OnRDragEnd(WPARAM, POINT p, int*) override { Log("RDragEnd", p); }
    void OnRDragMove(WPARAM, POINT p) override { Log("RDragMove", p); }
    int OnKeyDown(UINT key, UINT, UINT) override { return Log("KeyDown" + std::to_string(key)); }
    int OnKeyUp(UINT key, UINT, UINT) override { return Log("KeyUp" + std::to_string(key)); }
    int OnTimer(std::uintptr_t id) override { return Log("Timer" + std::to_string(id)); }
    void ProcessPreview(CImageDataInfo*, const CImageDataInfo*, int, int) override { ++previews; }
    std::atomic<int> previews{0};

private:
    int Log(const std::string& event)
    {
        log_.push_back(label_ + ":" + event);
        return answer;
    }
    int Log(const std::string& event, POINT p)
    {
        return Log(event + "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
    std::vector<std::string>& log_;
    std::string label_;
};

} // namespace viewtest
