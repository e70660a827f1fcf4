#include "foundation/tile_runner.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/selected_region.h"
#include "foundation/strip_threads.h"
#include "platform/system/processor.h"
#include "platform/thread/event.h"
#include "platform/thread/thread.h"

namespace {

constexpr std::int32_t kMaxStrips = 16;

std::atomic<platform::ThreadId> g_mainThreadId{platform::CurrentThreadId()};

thread_local bool g_serialTiles = false;
thread_local std::int32_t g_sharedRowPiece = 0; // rows per piece of the runs by rows; 0: strips

// What one strip's thread needs: the worker, its place among the strips, its job, and the
// event the caller waits on. Lives only for one call.
template <typename Job, typename Worker>
struct StripRun {
    Worker worker = nullptr;
    std::int32_t number = 0;
    std::int32_t count = 0;
    Job* job = nullptr;
    CSharedRuns* rows = nullptr; // the rows handed out in pieces; null: the job's strip
    std::atomic<std::int32_t>* rowsDone = nullptr; // of all the pieces, for the progress
    std::int32_t rowsInAll = 0;
    bool result = false;
    platform::Event done{true, false};
};

bool CallWorker(TileWorker worker, std::int32_t number, TILE_JOB* job)
{
    return worker(number, job, job->width, job->height, job->channels, job->bytesPerPixel, job->stride, job->pixels,
                  job->userData, job->region, job->regionShiftX, job->regionShiftY, job->progress);
}

bool CallWorker(TileWorker2 worker, std::int32_t number, TILE_JOB2* job)
{
    return worker(number, job, job->width, job->height, job->channels, job->bytesPerPixel, job->stride, job->pixels,
                  job->widthB, job->heightB, job->channelsB, job->bytesPerPixelB, job->strideB, job->pixelsB,
                  job->offsetX, job->offsetY, job->userData, job->region, job->regionShiftX, job->regionShiftY,
                  job->progress);
}

// The strip's work (on its strip thread, or inline when the thread count is 1): a worker
// that throws has failed its strip.
template <typename Job, typename Worker>
void TileThreadProc(StripRun<Job, Worker>* run)
{
    run->result = true;
    try {
        if (run->rows == nullptr) {
            run->result = CallWorker(run->worker, run->number, run->job);
            return;
        }
        // Pieces of the strip's width, the worker called once for each. The strip that carries
        // the progress reports, after each of its pieces, the rows of all pieces done so far.
        // Its last report comes when no piece is left, even when it took none.
        Job piece = *run->job;
        piece.progress = nullptr;
        const TileProgressCallback progress = run->job->progress;
        std::int32_t reported = -1;
        const auto report = [&](std::int32_t done) {
            if (progress != nullptr && done > reported) {
                progress(static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(run->rowsInAll));
                reported = done;
            }
        };
        for (std::int32_t top = 0, bottom = 0; run->result && run->rows->Take(top, bottom);) {
            piece.strip.top = top;
            piece.strip.bottom = bottom;
            run->result = CallWorker(run->worker, run->number, &piece);
            const std::int32_t done = run->rowsDone->fetch_add(bottom - top) + (bottom - top);
            if (run->result)
                report(done);
        }
        if (run->result)
            report(run->rowsDone->load());
    } catch (...) {
        run->result = false;
    }
}

std::int32_t ThreadCountForCaller()
{
    if (g_serialTiles)
        return 1;
    std::int32_t count = std::max(1, GetProcessorCount());
    if (count > 1 && platform::CurrentThreadId() != GetMainThreadId())
        --count;
    return std::min(count, kMaxStrips);
}

// Runs `prototype` (the job without its strip and progress) over `area`.
template <typename Job, typename Worker>
bool RunStrips(Worker worker, bool byRows, const IntRect& area, const Job& prototype, TileProgressCallback progress)
{
    try {
        const std::int32_t threads = ThreadCountForCaller();
        if (threads == 1) {
            Job job = prototype;
            job.strip = area;
            job.progress = progress;
            StripRun<Job, Worker> run;
            run.worker = worker;
            run.number = 1;
            run.count = 1;
            run.job = &job;
            TileThreadProc(&run);
            return run.result;
        }

        const int priority = platform::CurrentThreadPriority();
        std::vector<IntRect> strips;
        const std::int32_t n = SplitRectIntoStrips(area, threads, true, strips, byRows);
        if (n <= 0)
            return false;

        // Everything the strips touch is allocated before the first strip starts.
        std::vector<Job> jobs(static_cast<std::size_t>(n), prototype);
        std::optional<CSharedRuns> pieces;
        if (byRows && g_sharedRowPiece > 0)
            pieces.emplace(area.top, area.bottom, g_sharedRowPiece);
        std::atomic<std::int32_t> rowsDone{0};
        // The strip threads share the run records: a record (and the event in it) goes only
        // when both sides are done with it, not when the caller's wait returns.
        std::vector<std::shared_ptr<StripRun<Job, Worker>>> runs;
        runs.reserve(static_cast<std::size_t>(n));
        std::vector<platform::Event*> events;
        events.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            jobs[i].strip = strips[i];
            jobs[i].progress = (i == n - 1) ? progress : nullptr;
            auto run = std::make_shared<StripRun<Job, Worker>>();
            run->worker = worker;
            run->number = i + 1;
            run->count = n;
            run->job = &jobs[i];
            run->rows = pieces ? &*pieces : nullptr;
            run->rowsDone = &rowsDone;
            run->rowsInAll = area.Height();
            runs.push_back(std::move(run));
        }

        // A strip whose thread cannot be started would never signal: stop starting, wait for
        // the strips already running and fail the call.
        std::int32_t started = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::shared_ptr<StripRun<Job, Worker>>& run = runs[i];
            bool ok = false;
            try {
                ok = strip_threads::Start(
                    priority, [run] { TileThreadProc(run.get()); }, [run] { run->done.Set(); });
            } catch (...) {
                ok = false;
            }
            if (!ok)
                break;
            events.push_back(&run->done);
            ++started;
        }
        platform::WaitForAll(events, -1);
        bool result = started == n;
        for (std::int32_t i = 0; i < started; ++i)
            result = result && runs[i]->result;
        return result;
    } catch (...) {
        return false;
    }
}

