// The zoom-cache thread and the preview: coalesced builds, flushes, the preview's waits,
// regions and scales, the synchronous path, and nothing waiting for ever.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/appkit/wait_cursor.h"
#include "tests/imageview/view_fixture.h"

namespace {

using namespace CVCTRL;
using viewtest::RecordingTool;

// What the fake preview function was given, and how it behaves.
struct PreviewCall {
    CImageDataInfo* destination;
    const CImageDataInfo* source;
    double scale;
    int x, y;
    const CImageDataInfo* fullSource;
};
std::mutex g_callsLock;
std::vector<PreviewCall> g_calls;
std::function<void()> g_during; // runs inside the function, on the preview thread

void FakePreview(CImageWnd*, CImageDataInfo* destination, const CImageDataInfo* source, double scale, int x, int y,
                 const CImageDataInfo* fullSource)
{
    {
        std::lock_guard<std::mutex> hold(g_callsLock);
        g_calls.push_back({destination, source, scale, x, y, fullSource});
    }
    if (g_during)
        g_during();
}

class Threads : public viewtest::ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        g_calls.clear();
        g_during = nullptr;
    }
    void TearDown() override
    {
        ViewTest::TearDown();
        CImageWnd::FailZoomCacheAllocationsForTesting(0);
        EXPECT_EQ(ZOOM_CACHE_REQUEST::live.load(), 0) << "every build request is freed";
    }
    std::vector<PreviewCall> Calls()
    {
        std::lock_guard<std::mutex> hold(g_callsLock);
        return g_calls;
    }
    void Show(int width, int height)
    {
        MakeView(400, 300);
        image_ = Image(width, height, 1, 2);
        preview_ = Image(width, height, 2, 2);
        ASSERT_TRUE(view->SetImage(image_, preview_, nullptr, nullptr));
        Settle();
    }
    CImageDataInfo* image_ = nullptr;
    CImageDataInfo* preview_ = nullptr;
};

TEST_F(Threads, ABurstOfZoomChangesGivesOneBuildAtTheLastSize)
{
    Show(2000, 1500);
    const int before = view->m_zoomBuilds;
    ASSERT_TRUE(view->ZoomCacheMatches());
    // Hold the builds back while three zoom steps arrive.
    view->m_zoomCacheLock.readLock(-1);
    for (int step : {4, 3, 2}) // 1:4, 1:6, 1:8
        view->SetZoom(kZoomStepMode, &step, nullptr);
    view->m_zoomCacheLock.readUnlock();
    Settle();
    EXPECT_EQ(view->m_zoomBuilds - before, 1);
    EXPECT_EQ(view->m_zoomedImage.width, 250);
    EXPECT_EQ(view->m_zoomedImage.height, 188);
    EXPECT_EQ(view->m_zoomedPreviewSource.width, 250);
    EXPECT_TRUE(view->ZoomCacheMatches());
}

TEST_F(Threads, AFlushDropsAPendingBuild)
{
    Show(2000, 1500);
    const int before = view->m_zoomBuilds;
    view->m_zoomCacheLock.readLock(-1);
    const int step = 4;
    view->SetZoom(kZoomStepMode, &step, nullptr);
    view->PostZoomCacheMessage(kZoomCacheFlush, nullptr);
    view->m_zoomCacheLock.readUnlock();
    Settle();
    EXPECT_EQ(view->m_zoomBuilds, before);
    EXPECT_FALSE(view->ZoomCacheMatches());
}

