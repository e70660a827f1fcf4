// The chain's runner: preparation of the entries, the worker threads with their per-entry
// barrier, and the dispatch of entries and pixels to the kernel families.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/selected_region.h"
#include "foundation/strip_threads.h"
#include "foundation/tile_runner.h"
#include "imageprocess/pixel_op_rows.h"
#include "imageprocess/pixel_ops.h"
#include "platform/thread/event.h"
#include "platform/thread/thread.h"

namespace ImageProcess {

using namespace pixel_ops;

namespace {

enum class Family { None, Tone, Adjust, Skin, Feature };

Family FamilyOf(std::int32_t type)
{
    switch (type) {
    case PIXEL_OP_ADJUST:
    case PIXEL_OP_WHITE_BALANCE: return Family::Adjust;
    case PIXEL_OP_BRIGHTNESS:
    case PIXEL_OP_DARKEN:
    case PIXEL_OP_CONTRAST:
    case PIXEL_OP_SATURATION:
    case PIXEL_OP_REDEYE:
    case PIXEL_OP_CHEEK:
    case PIXEL_OP_SHADOWS:
    case PIXEL_OP_FILL:
    case PIXEL_OP_COLOR_BALANCE: return Family::Tone;
    case PIXEL_OP_SKIN: return Family::Skin;
    case PIXEL_OP_DETAIL:
    case PIXEL_OP_LIPS:
    case PIXEL_OP_IRIS:
    case PIXEL_OP_EYE_WHITES:
    case PIXEL_OP_TEETH: return Family::Feature;
    default: return Family::None;
    }
}

bool PrepareAmount(PIXEL_OP_AMOUNT_PARAM& p)
{
    p.amount = std::clamp(p.amount, p.nonNegative ? 0 : -1000, 1000);
    if (p.amount == 0)
        return false;
    p.rest = 1000 - std::abs(p.amount);
    return true;
}

bool PrepareRedEye(PIXEL_OP_REDEYE_PARAM& p)
{
    p.amount = std::clamp(p.amount, 0, 100);
    if (p.amount == 0)
        return false;
    p.rest = 100 - p.amount;
    return true;
}

bool PrepareCheek(PIXEL_OP_CHEEK_PARAM& p)
{
    p.saturation = std::clamp(p.saturation, -1000, 1000);
    p.hueShift = std::clamp(p.hueShift, -1000, 1000);
    if (p.saturation == 0 && p.hueShift == 0)
        return false;
    p.rest = 1000 - std::abs(p.saturation);
    p.hueShift = p.hueShift * 3641 / 1000;
    return true;
}

bool PrepareFill(PIXEL_OP_FILL_PARAM& p)
{
    if (!(p.opacity > 0))
        return false;
    const auto to8 = [](double v) { return static_cast<std::uint8_t>(std::lrint(v * 255.0)); };
    const auto to16 = [](double v) { return static_cast<std::uint16_t>(std::lrint(v * 65535.0)); };
    p.blue8 = to8(p.blue);
    p.green8 = to8(p.green);
    p.red8 = to8(p.red);
    p.blue16 = to16(p.blue);
    p.green16 = to16(p.green);
    p.red16 = to16(p.red);
    p.opacity16 = to16(p.opacity);
    return true;
}

// A detail or map image that cannot be read is dropped with its position.
template <typename Param>
void CheckSideImage(Param& p)
{
    if (p.image && !p.image->IsValid(true)) {
        p.image = nullptr;
        p.x = 0;
        p.y = 0;
    }
}

bool PrepareDetail(PIXEL_OP_DETAIL_PARAM& p)
{
    CheckSideImage(p);
    p.amount = std::clamp(p.amount, -1000, 1000);
    if (p.amount == 0)
        return false;
    p.rest = 1000 - std::abs(p.amount);
    return true;
}

bool PrepareWhites(PIXEL_OP_WHITES_PARAM& p)
{
    CheckSideImage(p);
    if (p.amount < 1) {
        p.amount = std::max(p.amount, -1000);
        return false;
    }
    p.amount = std::min(p.amount, 1000);
    if (!p.whitesCurve8 || !p.whitesCurve16)
        return false;
    p.rest = 1000 - p.amount;
    return true;
}

bool PrepareTeeth(PIXEL_OP_TEETH_PARAM& p)
{
    p.whiten = std::clamp(p.whiten, 0, 1000);
    p.brighten = std::clamp(p.brighten, 0, 1000);
    if (p.whiten == 0 && p.brighten == 0)
        return false;
    p.whitenRest = 1000 - p.whiten;
    p.brightenRest = 1000 - p.brighten;
    return true;
}

template <typename Param>
Param& Record(const PIXEL_OP& op)
{
    return *static_cast<Param*>(op.param);
}

} // namespace

bool PreparePixelOp(const PIXEL_OP& op)
{
    if (!op.param || !GetPrecalcData())
        return false;
    switch (op.type) {
    case PIXEL_OP_ADJUST: return PrepareAdjust(Record<PIXEL_OP_ADJUST_PARAM>(op));
    case PIXEL_OP_BRIGHTNESS:
    case PIXEL_OP_DARKEN:
    case PIXEL_OP_CONTRAST:
    case PIXEL_OP_SATURATION:
    case PIXEL_OP_SHADOWS: return PrepareAmount(Record<PIXEL_OP_AMOUNT_PARAM>(op));
    case PIXEL_OP_WHITE_BALANCE: return PrepareWhiteBalance(Record<PIXEL_OP_WB_PARAM>(op));
    case PIXEL_OP_DETAIL: return PrepareDetail(Record<PIXEL_OP_DETAIL_PARAM>(op));
    case PIXEL_OP_REDEYE: return PrepareRedEye(Record<PIXEL_OP_REDEYE_PARAM>(op));
    case PIXEL_OP_SKIN: return PrepareSkin(Record<PIXEL_OP_SKIN_PARAM>(op));
    case PIXEL_OP_CHEEK: return PrepareCheek(Record<PIXEL_OP_CHEEK_PARAM>(op));
    case PIXEL_OP_LIPS: return PrepareLips(Record<PIXEL_OP_LIPS_PARAM>(op));
    case PIXEL_OP_IRIS: return PrepareIris(Record<PIXEL_OP_IRIS_PARAM>(op));
    case PIXEL_OP_EYE_WHITES: return PrepareWhites(Record<PIXEL_OP_WHITES_PARAM>(op));
    case PIXEL_OP_TEETH: return PrepareTeeth(Record<PIXEL_OP_TEETH_PARAM>(op));
    case PIXEL_OP_FILL: return PrepareFill(Record<PIXEL_OP_FILL_PARAM>(op));
    case PIXEL_OP_COLOR_BALANCE: return PrepareColorBalance(Record<PIXEL_OP_BALANCE_PARAM>(op));
    default: return false; // type 6 and unknown types
    }
}

void ApplyPixelOp16(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x, std::int32_t y,
                    const PIXEL_OP& op)
{
    switch (FamilyOf(op.type)) {
    case Family::Tone: TonePixel16(red, green, blue, x, y, op); break;
    case Family::Adjust: AdjustPixel16(red, green, blue, x, y, op); break;
    case Family::Skin: SkinPixel16(red, green, blue, x, y, op); break;
    case Family::Feature: FeaturePixel16(red, green, blue, x, y, op); break;
    case Family::None: break;
    }
}

void ApplyPixelOp8(std::uint32_t& red, std::uint32_t& green, std::uint32_t& blue, std::int32_t x, std::int32_t y,
                   const PIXEL_OP& op)
{
    switch (FamilyOf(op.type)) {
    case Family::Tone: TonePixel8(red, green, blue, x, y, op); break;
    case Family::Adjust: AdjustPixel8(red, green, blue, x, y, op); break;
    case Family::Skin: SkinPixel8(red, green, blue, x, y, op); break;
    case Family::Feature: FeaturePixel8(red, green, blue, x, y, op); break;
    case Family::None: break;
    }
}

namespace {

bool RunFamilyRows(const PIXEL_OP& op, const ROWS& rows, bool sixteen)
{
    switch (FamilyOf(op.type)) {
    case Family::Tone: return sixteen ? ToneRows16(op, rows) : ToneRows8(op, rows);
    case Family::Adjust: return sixteen ? AdjustRows16(op, rows) : AdjustRows8(op, rows);
    case Family::Skin: return sixteen ? SkinRows16(op, rows) : SkinRows8(op, rows);
    case Family::Feature: return sixteen ? FeatureRows16(op, rows) : FeatureRows8(op, rows);
    case Family::None: break;
    }
    return true;
}

bool RunEntryRows(std::int32_t height, std::int32_t channels, std::int32_t stride, unsigned char* pixels,
                  const IntRect& band, const PIXEL_OP& op, TileProgressCallback progress, bool sixteen,
                  std::atomic<std::int32_t>* next = nullptr, std::int32_t sharers = 1)
{
    ROWS rows;
    rows.height = height;
    rows.channels = channels;
    rows.stride = stride;
    rows.pixels = pixels;
    rows.band = band;
    rows.region = op.region;
    rows.progress = progress;
    rows.next = next;
    rows.sharers = sharers;
    return RunFamilyRows(op, rows, sixteen);
}

} // namespace

bool ApplyPixelOpRows16(std::int32_t height, std::int32_t channels, std::int32_t stride, unsigned char* pixels,
                        const IntRect& band, const PIXEL_OP& op, TileProgressCallback progress)
{
    return RunEntryRows(height, channels, stride, pixels, band, op, progress, true);
}

bool ApplyPixelOpRows8(std::int32_t height, std::int32_t channels, std::int32_t stride, unsigned char* pixels,
                       const IntRect& band, const PIXEL_OP& op, TileProgressCallback progress)
{
    return RunEntryRows(height, channels, stride, pixels, band, op, progress, false);
}

// One worker of one call. The barrier events belong to the call: barrier[i * workers + k]
// is set by worker k when its share of entry i is done.
struct PIXEL_OP_WORKER {
    std::int32_t index = 0;
    std::int32_t workers = 1;
    platform::Event done{true, false};
    bool result = true;
    CImageDataInfo* image = nullptr;
    const std::vector<PIXEL_OP>* entries = nullptr;
    std::vector<IntRect> bands;
    TileProgressCallback progress = nullptr;
    std::vector<std::unique_ptr<platform::Event>>* barrier = nullptr;
    // Several workers: they share each entry's rows (shared[i]) in chunks, taking the next
    // chunk as they finish one, so that no worker waits at the barrier for a band richer in
    // work, or slower to run, than its own. Worker 0 of a one-entry call with progress first
    // runs its own band (bands[0]), whose rows it reports, and then shares the rest. Null: the
    // one worker runs its bands.
    const std::vector<IntRect>* shared = nullptr;
    std::vector<std::atomic<std::int32_t>>* nextRow = nullptr;
};

void PixelOpBandWorker(PIXEL_OP_WORKER* worker)
{
    CImageDataInfo& image = *worker->image;
    const std::vector<PIXEL_OP>& entries = *worker->entries;
    const bool sixteen = image.bytesPerChannel == 2;
    const auto count = static_cast<std::int32_t>(entries.size());
    const auto runRows = [&](std::int32_t i, const IntRect& rows, TileProgressCallback progress,
                             std::atomic<std::int32_t>* next, std::int32_t sharers) {
        try {
            return RunEntryRows(image.height, image.channels, image.stride, image.GetData(), rows,
                                entries[static_cast<std::size_t>(i)], progress, sixteen, next, sharers);
        } catch (...) {
            return false;
        }
    };
    const auto run = [&](std::int32_t i, TileProgressCallback progress) {
        const auto k = static_cast<std::size_t>(i);
        if (worker->nextRow == nullptr)
            return runRows(i, worker->bands[k], progress, nullptr, 1);
        bool result = true;
        if (progress != nullptr && count == 1 && !runRows(i, worker->bands[k], progress, nullptr, 1))
            result = false;
        const IntRect& rows = (*worker->shared)[k];
        if (rows.Height() > 0 && !runRows(i, rows, nullptr, &(*worker->nextRow)[k], worker->workers))
            result = false;
        return result;
    };

    if (count == 1) {
        if (!run(0, worker->progress))
            worker->result = false;
        return;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (!run(i, nullptr))
            worker->result = false;
        if (worker->progress)
            worker->progress(static_cast<std::uint32_t>(i + 1), static_cast<std::uint32_t>(count));
        if (worker->barrier) {
            // No worker starts entry i + 1 before every band of entry i is done.
            std::vector<std::unique_ptr<platform::Event>>& events = *worker->barrier;
            const std::size_t first = static_cast<std::size_t>(i) * static_cast<std::size_t>(worker->workers);
            events[first + static_cast<std::size_t>(worker->index)]->Set();
            std::vector<platform::Event*> entryEvents;
            entryEvents.reserve(static_cast<std::size_t>(worker->workers));
            for (std::int32_t k = 0; k < worker->workers; ++k)
                entryEvents.push_back(events[first + static_cast<std::size_t>(k)].get());
            platform::WaitForAll(entryEvents, -1);
        }
    }
}

} // namespace ImageProcess