bool WorkArea(IntRect& area, std::int32_t width, std::int32_t height, const CSelectedRegion* region,
              std::int32_t moveX, std::int32_t moveY, bool& nothingToDo)
{
    nothingToDo = false;
    area = IntRect{0, 0, width, height};
    if (region == nullptr)
        return true;
    if (!region->IsValid())
        return false;
    IntRect box = region->GetRect();
    box.left += moveX;
    box.right += moveX;
    box.top += moveY;
    box.bottom += moveY;
    if (!IntersectIntRect(area, area, box))
        nothingToDo = true;
    return true;
}

// Checks the first image, works out the area, fills the first image's fields of `job` and
// runs the strips. The region's rectangle is moved by (moveX, moveY) before the cut.
template <typename Job, typename Worker>
bool RunOverFirstImage(Worker worker, bool byRows, Job& job, std::int32_t width, std::int32_t height,
                       std::int32_t channels, std::int32_t bytesPerChannel, std::int32_t stride, unsigned char* pixels,
                       void* userData, const CSelectedRegion* region, std::int32_t moveX, std::int32_t moveY,
                       TileProgressCallback progress)
{
    if (worker == nullptr || width <= 0 || height <= 0 || channels <= 0 || stride <= 0 || pixels == nullptr)
        return false;
    IntRect area;
    bool nothingToDo = false;
    if (!WorkArea(area, width, height, region, moveX, moveY, nothingToDo))
        return false;
    if (nothingToDo)
        return true;
    job.channels = channels;
    job.bytesPerPixel = channels * bytesPerChannel;
    job.width = width;
    job.height = height;
    job.stride = stride;
    job.pixels = pixels;
    job.region = region;
    job.userData = userData;
    return RunStrips(worker, byRows, area, job, progress);
}