// At 1:1 and closer nothing is drawn from the zoomed copies: none is kept, and a build still
// queued from the zoom before does not make them anew.
TEST_F(Threads, AtOneToOneAndCloserTheViewKeepsNoZoomedCopy)
{
    Show(2000, 1500);
    struct Case {
        const char* what;
        int mode;
        int step;
        bool buildQueued;
    };
    const Case cases[] = {
        {"1:1 from fit", kZoomOneToOne, 0, false},
        {"2:1 from fit", kZoomStepMode, 7, false},
        {"1:1 with a 1:4 build queued", kZoomOneToOne, 0, true},
    };
    for (const Case& c : cases) {
        view->SetZoom(kZoomFit, nullptr, nullptr);
        Settle();
        ASSERT_TRUE(view->ZoomCacheMatches()) << c.what;
        if (c.buildQueued) {
            view->m_zoomCacheLock.readLock(-1); // the build waits for this
            const int quarter = 4;
            view->SetZoom(kZoomStepMode, &quarter, nullptr);
            view->m_zoomCacheLock.readUnlock();
        }
        view->SetZoom(c.mode, &c.step, nullptr);
        Settle();
        for (const CImageDataInfo* copy : {&view->m_zoomedImage, &view->m_zoomedPreviewSource,
                                           &view->m_zoomedOriginal, &view->m_zoomedMask})
            EXPECT_FALSE(copy->IsValid()) << c.what;
    }
    // Back at fit the copies are made again.
    view->SetZoom(kZoomFit, nullptr, nullptr);
    Settle();
    EXPECT_TRUE(view->ZoomCacheMatches());
    EXPECT_EQ(view->m_zoomedPreviewSource.width, view->m_zoomedWidth);
}

TEST_F(Threads, BeginPreviewWaitsForThePendingBuildOnlyWhenZoomedOut)
{
    Show(3000, 2000);
    const int step = 4;
    view->SetZoom(kZoomStepMode, &step, nullptr); // a build is pending now
    view->BeginPreview();
    EXPECT_TRUE(view->m_zoomCacheReady.IsSet());
    EXPECT_TRUE(view->ZoomCacheMatches());
    EXPECT_EQ(view->m_zoomedPreviewSource.width, 750);
    view->EndPreview();
    // Zoomed in, it does not look at the cache at all.
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    view->m_zoomCacheReady.Reset();
    view->BeginPreview();
    EXPECT_EQ(view->m_previewActive, 1);
    view->EndPreview();
    view->m_zoomCacheReady.Set();
}

TEST_F(Threads, ThePreviewRegionAndScaleFollowTheZoom)
{
    Show(1000, 500);
    view->m_previewCallback = &FakePreview;
    struct Case {
        int step;
        int scrollX, scrollY;
        bool zoomed;
        double scale;
        int x, y, width, height;
    };
    const Case cases[] = {
        // 3:1, the visible image pixels at full resolution.
        {8, 300, 150, false, 1.0, 100, 50, 134, 100},
        // 1:4, the zoomed preview source in zoomed pixels (all of it shows, centred).
        {4, 0, 0, true, 0.25, 0, 0, 250, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        g_calls.clear();
        view->SetZoom(kZoomStepMode, &c.step, nullptr);
        if (c.zoomed) {
            // Before the build was asked for, the small copies were processed.
            const auto early = Calls();
            ASSERT_EQ(early.size(), 1u);
            EXPECT_EQ(early[0].destination, &view->m_smallImage);
            EXPECT_EQ(early[0].source, &view->m_smallPreviewSource);
            EXPECT_EQ(early[0].fullSource, nullptr);
            EXPECT_DOUBLE_EQ(early[0].scale, 0.5);
        }
        Settle();
        view->SetScrollOffset(c.scrollX, c.scrollY);
        g_calls.clear();
        view->BeginPreview();
        view->UpdatePreview();
        view->EndPreview();
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].source, c.zoomed ? &view->m_zoomedPreviewSource : preview_);
        EXPECT_EQ(calls[0].fullSource, preview_);
        EXPECT_DOUBLE_EQ(calls[0].scale, c.scale);
        EXPECT_EQ(calls[0].x, c.x);
        EXPECT_EQ(calls[0].y, c.y);
        EXPECT_EQ(view->m_previewBuffer.width, c.width);
        EXPECT_EQ(view->m_previewBuffer.height, c.height);
    }
}