namespace {

using ImageProcess::PIXEL_OP;
using ImageProcess::PIXEL_OP_WORKER;

constexpr std::int32_t kMaxWorkerCount = 16;

std::int32_t WorkerCount()
{
    std::int32_t n = std::max(1, GetProcessorCount());
    if (n > 1 && platform::CurrentThreadId() != GetMainThreadId())
        --n;
    return std::min(n, kMaxWorkerCount);
}

// What the worker threads share; it goes only when the caller and every thread are done.
struct PIXEL_OP_CALL {
    std::vector<PIXEL_OP> entries;
    std::vector<IntRect> shared;
    std::vector<std::atomic<std::int32_t>> nextRow;
    std::vector<std::unique_ptr<platform::Event>> barrier;
    std::vector<std::unique_ptr<PIXEL_OP_WORKER>> workers;
};

// Band k of n of the rows top..bottom.
IntRect Band(const IntRect& rect, std::int32_t k, std::int32_t n)
{
    const float step = static_cast<float>(rect.bottom - rect.top) / static_cast<float>(n);
    const auto bottomOf = [&](std::int32_t i) {
        if (i == n - 1)
            return rect.bottom;
        return std::min(rect.top + static_cast<std::int32_t>(std::floor(static_cast<float>(i + 1) * step)),
                        rect.bottom);
    };
    IntRect band = rect;
    band.top = k == 0 ? rect.top : bottomOf(k - 1);
    band.bottom = bottomOf(k);
    return band;
}

bool RunOnThreads(CImageDataInfo& image, std::vector<PIXEL_OP>&& kept, const std::vector<IntRect>& rects,
                  std::int32_t n, TileProgressCallback progress)
{
    // Everything the workers touch exists before the first one starts.
    auto call = std::make_shared<PIXEL_OP_CALL>();
    call->entries = std::move(kept);
    const std::size_t count = call->entries.size();
    // Worker 0 of a one-entry call with progress keeps its band; the workers share the rest.
    call->shared = rects;
    if (count == 1 && progress != nullptr)
        call->shared[0].top = Band(rects[0], 0, n).bottom;
    call->nextRow = std::vector<std::atomic<std::int32_t>>(count);
    call->barrier.reserve(count * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < count * static_cast<std::size_t>(n); ++i)
        call->barrier.push_back(std::make_unique<platform::Event>(true, false));
    for (std::int32_t k = 0; k < n; ++k) {
        auto worker = std::make_unique<PIXEL_OP_WORKER>();
        worker->index = k;
        worker->workers = n;
        worker->image = &image;
        worker->entries = &call->entries;
        worker->progress = k == 0 ? progress : nullptr;
        worker->barrier = &call->barrier;
        for (const IntRect& rect : rects)
            worker->bands.push_back(Band(rect, k, n));
        worker->shared = &call->shared;
        worker->nextRow = &call->nextRow;
        call->workers.push_back(std::move(worker));
    }

    // Highest index first. A worker that cannot be started would leave the others waiting at
    // its barriers: its events are set for it, it counts as failed, and the call fails.
    const int priority = platform::CurrentThreadPriority();
    bool allStarted = true;
    std::vector<platform::Event*> done;
    done.reserve(static_cast<std::size_t>(n)); // nothing may throw once a worker runs
    for (std::int32_t k = n - 1; k >= 0; --k) {
        PIXEL_OP_WORKER* worker = call->workers[static_cast<std::size_t>(k)].get();
        bool started = false;
        if (allStarted) {
            try {
                started = strip_threads::Start(
                    priority, [call, worker] { ImageProcess::PixelOpBandWorker(worker); },
                    [call, worker] { worker->done.Set(); });
            } catch (...) {
                started = false;
            }
        }
        if (started) {
            done.push_back(&worker->done);
            continue;
        }
        allStarted = false;
        worker->result = false;
        for (std::size_t i = 0; i < count; ++i)
            call->barrier[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)]->Set();
    }
    platform::WaitForAll(done, -1);
    bool result = allStarted;
    for (const auto& worker : call->workers)
        result = result && worker->result;
    return result;
}

} // namespace