bool RunTiledImage(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height, std::int32_t channels,
                   std::int32_t bytesPerChannel, std::int32_t stride, unsigned char* pixels, void* userData,
                   const CSelectedRegion* region, TileProgressCallback progress)
{
    TILE_JOB job;
    return RunOverFirstImage(worker, byRows, job, width, height, channels, bytesPerChannel, stride, pixels, userData,
                             region, 0, 0, progress);
}

bool RunTiledPair(TileWorker2 worker, bool byRows, std::int32_t bytesPerChannelA, std::int32_t bytesPerChannelB,
                  std::int32_t widthA, std::int32_t heightA, std::int32_t channelsA, std::int32_t strideA,
                  unsigned char* pixelsA, std::int32_t widthB, std::int32_t heightB, std::int32_t channelsB,
                  std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY,
                  void* userData, const CSelectedRegion* region, std::int32_t regionShiftX, std::int32_t regionShiftY,
                  TileProgressCallback progress)
{
    // The second image may run bottom-up (a negative stride).
    if (widthB <= 0 || heightB <= 0 || channelsB <= 0 || strideB == 0 || pixelsB == nullptr)
        return false;
    TILE_JOB2 job;
    job.regionShiftX = regionShiftX;
    job.regionShiftY = regionShiftY;
    job.offsetX = offsetX;
    job.offsetY = offsetY;
    job.channelsB = channelsB;
    job.bytesPerPixelB = channelsB * bytesPerChannelB;
    job.widthB = widthB;
    job.heightB = heightB;
    job.strideB = strideB;
    job.pixelsB = pixelsB;
    return RunOverFirstImage(worker, byRows, job, widthA, heightA, channelsA, bytesPerChannelA, strideA, pixelsA,
                             userData, region, regionShiftX - offsetX, regionShiftY - offsetY, progress);
}

std::int32_t SampleBytes(std::int32_t bytesPerChannel) { return bytesPerChannel == 2 || bytesPerChannel == 4 ? bytesPerChannel : 1; }

unsigned char* Pixels(const CImageDataInfo& image) { return const_cast<unsigned char*>(image.GetData()); }

} // namespace

bool RunTiledImage8(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height, std::int32_t channels,
                    std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion* region,
                    TileProgressCallback progress)
{
    return RunTiledImage(worker, byRows, width, height, channels, 1, stride, pixels, userData, region, progress);
}

bool RunTiledImage16(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height, std::int32_t channels,
                     std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion* region,
                     TileProgressCallback progress)
{
    return RunTiledImage(worker, byRows, width, height, channels, 2, stride, pixels, userData, region, progress);
}

bool RunTiledImageFloat(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height,
                        std::int32_t channels, std::int32_t stride, unsigned char* pixels, void* userData,
                        const CSelectedRegion* region, TileProgressCallback progress)
{
    return RunTiledImage(worker, byRows, width, height, channels, 4, stride, pixels, userData, region, progress);
}

#define MORVANE_DEFINE_TILE_BODY2(name, bytesA, bytesB)                                                               \
    bool name(TileWorker2 worker, bool byRows, std::int32_t widthA, std::int32_t heightA, std::int32_t channelsA,     \
              std::int32_t strideA, unsigned char* pixelsA, std::int32_t widthB, std::int32_t heightB,                \
              std::int32_t channelsB, std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX,             \
              std::int32_t offsetY, void* userData, const CSelectedRegion* region, std::int32_t regionShiftX,        \
              std::int32_t regionShiftY, TileProgressCallback progress)                                               \
    {                                                                                                                 \
        return RunTiledPair(worker, byRows, bytesA, bytesB, widthA, heightA, channelsA, strideA, pixelsA, widthB,     \
                            heightB, channelsB, strideB, pixelsB, offsetX, offsetY, userData, region, regionShiftX,   \
                            regionShiftY, progress);                                                                  \
    }
