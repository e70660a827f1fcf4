#include "imageprocess/recursive_gaussian.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/aligned_array.h"
#include "foundation/diagnostics.h"
#include "imageprocess/kept_images.h"
#include "imageprocess/recursive_gaussian_kernel.h"
#include "platform/system/processor.h"

namespace ImageProcess {
namespace {

// Larger runs get a block of their own for the pass, so no thread holds on to much.
constexpr std::size_t kKeptRunBufferBytes = std::size_t{4} << 20;

// Below this many samples a blur runs on the calling thread: on the machines measured, a
// one-channel mask of about 800 x 800 took as long on one thread as on eight.
constexpr std::int64_t kSerialBlurSamples = std::int64_t{1} << 19;

// The byte-and-word workers also take 256-bit values in all 32 registers (the vector-length
// extension).
bool HasAVX512WordWorkers()
{
    return platform::HasProcessorFeatures(platform::kFeatureAVX512F | platform::kFeatureAVX512BW |
                                          platform::kFeatureAVX512VL);
}

std::atomic<std::size_t> g_keptRunBufferBytes{0};

struct KeptRunBuffer {
    void* block = nullptr;
    std::size_t bytes = 0;
    bool inUse = false;
    void Keep(void* newBlock, std::size_t newBytes)
    {
        AlignedFree64(block);
        g_keptRunBufferBytes -= bytes;
        block = newBlock;
        bytes = newBytes;
        g_keptRunBufferBytes += bytes;
    }
    ~KeptRunBuffer() { Keep(nullptr, 0); }
};
thread_local KeptRunBuffer t_keptRunBuffer;

} // namespace

OFGBRunBuffer::OFGBRunBuffer(std::size_t bytes)
{
    KeptRunBuffer& kept = t_keptRunBuffer;
    if (bytes <= kKeptRunBufferBytes && !kept.inUse) {
        if (kept.bytes < bytes) {
            kept.Keep(nullptr, 0);
            void* block = AlignedAlloc64(bytes);
            kept.Keep(block, block != nullptr ? bytes : 0);
        }
        if (kept.block != nullptr) {
            kept.inUse = true;
            kept_ = true;
            data_ = static_cast<double*>(kept.block);
            return;
        }
    }
    data_ = static_cast<double*>(AlignedAlloc64(bytes));
}

std::size_t KeptRunBufferBytes() { return g_keptRunBufferBytes.load(); }

OFGBRunBuffer::~OFGBRunBuffer()
{
    if (kept_)
        t_keptRunBuffer.inUse = false;
    else
        AlignedFree64(data_);
}

GaussianCoefficients ComputeGaussianCoefficients(float radius)
{
    GaussianCoefficients c;
    c.t = static_cast<std::int32_t>(std::ceil(radius));
    // Sigma is a quarter of the radius: the Gaussian has fallen to e^-8 at the radius, so
    // ceil(radius) serves as margin and warm-up. Computed in single precision on purpose.
    c.sigma = static_cast<double>(0.25f * std::max(radius, 0.1f));
    const double sigma = c.sigma;
    if (sigma >= 2.5)
        c.q = 0.98711 * sigma - 0.96330;
    else if (sigma >= 0.5)
        c.q = 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    else
        c.q = static_cast<double>(0.1147705f); // the value at sigma 0.5: every radius below 2 blurs alike
    const double q = c.q, q2 = q * q, q3 = q2 * q;
    const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    c.b1 = (2.44413 * q + 2.85619 * q2 + 1.26661 * q3) / b0;
    c.b2 = -(1.4281 * q2 + 1.26661 * q3) / b0;
    c.b3 = 0.422205 * q3 / b0;
    c.B = 1.0 - (c.b1 + c.b2 + c.b3);
    return c;
}


namespace {

// The worker for the processor and the sample size.
TileWorker PickWorker(int bytes)
{
    const TileWorker workers[4][3] = {{OFGBWorker8_SSE, OFGBWorker16_SSE, OFGBWorkerF_SSE},
                                      {OFGBWorker8_AVX, OFGBWorker16_AVX, OFGBWorkerF_AVX},
                                      {OFGBWorker8_AVX512, OFGBWorker16_AVX512, OFGBWorkerF_AVX512},
                                      {OFGBWorker8_AVX512BW, OFGBWorker16_AVX512BW, OFGBWorkerF_AVX512}};
    int isa = 0;
    if (IsCPUFeatureSupported(0x400))
        isa = HasAVX512WordWorkers() ? 3 : 2;
    else if (IsCPUFeatureSupported(0x80))
        isa = 1;
    return workers[isa][bytes == 4 ? 2 : bytes - 1];
}

// The columns of each pass go to the workers in pieces of whole groups of every kind and of
// whole cache lines of the destination rows.
std::int32_t ColumnPiece(const CImageDataInfo& source)
{
    return std::max(64, 128 / (source.channels * source.bytesPerChannel));
}

bool FormatsMatch(const CImageDataInfo& destination, const CImageDataInfo& source)
{
    if (!source.IsValid(true) || !destination.IsValid(true) || destination.channels != source.channels ||
        destination.bytesPerChannel != source.bytesPerChannel)
        return false;
    const int bytes = source.bytesPerChannel;
    return bytes == 1 || bytes == 2 || bytes == 4;
}

// Radii beyond this would need gigabytes of run buffer per line and blur to a flat colour.
bool RadiusUsable(float radius)
{
    return radius >= 0.0f && radius <= 1.0e6f;
}

OFGB_PASS_DATA RowPassData(const CImageDataInfo& source, const GaussianCoefficients& c, std::int32_t left,
                           std::int32_t firstRow)
{
    OFGB_PASS_DATA pass;
    pass.source = &source;
    // The first line is top - t, held to 0: top = firstRow + t gives firstRow itself.
    pass.rectangle = IntRect{left, firstRow + c.t, 0, 0};
    pass.t = c.t;
    pass.B = c.B;
    pass.b1 = c.b1;
    pass.b2 = c.b2;
    pass.b3 = c.b3;
    return pass;
}

} // namespace

bool OFGBRowPass(CImageDataInfo& transposed, const CImageDataInfo& source, std::int32_t left, std::int32_t firstRow,
                 std::int32_t rows, float radius)
{
    if (!FormatsMatch(transposed, source) || !RadiusUsable(radius))
        return false;
    if (left < 0 || firstRow < 0 || rows < 0 || rows > transposed.width || left + transposed.height > source.width ||
        firstRow + rows > source.height)
        return false;
    if (rows == 0)
        return true;
    const GaussianCoefficients c = ComputeGaussianCoefficients(radius);
    const CSerialTiles serial(static_cast<std::int64_t>(rows) * transposed.height * source.channels <
                              kSerialBlurSamples);
    OFGB_PASS_DATA pass = RowPassData(source, c, left, firstRow);
    // A few hundred rows at a time: pieces small enough for every strip thread to take some.
    const std::int32_t piece = std::clamp((rows / 16 + 7) / 8 * 8, 8, ColumnPiece(source));
    CSharedRuns columns(0, rows, piece);
    pass.columns = &columns;
    return RunTiled(PickWorker(source.bytesPerChannel), false, transposed, &pass, nullptr, nullptr);
}

bool OFGBImage(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x, std::int32_t y, float radius,
               TileProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::OFGBImage");
    if (!FormatsMatch(destination, source) || !RadiusUsable(radius))
        return false;
    const int bytes = source.bytesPerChannel;

    // The rectangle must lie inside the source: pass 2 takes destination column k from source
    // column x + k, so a clipped rectangle would not line up with the destination.
    const IntRect rect{x, y, x + destination.width, y + destination.height};
    if (x < 0 || y < 0 || rect.right > source.width || rect.bottom > source.height)
        return false;

    const GaussianCoefficients c = ComputeGaussianCoefficients(radius);
    IntRect band = rect;
    band.top = std::max(0, rect.top - c.t);
    band.bottom = std::min(source.height, rect.bottom + c.t);
    const TileWorker worker = PickWorker(bytes);

    // A blur this small takes less time on the calling thread than waking the strip threads
    // for its two passes would.
    const CSerialTiles serial(static_cast<std::int64_t>(band.Height()) * rect.Width() * source.channels <
                              kSerialBlurSamples);

    // The band transposed: column k holds source row band.top + k filtered along the row.
    CKeptImages kept;
    CImageDataInfo& intermediate = kept[0];
    if (!kept.New(0, band.Height(), rect.Width(), source.channels, bytes))
        return false;

    OFGB_PASS_DATA pass1 = RowPassData(source, c, rect.left, band.top);
    const std::int32_t piece = ColumnPiece(source);
    CSharedRuns columns1(0, intermediate.width, piece), columns2(0, destination.width, piece);
    pass1.columns = &columns1;
    if (!RunTiled(worker, false, intermediate, &pass1, nullptr, progress))
        return false;
    if (progress != nullptr)
        progress(1, 2);

    OFGB_PASS_DATA pass2 = pass1;
    pass2.source = &intermediate;
    pass2.rectangle = IntRect{rect.top - band.top, 0, 0, 0};
    pass2.columns = &columns2;
    return RunTiled(worker, false, destination, &pass2, nullptr, progress);
}

} // namespace ImageProcess

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_SSE, SseIsa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_SSE, SseIsa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_SSE, SseIsa, float)
