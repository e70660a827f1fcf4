// One zoom-cache build of an image view at 1:4: a 6000 × 4000 16-bit photo with a preview
// source and an unprocessed original, on a headless view. The yardstick is the same work
// done directly: the three images resampled to a quarter with the same method (5), on a
// thread of the build's priority.
#include <memory>

#include "imageprocess/resize.h"
#include "imageview/image_wnd.h"
#include "platform/thread/thread.h"
#include "platform/window/backend.h"
#include "uiframework/base_wnd.h"
#include "yardstick.h"

namespace {

struct Photos {
    CImageDataInfo image, preview, original;
    Photos()
    {
        image = yardstick::OurPicture();
        preview = yardstick::OurPicture();
        original = yardstick::OurPicture();
        // Tell them apart, so that nothing can take one for another.
        preview.GetPixelPtr(0, 0)[0] ^= 1;
        original.GetPixelPtr(0, 0)[0] ^= 2;
    }
};

Photos& ThePhotos()
{
    static Photos photos;
    return photos;
}

void ZoomCacheBuildOurs(benchmark::State& state)
{
    Photos& photos = ThePhotos();
    if (!platform::UseHeadlessBackend())
        return state.SkipWithError("no headless display");
    CVCTRL::CBaseWnd host;
    if (!host.CreateWnd(WS_VISIBLE, {0, 0, 1920, 1080}, "host", 0, 0))
        return state.SkipWithError("no host");
    auto view = std::make_unique<CVCTRL::CImageWnd>();
    if (!view->Create({0, 0, 1920, 1080}, host.m_hWnd, 1))
        return state.SkipWithError("no view");
    const int quarter = 4; // 1:4
    view->SetZoom(CVCTRL::kZoomStepMode, &quarter, nullptr);
    if (!view->SetImage(&photos.image, &photos.preview, &photos.original, nullptr))
        return state.SkipWithError("image refused");
    view->m_zoomCacheReady.Wait(-1);
    for (auto _ : state) {
        view->RequestZoomedCache();
        view->m_zoomCacheReady.Wait(-1);
    }
    if (!view->ZoomCacheMatches() || view->m_zoomedOriginal.width != yardstick::kWidth / 4)
        state.SkipWithError("the copies were not built");
    view->ClearImage(false);
    view.reset();
}
BENCHMARK(ZoomCacheBuildOurs)->Apply(yardstick::Configure);

bool ResizeThree()
{
    Photos& photos = ThePhotos();
    static CImageDataInfo a, b, c;
    for (auto [from, to] : {std::pair{&photos.image, &a}, {&photos.preview, &b}, {&photos.original, &c}})
        if (!ImageProcess::ResizeImage(*from, *to, yardstick::kWidth / 4, yardstick::kHeight / 4,
                                       ImageProcess::RESAMPLE_AUTO, nullptr))
            return false;
    return true;
}

// The yardstick runs where the build runs: on a thread of the lowest priority (its resize
// workers take the caller's priority), so a busy machine slows both alike.
void ZoomCacheBuildResize(benchmark::State& state)
{
    ThePhotos();
    for (auto _ : state) {
        platform::Thread worker;
        bool done = false;
        worker.Start([&] {
            done = ResizeThree();
            return 0u;
        }, false, platform::kPriorityLowest);
        worker.Wait(-1);
        if (!done)
            return state.SkipWithError("resize failed");
    }
}
BENCHMARK(ZoomCacheBuildResize)->Apply(yardstick::Configure);

// The same three resamples at the normal priority, for reference.
void ResizeThreeAtNormalPriority(benchmark::State& state)
{
    ThePhotos();
    for (auto _ : state)
        if (!ResizeThree())
            return state.SkipWithError("resize failed");
}
BENCHMARK(ResizeThreeAtNormalPriority)->Apply(yardstick::Configure);

} // namespace

int main(int argc, char** argv) { return yardstick::Main(argc, argv, "Resize"); }
