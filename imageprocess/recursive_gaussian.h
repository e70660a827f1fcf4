// The processor-side Gaussian blur: Young and van Vliet's third-order recursive filter, run
// forwards and backwards along every row and then every column of a rectangle. Each pass
// writes its result transposed, so the second pass reads rows again. Its cost per pixel does
// not depend on the radius.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/image_data_info.h"
#include "foundation/tile_runner.h"

namespace ImageProcess {

// How a blur radius becomes the filter: the warm-up length t = ceil(radius) (rows and
// columns read beyond the rectangle, and the run-in of every line), sigma = radius / 4 (at
// least 0.025) and the normalised recursion coefficients, B + b1 + b2 + b3 = 1.
struct GaussianCoefficients {
    std::int32_t t = 0;
    double sigma = 0.0;
    double q = 0.0;
    double B = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
};
GaussianCoefficients ComputeGaussianCoefficients(float radius);

// What every worker of one pass reads.
struct OFGB_PASS_DATA {
    const CImageDataInfo* source = nullptr; // the image the pass reads its lines from
    IntRect rectangle;                      // left: first output position; top: line offset
    std::int32_t t = 0;
    double B = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    CSharedRuns* columns = nullptr; // the destination's columns, taken piece by piece; null: the strip's
};

// The run buffer of one worker's groups, 64-byte aligned: a worker thread keeps its block for
// later passes (up to a few megabytes), so that a pass does not start on freshly cleared pages.
// Null data when memory runs out.
class OFGBRunBuffer {
public:
    explicit OFGBRunBuffer(std::size_t bytes);
    ~OFGBRunBuffer();
    OFGBRunBuffer(const OFGBRunBuffer&) = delete;
    OFGBRunBuffer& operator=(const OFGBRunBuffer&) = delete;
    double* Data() const { return data_; }

private:
    double* data_ = nullptr;
    bool kept_ = false;
};

// The bytes the worker threads keep in their run buffers, all threads together: each keeps
// its block until it ends (the tile runner's idle threads end with strip_threads::ReleaseIdle).
std::size_t KeptRunBufferBytes();

// Blurs the rectangle (x, y) + destination size of `source` into the whole destination, which
// has the source's channels and bytes per channel. Note the order: destination first. False,
// destination untouched, when the rectangle does not lie inside the source, the formats differ,
// the radius is negative or not finite, or memory runs out. The progress callback, when given,
// is called once with (1, 2) between the passes.
bool OFGBImage(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x, std::int32_t y, float radius,
               TileProgressCallback progress);

// The first pass of OFGBImage on its own: source rows [firstRow, firstRow + rows) filtered
// along their length as for a rectangle of columns [left, left + transposed.height), column j
// of `transposed` holding row firstRow + j in the samples' type; its other columns stay as
// they are. Each row comes out as OFGBImage filters it for any rectangle of those columns.
// False, `transposed` untouched, for the cases OFGBImage refuses, rows or columns that do not
// lie inside the source, or more rows than `transposed` has columns.
bool OFGBRowPass(CImageDataInfo& transposed, const CImageDataInfo& source, std::int32_t left, std::int32_t firstRow,
                 std::int32_t rows, float radius);

// The workers, by sample type and instruction set; OFGBImage picks the AVX-512 ones when the
// processor has the AVX-512 foundation (feature bit 0x400), for 8- and 16-bit samples those
// that use its byte and word instructions when it also has them (feature bit 0x800), else the
// AVX ones when it has AVX (feature bit 0x80). Every set gives the same output bit for bit.
std::remove_pointer_t<TileWorker> OFGBWorker8_SSE, OFGBWorker16_SSE, OFGBWorkerF_SSE;
std::remove_pointer_t<TileWorker> OFGBWorker8_AVX, OFGBWorker16_AVX, OFGBWorkerF_AVX;
std::remove_pointer_t<TileWorker> OFGBWorker8_AVX512, OFGBWorker16_AVX512, OFGBWorkerF_AVX512;
std::remove_pointer_t<TileWorker> OFGBWorker8_AVX512BW, OFGBWorker16_AVX512BW;

} // namespace ImageProcess
