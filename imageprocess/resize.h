// Resampling of 1-, 3- and 4-channel images with 8- or 16-bit samples to a new size, by one
// of seven methods. The image function checks and allocates; the twin kernels work on raw
// buffers (a negative source stride means bottom-up rows), build per-axis weight tables once
// per call and run a row worker through the tile runner. The separable methods filter each
// source row along x once (into samples of the image's type, rounded like any output) and
// then each output row along y from those rows; an axis that keeps its length is copied.
// Progress: after each output row of the last strip, (row within the strip, strip height).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "foundation/aligned_array.h"
#include "foundation/image_data_info.h"
#include "foundation/tile_runner.h"

namespace ImageProcess {

// The methods by number; the numbers are the interface.
enum ResampleMethod : std::int32_t {
    RESAMPLE_NEAREST = 0,            // nearest source pixel to the output pixel's centre
    RESAMPLE_BILINEAR_SAMPLED = 1,   // a mirrored bilinear sample at the output pixel's centre
    RESAMPLE_BILINEAR = 2,           // bilinear in both axes at once, 16.16 fixed point
    RESAMPLE_BILINEAR_SEPARABLE = 3, // the same weights, one axis after the other
    RESAMPLE_BOX = 4,                // the mean of the source pixels an output pixel covers
    RESAMPLE_AUTO = 5,               // per axis: 3 up to a scale of 2, else 4
    RESAMPLE_AUTO_LANCZOS = 6,       // per axis: Lanczos-3 when it grows or keeps its size, else as 5
};

// Resamples `source` into `destination` (another image), which takes the new size and the
// source's format. False, destination unchanged, for an invalid source, a size that is not
// positive, an unknown method or float samples; false after a failed pass.
bool ResizeImage(const CImageDataInfo& source, CImageDataInfo& destination, std::int32_t newWidth,
                 std::int32_t newHeight, std::int32_t method, TileProgressCallback progress);

// The kernels. The destination stride is destinationBytes / newHeight and must hold a row.
bool ResampleBuffer8(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                     std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                     std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                     std::int32_t method, TileProgressCallback progress);
bool ResampleBuffer16(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t channels,
                      std::int32_t sourceStride, const unsigned char* sourcePixels, std::int32_t newWidth,
                      std::int32_t newHeight, unsigned char* destinationPixels, std::size_t destinationBytes,
                      std::int32_t method, TileProgressCallback progress);

// Four single-precision lanes as an array element (a bare __m128 loses its attributes as a
// template argument).
struct Float4 {
    __m128 lanes;
};

// The tables of one kernel call. Centres are in source pixel coordinates (pixel centres on
// integers): t(i) = i * scale + (scale - 1) / 2. Fixed-point pairs sum to 65536; Lanczos
// weights are thousandths.
struct ResampleState {
    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    std::int32_t method = 0;   // the method of the pass being run
    bool vertical = false;     // the pass runs along columns
    fast_array<double, 1> xCentres;
    fast_array<double, 1> yCentres;
    fast_array<unsigned int, 1> bilinearXWeights; // method 2: (w0, w1) per output column
    fast_array<unsigned int, 1> bilinearYWeights;
    fast_array<int, 1> bilinearXIndices;          // method 2: (i0, i1) per output column
    fast_array<int, 1> bilinearYIndices;
    fast_array<unsigned int, 1> passWeights;      // method 3: (w0, w1) per output position
    fast_array<int, 1> passOffsets;               // method 3: byte offsets of the two taps
    fast_array<int, 1> boxStarts;                 // method 4
    fast_array<int, 1> boxCounts;
    sse_array<Float4> boxReciprocals;             // 1 / count in every lane
    std::int32_t uniformBox = 0;                  // method 4: n when box i is source pixels [n i, n i + n)
    std::int32_t taps = 0;                        // method 6: 7 once prepared
    fast_array<int, 1> lanczosWeights;            // 7 slots per output position
    fast_array<int, 1> lanczosSums;
    fast_array<float, 1> lanczosReciprocals;      // 1 / sum, rounded to single precision
    fast_array<int, 1> lanczosRanges;             // first and last source index
    // Horizontal Lanczos and boxes of at most 8 samples: each output's weights again in 16
    // bits, 8 slots (a box's samples weigh 1, the slots past its count 0).
    fast_array<std::int16_t, 32> pairWeights;
    bool pairTaps = false;
    bool pairColumns = false; // vertical Lanczos of an enlargement: 16-bit columns in pair products
    // The same pair products sixteen outputs at a time (AVX-512), per block of sixteen outputs
    // from output 16 b: pairWindows[b] is the first source column of a window of 64 samples
    // that holds the taps of all its outputs, and kPairBlockWords words of pairBlocks hold, 32
    // words a row: the window positions of each output's first two taps (words 2d and 2d + 1
    // for output d), the weights of its taps 2p and 2p + 1 (row 1 + p, dword d), and per output
    // dword the weights' sum (or the box's count), the divisor's multiplier (or the box's
    // reciprocal as a float) and shift (see the kernel). Outputs past the last weigh 0. The
    // AVX2 form reads pairWeights; the AVX-512 one, run when the processor has it, these.
    // pairWindowed: the tables are made and every block's taps fit its window (pairNarrow:
    // its first 32 samples).
    static constexpr int kPairBlockWords = 8 * 32;
    fast_array<std::int16_t, 32> pairBlocks;
    fast_array<int, 1> pairWindows;
    bool pairWindowed = false;
    bool pairNarrow = false;
    // Every output's quotient stays below 2^22, where the reciprocal comes within one of the
    // quotient (see the kernels).
    bool lanczosFastQuotients = false;
    // The pass maps every source position to itself (an axis that keeps its length): the
    // rows are copied.
    bool identity = false;

