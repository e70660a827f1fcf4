// The tile runner: pixel work written as a worker over one strip of an image (or of a pair
// of images) runs on every strip at once, one thread per strip, and the call returns true
// only when every strip succeeded.
//
// The work area (the image cut by the optional region) is split into at most 16 strips of
// whole rows or columns on a 16-pixel grid. The thread count is the processor count, one
// fewer off the main thread, at most 16; when it is 1 the worker runs on the calling thread,
// otherwise every strip (even a single one) runs on a thread of its own at the caller's
// priority while the caller waits. Only the last strip's job carries the progress callback.
// A worker must write only inside its own strip (or inside the pieces it takes from a
// CSharedRuns, below); user data is read-only during a run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/image_data_info.h"
#include "platform/thread/thread_id.h"

class CSelectedRegion;

// TileProgressCallback (image_data_info.h) is called by the last strip's worker as it
// advances through its strip.

struct TILE_JOB {
    IntRect strip;                 // the strip, in the image's pixel coordinates
    std::int32_t channels = 0;
    std::int32_t bytesPerPixel = 0;
    std::int32_t width = 0;        // the whole image
    std::int32_t height = 0;
    std::int32_t stride = 0;
    unsigned char* pixels = nullptr; // the image's first row
    const CSelectedRegion* region = nullptr;
    std::int32_t regionShiftX = 0;
    std::int32_t regionShiftY = 0;
    TileProgressCallback progress = nullptr;
    void* userData = nullptr;
};

// The first image's fields as in TILE_JOB; pixel (x, y) of the first image meets pixel
// (x + offsetX, y + offsetY) of the second.
struct TILE_JOB2 : TILE_JOB {
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t channelsB = 0;
    std::int32_t bytesPerPixelB = 0;
    std::int32_t widthB = 0;
    std::int32_t heightB = 0;
    std::int32_t strideB = 0;        // may be negative (bottom-up rows)
    unsigned char* pixelsB = nullptr;
};

// Strip numbers count from 1.
using TileWorker = bool (*)(std::int32_t stripNumber, TILE_JOB* job, std::int32_t width, std::int32_t height,
                            std::int32_t channels, std::int32_t bytesPerPixel, std::int32_t stride,
                            unsigned char* pixels, void* userData, const CSelectedRegion* region,
                            std::int32_t regionShiftX, std::int32_t regionShiftY, TileProgressCallback progress);

using TileWorker2 = bool (*)(std::int32_t stripNumber, TILE_JOB2* job, std::int32_t width, std::int32_t height,
                             std::int32_t channels, std::int32_t bytesPerPixel, std::int32_t stride,
                             unsigned char* pixels, std::int32_t widthB, std::int32_t heightB, std::int32_t channelsB,
                             std::int32_t bytesPerPixelB, std::int32_t strideB, unsigned char* pixelsB,
                             std::int32_t offsetX, std::int32_t offsetY, void* userData, const CSelectedRegion* region,
                             std::int32_t regionShiftX, std::int32_t regionShiftY, TileProgressCallback progress);

// One image; the body is chosen by bytes per channel (2, 4, otherwise 8-bit). The image is
// not validated here; the worker writes through the job's pixel pointer.
bool RunTiled(TileWorker worker, bool byRows, const CImageDataInfo& image, void* userData,
              const CSelectedRegion* region, TileProgressCallback progress);

// Two images; the body is chosen by the pair of bytes per channel.
bool RunTiled2(TileWorker2 worker, bool byRows, const CImageDataInfo& imageA, const CImageDataInfo& imageB,
               std::int32_t offsetX, std::int32_t offsetY, void* userData, const CSelectedRegion* region,
               std::int32_t regionShiftX, std::int32_t regionShiftY, TileProgressCallback progress);

// Raw buffers, split by rows: the first has 4 channels of 2 bytes (bytesPerChannelA 2) or
// of 1 byte (anything else).
bool RunTiledBuffers(TileWorker2 worker, std::int32_t widthA, std::int32_t heightA, std::int32_t bytesPerChannelA,
                     std::int32_t strideA, unsigned char* pixelsA, std::int32_t widthB, std::int32_t heightB,
                     std::int32_t channelsB, std::int32_t bytesPerChannelB, std::int32_t strideB,
                     unsigned char* pixelsB, std::int32_t offsetX, std::int32_t offsetY);

// The region's mask as the first image and `image` as the second, mask pixel (x, y) meeting
// image pixel (region x + x, region y + y). False without running unless both are valid and
// the region lies inside the image.
bool RunTiledInRegion(TileWorker2 worker, const CSelectedRegion& region, const CImageDataInfo& image, void* userData,
                      const CSelectedRegion* clipRegion);

// While one lives, the runs its thread starts keep their strips on that thread, one after
// another: for work too small to repay waking the strip threads, and for work that runs beside
// other work already spread over the processors. Scopes nest; the outermost serial one holds.
class CSerialTiles {
public:
    explicit CSerialTiles(bool serial = true);
    ~CSerialTiles();
    CSerialTiles(const CSerialTiles&) = delete;
    CSerialTiles& operator=(const CSerialTiles&) = delete;

private:
    bool previous;
};

