// The processor-side Gaussian blur: Young and van Vliet's third-order recursive filter, run
// forwards and backwards along every row and then every column of a rectangle. Both passes
// read and write rows in order and share the rows among the workers alike, so each worker
// keeps to its own rows, as a copy would. Its cost per pixel does not depend on the radius.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The most row strips the column pass splits its rows into.
constexpr std::int32_t kMaxWaveStrips = 16;

// One row strip of the column pass. Its recursions start from the state the strip above left
// (forward run) and below left (backward run), a block of adjacent samples of every row at a
// time; the counters say how many blocks' states each run has handed on.
struct OFGBWaveStrip {
    std::int32_t top = 0, bottom = 0;          // destination rows
    std::atomic<bool> held{false};             // a worker has taken the strip
    std::atomic<std::int32_t> forwardDone{0};  // blocks whose forward state is in forwardStates
    std::atomic<std::int32_t> backwardDone{0}; // blocks whose backward state is in backwardStates
    std::int32_t nextForward = 0, nextBackward = 0; // used only by the worker holding the strip
    double* forwardStates = nullptr;           // per block, its last three forward values
    double* backwardStates = nullptr;          // per block, its last three backward values
    double* runs = nullptr;                    // a ring of forward runs, one per block in flight
    std::int32_t ring = 0;                     // runs in the ring: a block waits for every strip below
    std::size_t runEntries = 0;                // positions per run
};

// The column pass's strips and storage, shared by its workers. A worker takes the strip of its
// own number and works on every strip it holds as their neighbours hand on states; one that
// waits on a strip nobody has taken takes it too, so that the pass ends however many of its
// threads run.
struct OFGBWaves {
    std::int32_t count = 0;        // strips
    std::int32_t blocks = 0;       // blocks of blockSamples samples across a row
    std::int32_t blockSamples = 0; // four registers of the instruction set's doubles
    std::unique_ptr<OFGBWaveStrip[]> strips;
};

// What every worker of one pass reads.
struct OFGB_PASS_DATA {
    const CImageDataInfo* source = nullptr; // the image the pass reads its lines from
    IntRect rectangle;                      // left: first output position; top: line offset
    std::int32_t t = 0;
    double B = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    OFGBWaves* waves = nullptr;             // the column pass's strips; null in the row pass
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

// Blurs the rectangle (x, y) + destination size of `source` into the whole destination, which
// has the source's channels and bytes per channel. Note the order: destination first. False,
// destination untouched, when the rectangle does not lie inside the source, the formats differ,
// the radius is negative or not finite, or memory runs out. The progress callback, when given,
// is called once with (1, 2) between the passes.
bool OFGBImage(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x, std::int32_t y, float radius,
               TileProgressCallback progress);

// The workers, by sample type and instruction set; OFGBImage picks the AVX-512 ones when the
// processor has the AVX-512 foundation (feature bit 0x400), else the AVX ones when it has AVX
// (feature bit 0x80). Every set gives the same output bit for bit.
std::remove_pointer_t<TileWorker> OFGBWorker8_SSE, OFGBWorker16_SSE, OFGBWorkerF_SSE;
std::remove_pointer_t<TileWorker> OFGBWorker8_AVX, OFGBWorker16_AVX, OFGBWorkerF_AVX;
std::remove_pointer_t<TileWorker> OFGBWorker8_AVX512, OFGBWorker16_AVX512, OFGBWorkerF_AVX512;

} // namespace ImageProcess