MORVANE_DEFINE_TILE_BODY2(RunTiled8x8, 1, 1)
MORVANE_DEFINE_TILE_BODY2(RunTiled8x16, 1, 2)
MORVANE_DEFINE_TILE_BODY2(RunTiled8xFloat, 1, 4)
MORVANE_DEFINE_TILE_BODY2(RunTiled16x8, 2, 1)
MORVANE_DEFINE_TILE_BODY2(RunTiled16x16, 2, 2)
MORVANE_DEFINE_TILE_BODY2(RunTiled16xFloat, 2, 4)
MORVANE_DEFINE_TILE_BODY2(RunTiledFloatx8, 4, 1)
MORVANE_DEFINE_TILE_BODY2(RunTiledFloatx16, 4, 2)
MORVANE_DEFINE_TILE_BODY2(RunTiledFloatxFloat, 4, 4)
#undef MORVANE_DEFINE_TILE_BODY2

bool RunTiled(TileWorker worker, bool byRows, const CImageDataInfo& image, void* userData,
              const CSelectedRegion* region, TileProgressCallback progress)
{
    return RunTiledImage(worker, byRows, image.width, image.height, image.channels, SampleBytes(image.bytesPerChannel),
                         image.stride, Pixels(image), userData, region, progress);
}

bool RunTiled2(TileWorker2 worker, bool byRows, const CImageDataInfo& imageA, const CImageDataInfo& imageB,
               std::int32_t offsetX, std::int32_t offsetY, void* userData, const CSelectedRegion* region,
               std::int32_t regionShiftX, std::int32_t regionShiftY, TileProgressCallback progress)
{
    return RunTiledPair(worker, byRows, SampleBytes(imageA.bytesPerChannel), SampleBytes(imageB.bytesPerChannel),
                        imageA.width, imageA.height, imageA.channels, imageA.stride, Pixels(imageA), imageB.width,
                        imageB.height, imageB.channels, imageB.stride, Pixels(imageB), offsetX, offsetY, userData,
                        region, regionShiftX, regionShiftY, progress);
}

bool RunTiledBuffers(TileWorker2 worker, std::int32_t widthA, std::int32_t heightA, std::int32_t bytesPerChannelA,
                     std::int32_t strideA, unsigned char* pixelsA, std::int32_t widthB, std::int32_t heightB,
                     std::int32_t channelsB, std::int32_t bytesPerChannelB, std::int32_t strideB,
                     unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY)
{
    return RunTiledPair(worker, true, bytesPerChannelA == 2 ? 2 : 1, SampleBytes(bytesPerChannelB), widthA, heightA,
                        4, strideA, pixelsA, widthB, heightB, channelsB, strideB, pixelsB, offsetX, offsetY, nullptr,
                        nullptr, 0, 0, nullptr);
}

CSerialTiles::CSerialTiles(bool serial) : previous(g_serialTiles) { g_serialTiles = previous || serial; }

CSharedRuns::CSharedRuns(std::int32_t first, std::int32_t end_, std::int32_t piece_)
    : next(first), end(end_), piece(std::max(piece_, 1))
{
}

bool CSharedRuns::Take(std::int32_t& from, std::int32_t& to)
{
    // 64 bits: the counter passes the end by at most one piece per worker.
    const std::int64_t start = next.fetch_add(piece, std::memory_order_relaxed);
    if (start >= end)
        return false;
    from = static_cast<std::int32_t>(start);
    to = static_cast<std::int32_t>(std::min(end, start + piece));
    return true;
}

CSerialTiles::~CSerialTiles() { g_serialTiles = previous; }

CSharedTileRows::CSharedTileRows(std::int32_t rows) : previous(g_sharedRowPiece) { g_sharedRowPiece = std::max(rows, 0); }

CSharedTileRows::~CSharedTileRows() { g_sharedRowPiece = previous; }

namespace {

// What the threads of one RunSideBySide call share; each thread's record holds it, so it goes
// only when the caller and every thread are done with it.
struct SideBySide {
    const std::function<void(std::int32_t)>* task = nullptr;
    std::int32_t count = 0;
    std::atomic<std::int32_t> next{0};
    std::mutex lock; // guards `thrown`
    std::exception_ptr thrown;

    // Takes tasks until none is left, their runs kept on this thread when `serial`.
    void Drain(bool serial)
    {
        const CSerialTiles scope(serial);
        for (std::int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                (*task)(i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                if (!thrown)
                    thrown = std::current_exception();
            }
        }
    }
};

struct SideBySideThread {
    std::shared_ptr<SideBySide> shared;
    platform::Event done{true, false};
};

} // namespace