// While one lives, the runs by rows that its thread starts on several threads hand the work
// area's rows out in pieces of `rows` rows, each strip's thread calling the worker for every
// piece it takes (job strip: the piece across the strip's width; no progress) until none is
// left, instead of once for its strip. The thread of the strip that carries the progress
// reports, after each of its pieces and once more when none is left, the rows of all pieces
// done so far out of the area's. For workers whose rows differ in cost, or that run
// while the processors differ in speed; a worker that keeps results per strip number must not
// run so. Scopes nest; the innermost holds.
class CSharedTileRows {
public:
    // Rows per piece for ordinary row workers: pieces that keep every thread busy to the end
    // and cost little to take.
    static constexpr std::int32_t kPieceRows = 16;

    explicit CSharedTileRows(std::int32_t rows);
    ~CSharedTileRows();
    CSharedTileRows(const CSharedTileRows&) = delete;
    CSharedTileRows& operator=(const CSharedTileRows&) = delete;

private:
    std::int32_t previous;
};

// The work of one run handed out in pieces: each worker takes the next piece of [first, end)
// not yet taken, until none is left, in place of working through its own strip. Workers on
// slower or busier processors then take fewer pieces, and no run waits on its slowest strip.
// A worker that takes pieces writes only inside the pieces it took.
class CSharedRuns {
public:
    CSharedRuns(std::int32_t first, std::int32_t end, std::int32_t piece);
    CSharedRuns(const CSharedRuns&) = delete;
    CSharedRuns& operator=(const CSharedRuns&) = delete;
    // The next piece [from, to); false when none is left. Any thread may call it.
    bool Take(std::int32_t& from, std::int32_t& to);

private:
    std::atomic<std::int64_t> next;
    std::int64_t end;
    std::int32_t piece;
};

// Runs task(0) .. task(count - 1), each once, side by side: on as many strip threads as a run
// would use, each thread taking the next task not yet begun, with every run a task starts kept
// on its own thread. A single task, or a caller with a single thread, runs the tasks itself
// in turn, their runs as usual. Returns when all are done; the first exception a task threw is
// thrown again then (the other tasks still run). A task must touch nothing another task writes.
void RunSideBySide(std::int32_t count, const std::function<void(std::int32_t)>& task);

// The bodies, for callers that know the depths already.
bool RunTiledImage8(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height, std::int32_t channels,
                    std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion* region,
                    TileProgressCallback progress);
bool RunTiledImage16(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height, std::int32_t channels,
                     std::int32_t stride, unsigned char* pixels, void* userData, const CSelectedRegion* region,
                     TileProgressCallback progress);
bool RunTiledImageFloat(TileWorker worker, bool byRows, std::int32_t width, std::int32_t height,
                        std::int32_t channels, std::int32_t stride, unsigned char* pixels, void* userData,
                        const CSelectedRegion* region, TileProgressCallback progress);

#define MORVANE_TILE_BODY2(name)                                                                                      \
    bool name(TileWorker2 worker, bool byRows, std::int32_t widthA, std::int32_t heightA, std::int32_t channelsA,     \
              std::int32_t strideA, unsigned char* pixelsA, std::int32_t widthB, std::int32_t heightB,                \
              std::int32_t channelsB, std::int32_t strideB, unsigned char* pixelsB, std::int32_t offsetX,             \
              std::int32_t offsetY, void* userData, const CSelectedRegion* region, std::int32_t regionShiftX,        \
              std::int32_t regionShiftY, TileProgressCallback progress)
MORVANE_TILE_BODY2(RunTiled8x8);
MORVANE_TILE_BODY2(RunTiled8x16);
MORVANE_TILE_BODY2(RunTiled8xFloat);
MORVANE_TILE_BODY2(RunTiled16x8);
MORVANE_TILE_BODY2(RunTiled16x16);
MORVANE_TILE_BODY2(RunTiled16xFloat);
MORVANE_TILE_BODY2(RunTiledFloatx8);
MORVANE_TILE_BODY2(RunTiledFloatx16);
MORVANE_TILE_BODY2(RunTiledFloatxFloat);
#undef MORVANE_TILE_BODY2

// Cuts `rect` into at most n strips of rows (or columns), on a 16-pixel grid from the
// rectangle's start when `alignTo16`; returns the number of strips.
std::int32_t SplitRectIntoStrips(const IntRect& rect, std::int32_t n, bool alignTo16, std::vector<IntRect>& strips,
                                 bool byRows);

// Logical processors, at least 1.
std::int32_t GetProcessorCount();
// Whether any bit of `mask` is in the processor-feature mask (0x20 SSE4.1, 0x80 AVX, ...).
bool IsCPUFeatureSupported(std::int32_t mask);

// The thread that runs the window loop; runs from it may use every processor. Taken on the
// thread that runs the static initialisers; the start-up code may set it again.
platform::ThreadId GetMainThreadId();
void SetMainThreadId(platform::ThreadId id);