    // Fills the tables of the current method and direction. The offset unit is the pixel's
    // size in bytes (horizontal taps); vertical taps are multiplied by `rowStride` (1: row
    // numbers). False when memory runs out.
    static bool BuildWeights(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t newWidth,
                             std::int32_t newHeight, std::int32_t rowStride, std::int32_t offsetUnit,
                             ResampleState& state);
};

// A separable method (3 to 6) made one output row at a time, for a caller that uses each row
// where it is made instead of keeping the whole image: every row is byte for byte that row of
// ResizeImage's result. The plan holds the weight tables and reads the source, which must
// outlive it; any number of threads may share it, each making its rows through a cursor of
// its own (rows asked in increasing order filter each source row once).
class ResampleRowPlan {
public:
    // False for an invalid source, a size that is not positive, samples other than 8 or 16
    // bits, a method that is not separable, or when memory runs out.
    bool Prepare(const CImageDataInfo& source, std::int32_t width, std::int32_t height, std::int32_t method);
    // The same resampling as `model` (prepared, and outliving this plan) of another source of
    // the model's source size: the model's tables serve both where they can, as they hang on
    // sizes and method alone. False as Prepare.
    bool PrepareLike(const CImageDataInfo& source, const ResampleRowPlan& model);

private:
    friend class ResampleRowCursor;
    bool SetSource(const CImageDataInfo& source);
    const ResampleState& Rows() const { return shared != nullptr ? shared->rows : rows; }
    const ResampleState& Columns() const { return shared != nullptr ? shared->columns : columns; }

    const unsigned char* pixels = nullptr;
    std::int32_t sourceWidth = 0, sourceHeight = 0, sourceStride = 0, channels = 0, bytesPerChannel = 0;
    std::int32_t newWidth = 0, newHeight = 0, method = 0;
    ResampleState rows, columns;
    const ResampleRowPlan* shared = nullptr; // the plan whose tables this one reads
};

class ResampleRowCursor {
public:
    // The plan must be prepared and outlive the cursor.
    explicit ResampleRowCursor(const ResampleRowPlan& plan);
    ~ResampleRowCursor();
    ResampleRowCursor(const ResampleRowCursor&) = delete;
    ResampleRowCursor& operator=(const ResampleRowCursor&) = delete;

    // Pixels [from, to) of output row y into `out`, pixel `from` first (0 <= from < to <= width,
    // 0 <= y < height).
    void Row(std::int32_t y, std::int32_t from, std::int32_t to, void* out);

    struct Maker;

private:
    std::unique_ptr<Maker> maker;
};

// The row workers (TileWorker2): one strip of image A (written) from image B (read).
std::remove_pointer_t<TileWorker2> ResampleRows8, ResampleRows16;

} // namespace ImageProcess