void RunSideBySide(std::int32_t count, const std::function<void(std::int32_t)>& task)
{
    if (count <= 0)
        return;
    auto shared = std::make_shared<SideBySide>();
    shared->task = &task;
    shared->count = count;
    const std::int32_t threads = std::min(ThreadCountForCaller(), count);
    std::vector<std::shared_ptr<SideBySideThread>> records;
    std::vector<platform::Event*> events;
    if (threads > 1) {
        try {
            const int priority = platform::CurrentThreadPriority();
            records.reserve(static_cast<std::size_t>(threads));
            events.reserve(static_cast<std::size_t>(threads));
            for (std::int32_t i = 0; i < threads; ++i) {
                auto record = std::make_shared<SideBySideThread>();
                record->shared = shared;
                if (!strip_threads::Start(
                        priority, [record] { record->shared->Drain(true); }, [record] { record->done.Set(); }))
                    break;
                events.push_back(&record->done);
                records.push_back(std::move(record));
            }
        } catch (...) {
            // The threads already started take every task between them.
        }
    }
    // With nothing beside them the caller's tasks run as usual; when no thread could be had
    // for tasks meant to run side by side, their runs stay on the caller.
    if (events.empty())
        shared->Drain(threads > 1);
    platform::WaitForAll(events, -1);
    if (shared->thrown)
        std::rethrow_exception(shared->thrown);
}

bool RunTiledInRegion(TileWorker2 worker, const CSelectedRegion& region, const CImageDataInfo& image, void* userData,
                      const CSelectedRegion* clipRegion)
{
    if (image.width <= 0 || image.height <= 0 || !image.IsValid(true) || !region.IsValid())
        return false;
    const IntRect box = region.GetRect();
    if (box.left < 0 || box.top < 0 || box.right > image.width || box.bottom > image.height)
        return false;
    return RunTiled2(worker, true, region.mask, image, region.x, region.y, userData, clipRegion, 0, 0, nullptr);
}

std::int32_t SplitRectIntoStrips(const IntRect& rect, std::int32_t n, bool alignTo16, std::vector<IntRect>& strips,
                                 bool byRows)
{
    std::int32_t length = byRows ? rect.bottom - rect.top : rect.right - rect.left;
    std::int32_t unit = 1;
    if (alignTo16) {
        unit = 16;
        length = static_cast<std::int32_t>(std::ceil(static_cast<float>(length) * 0.0625f));
        n = std::min(n, length);
    }
    if (n <= 0 || length <= 0) {
        strips.clear();
        return 0;
    }
    strips.assign(static_cast<std::size_t>(n), rect);
    if (n == 1)
        return 1;
    const float step = static_cast<float>(length) / static_cast<float>(n);
    const std::int32_t start = byRows ? rect.top : rect.left;
    const std::int32_t end = byRows ? rect.bottom : rect.right;
    std::int32_t current = start;
    for (std::int32_t i = 0; i < n; ++i) {
        std::int32_t stripEnd = end;
        if (i != n - 1) {
            const auto units = static_cast<std::int64_t>(std::floor(static_cast<float>(i + 1) * step));
            stripEnd = static_cast<std::int32_t>(std::min<std::int64_t>(start + unit * units, end));
        }
        IntRect& strip = strips[static_cast<std::size_t>(i)];
        if (byRows) {
            strip.top = current;
            strip.bottom = stripEnd;
        } else {
            strip.left = current;
            strip.right = stripEnd;
        }
        current = stripEnd;
    }
    return n;
}

std::int32_t GetProcessorCount() { return std::max(1, platform::ProcessorCount()); }

bool IsCPUFeatureSupported(std::int32_t mask)
{
    return (static_cast<std::uint32_t>(mask) & platform::ProcessorFeatures()) != 0;
}

platform::ThreadId GetMainThreadId() { return g_mainThreadId.load(std::memory_order_relaxed); }

void SetMainThreadId(platform::ThreadId id) { g_mainThreadId.store(id, std::memory_order_relaxed); }
