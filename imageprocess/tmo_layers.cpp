#include "imageprocess/tmo_layers.h"

#include <algorithm>
#include <cmath>

#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/gaussian_blur.h"
#include "imageprocess/precalc_data.h"
#include "platform/system/clock.h"

namespace ImageProcess {

namespace {

constexpr const char* kTimingName = "ImageProcess::CreateTMOLayers";

// Reports a step's elapsed time once the whole call has run for more than 10 ms.
class StepTimer {
public:
    StepTimer() : start(platform::MonotonicMilliseconds()) {}
    void Step(const char* name) const
    {
        const std::int64_t elapsed = platform::MonotonicMilliseconds() - start;
        if (elapsed > 10)
            DebugPrint("[%s] %s. Time Cost: %d\n", kTimingName, name, static_cast<int>(elapsed));
    }

private:
    std::int64_t start;
};

std::uint16_t* Row16(const TILE_JOB& job, std::int32_t y)
{
    return reinterpret_cast<std::uint16_t*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
}

const std::uint16_t* Row16(const CImageDataInfo& image, std::int32_t y)
{
    return reinterpret_cast<const std::uint16_t*>(image.GetData() + static_cast<std::ptrdiff_t>(y) * image.stride);
}

struct LOG_JOB {
    const CImageDataInfo* source;
    const std::uint16_t* logTable;
};

// The log image (the job's image) from the source's working-primaries luminance.
bool LogDomainWorker(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t,
                     std::int32_t, TileProgressCallback)
{
    const auto& params = *static_cast<const LOG_JOB*>(userData);
    const std::int32_t channels = params.source->channels;
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
        const std::uint16_t* s = Row16(*params.source, y) + static_cast<std::ptrdiff_t>(job->strip.left) * channels;
        std::uint16_t* d = Row16(*job, y);
        for (std::int32_t x = job->strip.left; x < job->strip.right; ++x, s += channels) {
            const std::uint32_t lum = (18876u * s[2] + 46654u * s[1] + 6u * s[0] + 32768u) >> 16;
            d[x] = params.logTable[lum];
        }
    }
    return true;
}

struct MASK_JOB {
    const CImageDataInfo* layers; // L0 .. L3
    CImageDataInfo* masks;        // M0 .. M2; the job's image is M0
};

bool TmoMaskWorker(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                   TileProgressCallback)
{
    const auto& params = *static_cast<const MASK_JOB*>(userData);
    for (int k = 0; k < 3; ++k) {
        for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
            const std::uint16_t* a = Row16(params.layers[k], y);
            const std::uint16_t* b = Row16(params.layers[k + 1], y);
            auto* m = const_cast<std::uint16_t*>(Row16(params.masks[k], y));
            for (std::int32_t x = job->strip.left; x < job->strip.right; ++x) {
                const float v = std::nearbyint(24.0f * std::fabs(static_cast<float>(a[x]) - static_cast<float>(b[x])));
                m[x] = static_cast<std::uint16_t>(std::min(v, 65535.0f));
            }
        }
    }
    return true;
}

struct LAYER_JOB {
    const CImageDataInfo* log;
    const CImageDataInfo* layers;
    const CImageDataInfo* masks;
};

std::uint16_t SignedSample(float v)
{
    const float r = std::clamp(std::nearbyint(v), -32768.0f, 32767.0f);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(r));
}

