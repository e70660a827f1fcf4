// The image view's two background threads. The zoom-cache thread resamples the images to the
// zoomed size while the view is zoomed out, so that drawing copies them one to one; requests
// come as thread messages and only the newest counts. The preview thread runs the owner's
// preview function on the visible region while a preview is open, and the result is copied
// into the image the view draws.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/resize.h"
#include "imageview/image_wnd.h"
#include "platform/appkit/wait_cursor.h"
#include "platform/system/clock.h"
#include "platform/thread/message_queue.h"
#include "platform/window/window.h"

namespace CVCTRL {

namespace {

constexpr std::int64_t kWaitCursorAfterMilliseconds = 500;

std::atomic<int> g_failZoomAllocations{0};

bool TakeAllocationFailure()
{
    int left = g_failZoomAllocations.load();
    while (left > 0 && !g_failZoomAllocations.compare_exchange_weak(left, left - 1)) {
    }
    return left > 0;
}

enum class BuildCheck { Go, Abort, Quit };

// Between the steps of a build: a quit waiting ends the thread, a newer request or a flush
// abandons the build (it is handled by the wait).
BuildCheck AbortCheck()
{
    platform::Message waiting;
    if (platform::PeekMessage(waiting, platform::kQuitMessage, platform::kQuitMessage, false))
        return BuildCheck::Quit;
    if (platform::PeekMessage(waiting, kZoomCacheBuild, kZoomCacheFlush, false))
        return BuildCheck::Abort;
    return BuildCheck::Go;
}

void FreeRequest(const platform::Message& message)
{
    if (message.message == kZoomCacheBuild)
        delete reinterpret_cast<ZOOM_CACHE_REQUEST*>(message.lParam);
}

void Empty(CImageDataInfo& image)
{
    image.FreeData();
    image.width = image.height = image.stride = 0;
}

int PreviewPriority(int choice)
{
    switch (choice) {
    case 0: return platform::kPriorityBelowNormal;
    case 2: return platform::kPriorityAboveNormal;
    default: return platform::kPriorityNormal;
    }
}

} // namespace

void CImageWnd::FailZoomCacheAllocationsForTesting(int count) { g_failZoomAllocations = count; }

bool CImageWnd::ZoomCacheMatches()
{
    return m_zoomCacheReady.IsSet() && !m_zoomCacheFailed && m_zoomedImage.width == m_zoomedWidth &&
           m_zoomedImage.height == m_zoomedHeight && m_zoomedImage.IsValid();
}

void CImageWnd::PostZoomCacheMessage(std::uint32_t message, ZOOM_CACHE_REQUEST* request)
{
    std::uint64_t sequence;
    {
        std::lock_guard<std::mutex> hold(m_zoomSequenceLock);
        sequence = ++m_zoomPosted;
        m_zoomCacheReady.Reset();
    }
    if (!m_zoomCacheThread.Started() ||
        !platform::PostThreadMessage(m_zoomCacheThread.Id(), message, static_cast<WPARAM>(sequence),
                                     reinterpret_cast<LPARAM>(request))) {
        delete request;
        AcknowledgeZoomCache(sequence); // no thread: nothing can be building
    }
}

void CImageWnd::AcknowledgeZoomCache(std::uint64_t sequence)
{
    std::lock_guard<std::mutex> hold(m_zoomSequenceLock);
    m_zoomDone = std::max(m_zoomDone, sequence);
    // Ready only when nothing newer was posted meanwhile: a late answer to an older
    // message must not announce a build that is still to come.
    if (m_zoomDone == m_zoomPosted)
        m_zoomCacheReady.Set();
}

void CImageWnd::FreeZoomedCopies()
{
    m_zoomCacheFailed = true;
    for (CImageDataInfo* copy : {&m_zoomedImage, &m_zoomedPreviewSource, &m_zoomedOriginal, &m_zoomedMask})
        Empty(*copy);
}

void CImageWnd::SettleZoomCache()
{
    EndPreview();
    if (!m_zoomCacheThread.Started())
        return;
    if (!ZoomCacheMatches())
        PostZoomCacheMessage(kZoomCacheFlush, nullptr);
    m_zoomCacheReady.Wait(-1);
}

void CImageWnd::RequestZoomedCache()
{
    EndPreview();
    ProcessPreview();
    PostZoomCacheMessage(kZoomCacheBuild, new ZOOM_CACHE_REQUEST(m_zoomedWidth, m_zoomedHeight, m_scale,
                                                                 !m_showOriginal && m_previewSource ? 1 : 0));
}

namespace {

// The thread's next message, waiting for one; false for the quit message.
bool NextThreadMessage(platform::Message& message)
{
    while (!platform::PeekMessage(message, 0, 0, true))
        platform::WaitForMessage(-1);
    return message.message != platform::kQuitMessage;
}

} // namespace

std::uint32_t CImageWnd::thdZoomedCaching(CImageWnd* view)
{
    platform::Message message;
    while (NextThreadMessage(message)) {
        if (message.message != kZoomCacheBuild && message.message != kZoomCacheFlush)
            continue;
        // Of a run of requests and flushes only the last counts.
        platform::Message next;
        while (platform::PeekMessage(next, kZoomCacheBuild, kZoomCacheFlush, true)) {
            FreeRequest(message);
            message = next;
        }
        if (message.message == kZoomCacheFlush) {
            view->AcknowledgeZoomCache(message.wParam);
            continue;
        }
        {
            // The preview thread is the view's own object, started and joined under this lock.
            std::lock_guard<std::mutex> hold(view->m_previewThreadLock);
            if (view->m_previewThread.Started())
                view->m_previewIdle.Wait(-1);
        }
        auto* request = reinterpret_cast<ZOOM_CACHE_REQUEST*>(message.lParam);
        int width = request->width, height = request->height, withPreview = request->withPreview;
        delete request;
        bool flushed = false;
        std::uint64_t sequence = message.wParam;
        while (platform::PeekMessage(next, kZoomCacheBuild, kZoomCacheFlush, true)) {
            sequence = next.wParam;
            flushed = next.message == kZoomCacheFlush;
            if (!flushed) {
                request = reinterpret_cast<ZOOM_CACHE_REQUEST*>(next.lParam);
                width = request->width;
                height = request->height;
                withPreview = request->withPreview;
                delete request;
            }
        }
        if (flushed) {
            view->AcknowledgeZoomCache(sequence);
            continue;
        }

        CFunctionTimeCost cost("CVCTRL::CImageWnd::thdZoomedCaching");
        view->m_zoomCacheLock.writeLock(-1);
        // Until this build finishes the copies hold nothing usable.
        view->m_zoomCacheFailed = true;
        bool buildLockHeld = false;
        // Ends the build early: the write side and the build lock go.
        auto leave = [&] {
            if (buildLockHeld)
                s_zoomBuildLock.unlock();
            view->m_zoomCacheLock.writeUnlock();
        };
        const CImageDataInfo* image = view->m_image;
        const CImageDataInfo* previewSource = view->m_previewSource;
        const CImageDataInfo* original = view->m_original;
        const CImageDataInfo* mask = view->m_mask;
        bool allocated = image != nullptr && !TakeAllocationFailure();
        if (allocated)
            allocated = view->m_zoomedImage.New(width, height, image->channels, image->bytesPerChannel);
        if (allocated && previewSource) {
            allocated = view->m_zoomedPreviewSource.New(width, height, image->channels, image->bytesPerChannel);
            if (allocated && original && original != previewSource)
                allocated = view->m_zoomedOriginal.New(width, height, image->channels, image->bytesPerChannel);
            else
                Empty(view->m_zoomedOriginal);
        } else if (allocated) {
            Empty(view->m_zoomedPreviewSource);
            Empty(view->m_zoomedOriginal);
        }
        if (allocated && mask)
            allocated = view->m_zoomedMask.New(width, height, 1, 1);
        else if (allocated)
            Empty(view->m_zoomedMask);
        if (!allocated) {
            for (CImageDataInfo* copy : {&view->m_zoomedImage, &view->m_zoomedPreviewSource,
                                         &view->m_zoomedOriginal, &view->m_zoomedMask})
                Empty(*copy);
            // Nobody may wait for ever for a build that cannot be made: ready, marked failed.
            view->AcknowledgeZoomCache(sequence);
            leave();
            continue;
        }

        s_zoomBuildLock.lock();
        buildLockHeld = true;
        BuildCheck check = AbortCheck();
        if (check == BuildCheck::Go) {
            if (previewSource) {
                ImageProcess::ResizeImage(*previewSource, view->m_zoomedPreviewSource, width, height,
                                          ImageProcess::RESAMPLE_AUTO, nullptr);
                check = AbortCheck();
                if (check == BuildCheck::Go && view->m_zoomedOriginal.IsValid()) {
                    ImageProcess::ResizeImage(*original, view->m_zoomedOriginal, width, height,
                                              ImageProcess::RESAMPLE_AUTO, nullptr);
                    check = AbortCheck();
                }
                if (check == BuildCheck::Go)
                    CopySourceRegion(view->m_zoomedImage, view->m_zoomedPreviewSource, 0, 0);
            } else {
                ImageProcess::ResizeImage(*image, view->m_zoomedImage, width, height, ImageProcess::RESAMPLE_AUTO,
                                          nullptr);
            }
            if (check == BuildCheck::Go)
                check = AbortCheck();
        }
        if (check == BuildCheck::Go && mask) {
            ImageProcess::ResizeImage(*mask, view->m_zoomedMask, width, height, ImageProcess::RESAMPLE_BILINEAR,
                                      nullptr);
            check = AbortCheck();
        }
        if (check == BuildCheck::Quit) {
            leave();
            return 0;
        }
        if (check == BuildCheck::Abort) {
            leave();
            continue;
        }
        s_zoomBuildLock.unlock();
        buildLockHeld = false;
        view->m_zoomCacheFailed = false;
        ++view->m_zoomBuilds;
        // Until now the view drew its small copy (or the copies of another size).
        view->RepaintWholeOnNextPreview();
        view->AcknowledgeZoomCache(sequence);
        if (withPreview && !view->m_showOriginal) {
            // The deferred preview processes the visible region again at the new size.
            platform::KillTimer(view->m_hWnd, kImgWndPreviewTimer);
            platform::SetTimer(view->m_hWnd, kImgWndPreviewTimer, 250);
        } else {
            RedrawWnd(view->m_hWnd, false, nullptr, true);
        }
        view->m_zoomCacheLock.writeUnlock();
    }
    return 0;
}

void CImageWnd::BeginPreview()
{
    if (m_previewActive)
        return;
    // A preview reads the preview source: without one (or without an image) there is
    // nothing to open.
    if (!m_image || !m_previewSource)
        return;
    if (m_zoomedOut && m_zoomCacheThread.Started())
        m_zoomCacheReady.Wait(-1); // a failed build sets it too, so this wait always ends
    m_zoomCacheLock.readLock(-1);
    m_previewActive = 1;
    m_previewZoomed = m_zoomedOut;
    m_previewScale = std::min(m_scale, 1.0);
    int x, y, width, height;
    if (m_previewZoomed) {
        x = std::max(0, m_scrollX);
        y = std::max(0, m_scrollY);
        width = std::min(m_visibleWidth, m_zoomedPreviewSource.width - x);
        height = std::min(m_visibleHeight, m_zoomedPreviewSource.height - y);
    } else {
        const double fx = m_viewRect[0], fy = m_viewRect[1], fw = m_viewRect[2], fh = m_viewRect[3];
        x = static_cast<int>(std::floor(fx));
        y = static_cast<int>(std::floor(fy));
        width = std::min(static_cast<int>(std::ceil(fx + fw)) - x, m_imageWidth - x);
        height = std::min(static_cast<int>(std::ceil(fy + fh)) - y, m_imageHeight - y);
    }
    // A buffer that cannot be made (no zoomed copies after a failed build, no memory) leaves
    // the preview open but idle.
    if ((m_previewZoomed && m_zoomCacheFailed) || width <= 0 || height <= 0 ||
        !m_previewBuffer.New(width, height, m_previewSource->channels, m_previewSource->bytesPerChannel))
        Empty(m_previewBuffer);
    m_previewX = x;
    m_previewY = y;
    if (m_previewCallback) {
        const int priority = PreviewPriority(m_previewPriority);
        if (m_previewThread.Started() && priority != m_previewThreadPriority)
            StopPreviewThread();
        std::lock_guard<std::mutex> hold(m_previewThreadLock);
        if (!m_previewThread.Started()) {
            m_previewIdle.Set();
            m_previewThread.Start([this] { return thdPreview(this); }, false, priority);
            m_previewThreadPriority = priority;
        }
    }
}

void CImageWnd::StopPreviewThread()
{
    if (!m_previewThread.Started())
        return;
    platform::PostThreadMessage(m_previewThread.Id(), platform::kQuitMessage, 0, 0);
    m_previewThread.Wait(-1);
    std::lock_guard<std::mutex> hold(m_previewThreadLock);
    m_previewThread.Close();
    m_previewIdle.Set();
}

std::uint32_t CImageWnd::thdPreview(CImageWnd* view)
{
    platform::Message message;
    while (NextThreadMessage(message)) {
        if (message.message == kPreviewFlush)
            view->m_previewIdle.Set();
        if (message.message != kPreviewRun)
            continue;
        platform::Message more;
        while (platform::PeekMessage(more, kPreviewRun, kPreviewRun, true)) {
        }
        if (!view->m_previewBuffer.IsValid())
            continue;
        const CImageDataInfo* source = view->m_previewZoomed ? &view->m_zoomedPreviewSource : view->m_previewSource;
        if (view->m_previewCallback)
            view->m_previewCallback(view, &view->m_previewBuffer, source, view->m_previewScale, view->m_previewX,
                                    view->m_previewY, view->m_previewSource);
        // A copy of the list: tools come and go on the window thread meanwhile.
        for (IImageWndTool* tool : view->ToolSnapshot())
            if (tool->Wants(kToolEventProcessPreview))
                tool->ProcessPreview(&view->m_previewBuffer, source, view->m_previewX, view->m_previewY);
        view->CopyBackPreview();
        platform::PostMessage(view->m_hWnd, kMsgPreviewShown, 0, 0);
    }
    return 0;
}

namespace {

// The rectangle {left, top, right, bottom} (pixels of `buffer`) where rows `first` to `last`
// of the buffer differ from the same-sized part of `target` at (x, y); empty when they are
// alike. Both have one layout.
RECT ChangedRect(const CImageDataInfo& buffer, const CImageDataInfo& target, int x, int y, int first, int last)
{
    const int pixel = buffer.channels * buffer.bytesPerChannel;
    const int width = std::min(buffer.width, target.width - x);
    RECT changed{width, last, 0, 0};
    const std::size_t bytes = static_cast<std::size_t>(width) * pixel;
    for (int row = first; row < last; ++row) {
        const unsigned char* a = buffer.GetData() + static_cast<std::ptrdiff_t>(row) * buffer.stride;
        const unsigned char* b = target.GetData() + static_cast<std::ptrdiff_t>(row + y) * target.stride +
                                 static_cast<std::ptrdiff_t>(x) * pixel;
        if (std::memcmp(a, b, bytes) == 0)
            continue;
        std::size_t from = 0, to = bytes;
        while (a[from] == b[from])
            ++from;
        while (a[to - 1] == b[to - 1])
            --to;
        changed.left = std::min(changed.left, static_cast<int>(from / pixel));
        changed.right = std::max(changed.right, static_cast<int>((to + pixel - 1) / pixel));
        changed.top = std::min(changed.top, row);
        changed.bottom = row + 1;
    }
    return changed.left < changed.right ? changed : RECT{0, 0, 0, 0};
}

} // namespace

void CImageWnd::CopyBackPreview()
{
    life_lock hold(m_imageLock);
    CImageDataInfo* target = m_previewZoomed ? &m_zoomedImage : m_image;
    if (!target || !target->IsValid() || !m_previewBuffer.IsValid())
        return;
    const int x = m_previewX, y = m_previewY;
    const int width = std::min(m_previewBuffer.width, target->width - x);
    const int height = std::min(m_previewBuffer.height, target->height - y);
    if (width <= 0 || height <= 0 || x < 0 || y < 0)
        return;
    RECT changed{0, 0, width, height};
    if (target->channels == m_previewBuffer.channels && target->bytesPerChannel == m_previewBuffer.bytesPerChannel) {
        // Bands of rows side by side, each comparing and copying its own part: the pixels that
        // differ are the ones that need copying, and where they lie is what is repainted. An
        // image that shares its pixels (the make-over's with its base) gets its own only once
        // a pixel is found to differ, so the bands then compare first and copy after.
        constexpr int kBands = 16;
        RECT bands[kBands];
        const bool shared = target->SharesStorage();
        const auto copyBand = [&](std::int32_t band) {
            const RECT& r = bands[band];
            if (!IsRectEmpty(r))
                m_previewBuffer.CopyRect(*target, x + r.left, y + r.top, r.left, r.top, r.right - r.left,
                                         r.bottom - r.top);
        };
        RunSideBySide(kBands, [&](std::int32_t band) {
            const int first = height * band / kBands, last = height * (band + 1) / kBands;
            bands[band] = first < last ? ChangedRect(m_previewBuffer, *target, x, y, first, last) : RECT{};
            if (!shared)
                copyBand(band);
        });
        changed = {};
        for (const RECT& r : bands)
            changed = UnionRect(changed, r);
        if (shared && !IsRectEmpty(changed)) {
            if (!target->OwnStorage())
                return;
            RunSideBySide(kBands, copyBand);
        }
    } else {
        if (!target->OwnStorage())
            return;
        m_previewBuffer.CopyRect(*target, x, y, 0, 0, width, height);
    }
    if (IsRectEmpty(changed))
        return;
    changed = OffsetRect(changed, x, y);
    m_previewChanged = m_previewChangedIn == target ? UnionRect(m_previewChanged, changed) : changed;
    m_previewChangedIn = target;
}

void CImageWnd::InvalidatePreviewChange()
{
    RECT pixels;
    const CImageDataInfo* image;
    {
        life_lock hold(m_imageLock);
        pixels = m_previewChanged;
        image = m_previewChangedIn;
        m_previewChanged = {0, 0, 0, 0};
        m_previewChangedIn = nullptr;
    }
    // The mark goes with this result even when nothing shows it: a view shown later is
    // painted whole.
    const bool whole = m_repaintWhole.exchange(false);
    if ((!whole && IsRectEmpty(pixels)) || !m_hWnd || !platform::IsWindowVisible(m_hWnd))
        return;
    RECT client;
    if (!whole && ClientRectOf(PlanRender(ZoomedCopiesReady()), image, pixels, client))
        platform::InvalidateRect(m_hWnd, &client, false);
    else
        platform::InvalidateRect(m_hWnd, nullptr, false);
}

void CImageWnd::UpdatePreview()
{
    if (!m_previewActive)
        return;
    if (m_previewCallback && m_previewThread.Started()) {
        platform::PostThreadMessage(m_previewThread.Id(), kPreviewRun, 0, 0);
        return;
    }
    if (!m_previewBuffer.IsValid())
        return;
    const CImageDataInfo* source = m_previewZoomed ? &m_zoomedPreviewSource : m_previewSource;
    CopySourceRegion(m_previewBuffer, *source, m_previewX, m_previewY);
    NMIMGWND_PREVIEW record;
    record.view = this;
    record.destination = &m_previewBuffer;
    record.source = source;
    record.fullSource = m_previewZoomed ? m_previewSource : nullptr;
    record.scale = m_previewZoomed ? m_scale : 1.0;
    record.x = m_previewX;
    record.y = m_previewY;
    SendNotify(m_hWnd, platform::GetParent(m_hWnd), kNotifyImgWndPreview, &record.hdr);
    if (m_image)
        WalkTools(kToolEventProcessPreview, Walk::Broadcast, [&](IImageWndTool* tool) {
            tool->ProcessPreview(&m_previewBuffer, source, m_previewX, m_previewY);
            return 0;
        });
    CopyBackPreview();
    InvalidatePreviewChange();
    if (m_linkedView && platform::IsWindow(m_linkedView->m_hWnd) && m_linkedView->m_image && m_linkedDirty) {
        m_linkedDirty = 0;
        m_linkedView->Redraw(false, false);
    }
}

void CImageWnd::EndPreview()
{
    if (!m_previewActive)
        return;
    m_previewActive = 0;
    if (m_previewThread.Started()) {
        // The thread stays for the next preview; what was asked of it is finished first.
        m_previewIdle.Reset();
        if (!platform::PostThreadMessage(m_previewThread.Id(), kPreviewFlush, 0, 0))
            m_previewIdle.Set();
        const std::int64_t quitAt = platform::MonotonicMilliseconds();
        bool waitCursor = false;
        // Keep painting what arrives while the last run finishes.
        while (m_previewIdle.Wait(10) != platform::WaitResult::Signaled) {
            platform::Message paint;
            while (m_hWnd && platform::PeekMessage(paint, m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE))
                platform::DispatchMessage(paint);
            if (!waitCursor && platform::MonotonicMilliseconds() - quitAt >= kWaitCursorAfterMilliseconds) {
                platform::appkit::BeginWaitCursor();
                waitCursor = true;
            }
        }
        if (waitCursor)
            platform::appkit::EndWaitCursor();
    }
    m_zoomCacheLock.readUnlock();
}

void CImageWnd::RunPreviewPass()
{
    BeginPreview();
    UpdatePreview();
    EndPreview();
}

void CImageWnd::ProcessPreview()
{
    if (!m_previewCallback || !m_smallImage.IsValid() || !m_smallPreviewSource.IsValid())
        return;
    CFunctionTimeCost cost("CVCTRL::CImageWnd::ProcessPreview");
    m_previewCallback(this, &m_smallImage, &m_smallPreviewSource, m_smallScale, 0, 0, nullptr);
}

} // namespace CVCTRL