TEST_F(Threads, WithoutAFunctionTheParentProcessesTheRegion)
{
    Show(1000, 500);
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    view->SetScrollOffset(200, 100);
    host.previews.clear();
    view->BeginPreview();
    view->UpdatePreview();
    view->EndPreview();
    ASSERT_EQ(host.previews.size(), 1u);
    const NMIMGWND_PREVIEW& record = host.previews[0];
    EXPECT_EQ(record.view, view.get());
    EXPECT_EQ(record.source, preview_);
    EXPECT_EQ(record.fullSource, nullptr);
    EXPECT_DOUBLE_EQ(record.scale, 1.0);
    EXPECT_EQ(record.x, 200);
    EXPECT_EQ(record.y, 100);
    // The parent's result (the inverted preview source) is now in the shown image there.
    const auto* shown = reinterpret_cast<const std::uint16_t*>(image_->GetPixelPtr(250, 120));
    const auto* source = reinterpret_cast<const std::uint16_t*>(preview_->GetPixelPtr(250, 120));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(shown[c], 0xFFFF - source[c]) << c;
    // Outside the visible region the image is untouched.
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(image_->GetPixelPtr(10, 10))[2], 257);
}

// A paint counter: the view keeps painting while EndPreview waits.
class CountingView : public CImageWnd {
public:
    void FillBackground(platform::gfx::RenderTarget* dc, int width, int height, const RECT& update,
                        const UI_METRICS* metrics, const COLOR_SCHEME* scheme) override
    {
        ++paints;
        CImageWnd::FillBackground(dc, width, height, update, metrics, scheme);
    }
    std::atomic<int> paints{0};
};

// One preview thread serves press after press: each preview runs on the thread the one before
// ran on (a count kept by the thread itself goes on rising), and EndPreview still waits for
// the last run. A new priority starts a new thread.
TEST_F(Threads, ThePreviewThreadStaysForTheNextPreview)
{
    Show(800, 600);
    view->m_previewCallback = &FakePreview;
    thread_local int runsOnThisThread = 0;
    std::vector<int> seen;
    std::atomic<bool> finished{false};
    g_during = [&] {
        seen.push_back(++runsOnThisThread);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    };
    for (int press = 0; press < 3; ++press) {
        finished = false;
        view->RunPreviewPass();
        EXPECT_TRUE(finished) << "EndPreview waited for the run of press " << press;
        EXPECT_TRUE(view->m_previewThread.Started());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    view->m_previewPriority = view->m_previewPriority == 2 ? 0 : 2;
    view->RunPreviewPass();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.back(), 1) << "another priority, another thread";
    view->m_previewCallback = nullptr;
}

TEST_F(Threads, EndPreviewOfASlowPreviewKeepsPaintingAndShowsTheWaitCursorFromHalfASecond)
{
    MakeView(400, 300);
    auto counting = std::make_unique<CountingView>();
    ASSERT_TRUE(counting->Create({20, 20, 420, 320}, host.m_hWnd, 9));
    CountingView* v = counting.get();
    view.reset(counting.release());
    image_ = Image(800, 600, 1, 2);
    preview_ = Image(800, 600, 2, 2);
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    ASSERT_TRUE(view->SetImage(image_, preview_, nullptr, nullptr));
    Settle();
    view->m_previewCallback = &FakePreview;
    bool cursorBefore = true, cursorAfter = false;
    int paintsSeen = 0;
    // The two seconds of the preview pass on the fake clock, in steps the test can watch.
    g_during = [&] {
        const int start = v->paints;
        platform::InvalidateRect(v->m_hWnd, nullptr, false);
        while (v->paints == start) // painted by EndPreview's wait
            std::this_thread::yield();
        paintsSeen = v->paints - start;
        viewtest::g_now += 400;
        cursorBefore = platform::appkit::WaitCursorCount() > 0;
        viewtest::g_now += 200;
        while (platform::GetCursor() != platform::LoadCursor(IDC_WAIT))
            std::this_thread::yield();
        cursorAfter = true;
        viewtest::g_now += 1400;
    };
    view->BeginPreview();
    view->UpdatePreview();
    view->EndPreview();
    EXPECT_GE(paintsSeen, 1);
    EXPECT_FALSE(cursorBefore);
    EXPECT_TRUE(cursorAfter);
    EXPECT_EQ(platform::appkit::WaitCursorCount(), 0);
    EXPECT_NE(platform::GetCursor(), platform::LoadCursor(IDC_WAIT));
    EXPECT_EQ(view->m_previewActive, 0);
    // A second EndPreview changes nothing.
    view->EndPreview();
}