bool TmoLayerWorker(std::int32_t, TILE_JOB* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, unsigned char*, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                    TileProgressCallback)
{
    const auto& p = *static_cast<const LAYER_JOB*>(userData);
    for (std::int32_t y = job->strip.top; y < job->strip.bottom; ++y) {
        const std::uint16_t* v = Row16(*p.log, y);
        const std::uint16_t* l0 = Row16(p.layers[0], y);
        const std::uint16_t* l1 = Row16(p.layers[1], y);
        const std::uint16_t* l2 = Row16(p.layers[2], y);
        const std::uint16_t* l3 = Row16(p.layers[3], y);
        const std::uint16_t* m0 = Row16(p.masks[0], y);
        const std::uint16_t* m1 = Row16(p.masks[1], y);
        const std::uint16_t* m2 = Row16(p.masks[2], y);
        std::uint16_t* d = Row16(*job, y);
        for (std::int32_t x = job->strip.left; x < job->strip.right; ++x) {
            const float a0 = m0[x] / 65535.0f, a1 = m1[x] / 65535.0f, a2 = m2[x] / 65535.0f;
            const float L0 = l0[x], L1 = l1[x], L2 = l2[x], L3 = l3[x], V = v[x];
            const float base = (((1.0f - a0) * L0 + a0 * L1) * (1.0f - a1) + a1 * L2) * (1.0f - a2) + a2 * L3;
            const float u = ((1.0f - a1) * L1 + a1 * L2) * (1.0f - a2) + a2 * L3;
            const float w = (1.0f - a2) * L2 + a2 * L3;
            const float d0 = u - base, d1 = w - u, d2 = L3 - w, d3 = V - L3;
            const float medium = 1.0f * d0 + 0.75f * d1 + 0.5f * d2 + 0.25f * d3;
            const float fine = 0.25f * d1 + 0.5f * d2 + 0.75f * d3;
            std::uint16_t* out = d + static_cast<std::ptrdiff_t>(x) * 4;
            out[0] = v[x];
            out[1] = static_cast<std::uint16_t>(std::clamp(std::nearbyint(base), 0.0f, 65535.0f));
            out[2] = SignedSample(medium);
            out[3] = SignedSample(fine);
        }
    }
    return true;
}

} // namespace

void TmoLayerRadii(std::int32_t width, std::int32_t height, double radii[4])
{
    const double e = std::max(1.0, 0.2 * std::min(width, height));
    const double g = std::exp(std::log(100.0) / 3.0);
    radii[0] = e;
    radii[1] = e / g;
    radii[2] = g * e / 100.0;
    radii[3] = e / 100.0;
}

bool CreateTMOLayers(CImageDataInfo& destination, const CImageDataInfo& source)
{
    CFunctionTimeCost timing(kTimingName);
    const PrecalcData* tables = GetPrecalcData();
    if (!source.IsValid() || source.bytesPerChannel != 2 || source.channels < 3 || tables == nullptr ||
        tables->LogLuminance() == nullptr)
        return false;
    const StepTimer timer;
    const std::int32_t width = source.width, height = source.height;
    double radii[4];
    TmoLayerRadii(width, height, radii);

    CImageDataInfo log;
    if (!log.New(width, height, 1, 2))
        return false;
    {
        CFunctionTimeCost logTiming("ImageProcess::ConvertImageToLogDomain");
        LOG_JOB job{&source, tables->LogLuminance()};
        if (!RunTiled(LogDomainWorker, true, log, &job, nullptr, nullptr))
            return false;
    }
    timer.Step("Convert to log");

    CImageDataInfo layers[4];
    for (int j = 0; j < 4; ++j) {
        if (!layers[j].New(width, height, 1, 2) || !FastGaussianBlurImage(log, layers[j], 0, 0, radii[j], nullptr))
            return false;
    }
    timer.Step("Blur layers");

    CImageDataInfo masks[3];
    for (auto& m : masks)
        if (!m.New(width, height, 1, 2))
            return false;
    MASK_JOB maskJob{layers, masks};
    if (!RunTiled(TmoMaskWorker, true, masks[0], &maskJob, nullptr, nullptr))
        return false;
    timer.Step("Create masks");

    for (int k = 0; k < 3; ++k) {
        CImageDataInfo blurred;
        if (!blurred.New(width, height, 1, 2) || !FastGaussianBlurImage(masks[k], blurred, 0, 0, radii[k], nullptr))
            return false;
        masks[k].Swap(blurred);
    }
    timer.Step("Blur masks");

    if (!destination.New(width, height, 4, 2))
        return false;
    LAYER_JOB layerJob{&log, layers, masks};
    if (!RunTiled(TmoLayerWorker, true, destination, &layerJob, nullptr, nullptr))
        return false;
    timer.Step("Create layers");
    return true;
}

} // namespace ImageProcess
