#include "imageprocess/recursive_gaussian.h"

#include <cmath>
#include <mutex>

#include "foundation/diagnostics.h"
#include "imageprocess/recursive_gaussian_kernel.h"

namespace ImageProcess {
namespace {

// The intermediate images of the last large blurs, kept for the next ones: the preview blurs
// pictures of the same size again on every change, and fresh storage of that size costs
// more to fault in than the filter costs to run. The retouch stages alternate colour and
// one-channel blurs of one size, so each format keeps its own slot; when the slots are full
// or would hold more than the budget, the longest unused go first. A blur that finds no
// slot of its size and format allocates its own.
constexpr std::uint64_t kKeptIntermediateMinimum = std::uint64_t{4} << 20;
constexpr std::uint64_t kKeptIntermediateMaximum = std::uint64_t{512} << 20;
constexpr std::size_t kKeptIntermediateSlots = 4;

struct KeptIntermediates {
    std::mutex lock;
    CImageDataInfo images[kKeptIntermediateSlots];
    std::uint64_t lastUse[kKeptIntermediateSlots] = {};
    std::uint64_t clock = 0;
};

KeptIntermediates& Kept()
{
    static KeptIntermediates kept;
    return kept;
}

std::uint64_t StorageBytes(const CImageDataInfo& image)
{
    return image.IsValid(true) ? static_cast<std::uint64_t>(image.stride) * static_cast<std::uint64_t>(image.height)
                                : 0;
}

// A kept intermediate of this size and format, when there is one; otherwise `image` stays as
// it is.
void TakeKeptIntermediate(CImageDataInfo& image, std::int32_t width, std::int32_t height, std::int32_t channels,
                          std::int32_t bytes)
{
    KeptIntermediates& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.lock);
    for (CImageDataInfo& slot : kept.images)
        if (StorageBytes(slot) != 0 && slot.width == width && slot.height == height && slot.channels == channels &&
            slot.bytesPerChannel == bytes) {
            image.Swap(slot);
            return;
        }
}

// Keeps `image` for the next blur when its size is worth keeping; what it displaces is freed
// with `image` by the caller, outside the lock.
void KeepIntermediate(CImageDataInfo& image)
{
    const std::uint64_t bytes = StorageBytes(image);
    if (bytes < kKeptIntermediateMinimum || bytes > kKeptIntermediateMaximum)
        return;
    KeptIntermediates& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.lock);
    std::uint64_t total = bytes;
    for (const CImageDataInfo& slot : kept.images)
        total += StorageBytes(slot);
    // The slot to reuse: an empty one, else the longest unused; then free the longest unused
    // others while the kept images would exceed the budget.
    std::size_t target = 0;
    for (std::size_t i = 0; i < kKeptIntermediateSlots; ++i) {
        const bool empty = StorageBytes(kept.images[i]) == 0;
        if (empty || (StorageBytes(kept.images[target]) != 0 && kept.lastUse[i] < kept.lastUse[target])) {
            target = i;
            if (empty)
                break;
        }
    }
    total -= StorageBytes(kept.images[target]);
    while (total > kKeptIntermediateMaximum) {
        std::size_t oldest = kKeptIntermediateSlots;
        for (std::size_t i = 0; i < kKeptIntermediateSlots; ++i)
            if (i != target && StorageBytes(kept.images[i]) != 0 &&
                (oldest == kKeptIntermediateSlots || kept.lastUse[i] < kept.lastUse[oldest]))
                oldest = i;
        if (oldest == kKeptIntermediateSlots)
            break;
        total -= StorageBytes(kept.images[oldest]);
        kept.images[oldest] = CImageDataInfo{};
    }
    image.Swap(kept.images[target]);
    kept.lastUse[target] = ++kept.clock;
}

} // namespace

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


bool OFGBImage(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x, std::int32_t y, float radius,
               TileProgressCallback progress)
{
    CFunctionTimeCost timing("ImageProcess::OFGBImage");
    if (!source.IsValid(true) || !destination.IsValid(true) || destination.channels != source.channels ||
        destination.bytesPerChannel != source.bytesPerChannel)
        return false;
    const int bytes = source.bytesPerChannel;
    if (bytes != 1 && bytes != 2 && bytes != 4)
        return false;
    // Radii beyond this would need gigabytes of run buffer per line and blur to a flat colour.
    if (!(radius >= 0.0f) || radius > 1.0e6f)
        return false;

    // The rectangle must lie inside the source: pass 2 takes destination column k from source
    // column x + k, so a clipped rectangle would not line up with the destination.
    const IntRect rect{x, y, x + destination.width, y + destination.height};
    if (x < 0 || y < 0 || rect.right > source.width || rect.bottom > source.height)
        return false;

    const GaussianCoefficients c = ComputeGaussianCoefficients(radius);
    IntRect band = rect;
    band.top = std::max(0, rect.top - c.t);
    band.bottom = std::min(source.height, rect.bottom + c.t);

    const TileWorker workers[3][3] = {{OFGBWorker8_SSE, OFGBWorker16_SSE, OFGBWorkerF_SSE},
                                      {OFGBWorker8_AVX, OFGBWorker16_AVX, OFGBWorkerF_AVX},
                                      {OFGBWorker8_AVX512, OFGBWorker16_AVX512, OFGBWorkerF_AVX512}};
    const int isa = IsCPUFeatureSupported(0x400) ? 2 : IsCPUFeatureSupported(0x80) ? 1 : 0;
    const TileWorker worker = workers[isa][bytes == 4 ? 2 : bytes - 1];

    // The band transposed: column k holds source row band.top + k filtered along the row.
    CImageDataInfo intermediate;
    TakeKeptIntermediate(intermediate, band.Height(), rect.Width(), source.channels, bytes);
    if (!intermediate.New(band.Height(), rect.Width(), source.channels, bytes))
        return false;

    OFGB_PASS_DATA pass1;
    pass1.source = &source;
    pass1.rectangle = rect;
    pass1.t = c.t;
    pass1.B = c.B;
    pass1.b1 = c.b1;
    pass1.b2 = c.b2;
    pass1.b3 = c.b3;
    if (!RunTiled(worker, false, intermediate, &pass1, nullptr, progress))
        return false;
    if (progress != nullptr)
        progress(1, 2);

    OFGB_PASS_DATA pass2 = pass1;
    pass2.source = &intermediate;
    pass2.rectangle = IntRect{rect.top - band.top, 0, 0, 0};
    const bool done = RunTiled(worker, false, destination, &pass2, nullptr, progress);
    KeepIntermediate(intermediate);
    return done;
}

} // namespace ImageProcess

MORVANE_OFGB_DEFINE_WORKER(OFGBWorker8_SSE, SseIsa, std::uint8_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorker16_SSE, SseIsa, std::uint16_t)
MORVANE_OFGB_DEFINE_WORKER(OFGBWorkerF_SSE, SseIsa, float)