TEST_F(Threads, ABuildThatCannotAllocateLetsNobodyWaitForEver)
{
    Show(2000, 1500);
    view->m_previewCallback = &FakePreview;
    CImageWnd::FailZoomCacheAllocationsForTesting(1);
    const int step = 4;
    view->SetZoom(kZoomStepMode, &step, nullptr);
    // The failed build answers; the preview opens and does nothing.
    view->BeginPreview();
    EXPECT_EQ(view->m_previewActive, 1);
    EXPECT_FALSE(view->ZoomCacheMatches());
    view->UpdatePreview();
    view->EndPreview();
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u); // only the small copies' run before the build
    EXPECT_EQ(calls[0].destination, &view->m_smallImage);
    // A new image does not wait for ever either; the next build succeeds.
    EXPECT_TRUE(view->SetImage(image_, preview_, nullptr, nullptr));
    Settle();
    EXPECT_TRUE(view->ZoomCacheMatches());
}

TEST_F(Threads, ThePreviewThreadWalksASnapshotOfTheTools)
{
    Show(1000, 500);
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    view->m_previewCallback = &FakePreview;
    std::vector<std::string> log;
    RecordingTool processing(log, "p", kToolEventProcessPreview);
    RecordingTool passing(log, "q", 0);
    view->AddTool(&processing);
    platform::Event inside(true, false), go(true, false);
    g_during = [&] {
        inside.Set();
        go.Wait(-1);
    };
    view->BeginPreview();
    view->UpdatePreview();
    inside.Wait(-1);
    // A build request arrives while the preview thread runs: the zoom-cache thread waits on
    // the view's own thread object.
    view->PostZoomCacheMessage(kZoomCacheBuild, new ZOOM_CACHE_REQUEST(100, 50, 0.1, 1));
    go.Set();
    for (int i = 0; i < 50; ++i) {
        view->AddTool(&passing);
        view->RemoveTool(&passing);
    }
    view->EndPreview();
    Settle();
    EXPECT_EQ(processing.previews, 1);
    EXPECT_EQ(view->m_zoomedImage.width, 100);
    view->RemoveAllTools();
}

} // namespace

namespace {

void UnchangingPreview(CImageWnd*, CImageDataInfo* destination, const CImageDataInfo* source, double, int x, int y,
                       const CImageDataInfo*)
{
    CImageWnd::CopySourceRegion(*destination, *source, x, y);
}

} // namespace

// The make-over's shown image shares its preview source's pixels: a full-size preview that
// changes nothing leaves it so; the first that changes a pixel gives it pixels of its own,
// and the preview source keeps every one of its own.
TEST_F(Threads, AShownImageSharingItsSourceGetsItsOwnPixelsAtTheFirstChange)
{
    MakeView(400, 300);
    CImageDataInfo* source = Image(1000, 500, 2, 2);
    const auto original = viewtest::MakeImage(1000, 500, 2, 2);
    images.push_back(std::make_unique<CImageDataInfo>());
    CImageDataInfo& shown = *images.back();
    ASSERT_TRUE(shown.ShareStorage(*source));
    ASSERT_TRUE(view->SetImage(&shown, source, nullptr, nullptr));
    Settle();
    view->SetZoom(kZoomOneToOne, nullptr, nullptr);
    view->SetScrollOffset(200, 100);
    Settle();

    struct Case {
        const char* what;
        ImageWndPreviewFunc callback; // null: the parent inverts the region
        bool sharedAfter;
    } cases[] = {{"a preview that changes nothing", &UnchangingPreview, true},
                 {"the parent's inverting preview", nullptr, false}};
    for (const Case& c : cases) {
        view->m_previewCallback = c.callback;
        view->RunPreviewPass();
        EXPECT_EQ(shown.SharesStorage(), c.sharedAfter) << c.what;
        EXPECT_TRUE(viewtest::SamePixels(*source, *original)) << c.what;
    }
    view->m_previewCallback = nullptr;
    const auto* inverted = reinterpret_cast<const std::uint16_t*>(shown.GetPixelPtr(250, 120));
    const auto* from = reinterpret_cast<const std::uint16_t*>(source->GetPixelPtr(250, 120));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(inverted[k], 0xFFFF - from[k]) << k;
    // Outside the visible region the shown image still has the source's pixels.
    EXPECT_EQ(std::memcmp(shown.GetPixelPtr(10, 10), source->GetPixelPtr(10, 10), 6), 0);
}