bool CImageDataInfo::ApplyPixelOps(const PIXEL_OP* ops, std::int32_t count, TileProgressCallback progress)
{
    // Kernels exist for 8- and 16-bit samples only: a float image is refused, not misread.
    if (!IsValid(true) || (bytesPerChannel != 1 && bytesPerChannel != 2) || !ops || count < 1)
        return false;
    try {
        const IntRect whole{0, 0, width, height};
        std::vector<PIXEL_OP> kept;
        std::vector<IntRect> rects;
        for (std::int32_t i = 0; i < count; ++i) {
            const PIXEL_OP& op = ops[i];
            IntRect rect = whole;
            if (op.region) {
                const CSelectedRegion& region = *op.region;
                if (!region.IsValid() || region.mask.channels != 1 || region.mask.bytesPerChannel != 2)
                    continue;
                if (!IntersectIntRect(rect, region.GetRect(), whole))
                    continue;
            }
            if (!ImageProcess::PreparePixelOp(op))
                continue;
            kept.push_back(op);
            rects.push_back(rect);
        }
        if (kept.empty())
            return true;

        const std::int32_t n = WorkerCount();
        if (n == 1) {
            PIXEL_OP_WORKER worker;
            worker.image = this;
            worker.entries = &kept;
            worker.bands = rects;
            worker.progress = progress;
            ImageProcess::PixelOpBandWorker(&worker);
            return worker.result;
        }
        return RunOnThreads(*this, std::move(kept), rects, n, progress);
    } catch (...) {
        return false;
    }
}
