#include "imageprocess/raw_direct_out.h"

#include <algorithm>
#include <cmath>

#include "foundation/diagnostics.h"
#include "foundation/tile_runner.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/tmo_layers.h"

namespace ImageProcess {

namespace {

// Floors below which a channel does not steer the middle channel's power law.
constexpr float kDirectOutLevelFloor = 0.00023123578f;
constexpr float kDirectOutSceneFloor = 0.001f;
constexpr float kFakeRawSceneFloor = 7.6295100e-6f;
constexpr float kFakeRawLevelFloor = 3.5504243e-5f;
// The fake RAW exposure of the wide level table: log2 of the largest white point.
float WideExposure() { return static_cast<float>(std::log2(7.2416573f)); }

struct ROLES {
    int largest;
    int middle;
    int smallest;
};

template <typename T>
ROLES AssignRoles(const T e[3])
{
    const T top = std::max({e[0], e[1], e[2]});
    ROLES r{};
    if (e[0] == top) {
        r.largest = 0;
        r.smallest = e[1] > e[2] ? 2 : 1;
    } else if (e[1] == top) {
        r.largest = 1;
        r.smallest = e[0] <= e[2] ? 0 : 2;
    } else {
        r.largest = 2;
        r.smallest = e[1] < e[0] ? 1 : 0;
    }
    r.middle = 3 - r.largest - r.smallest;
    return r;
}

// The middle channel's value between the two extremes: the power law through the extremes'
// (scene, output) pairs, or the smallest output when the extremes' scene values coincide
// after flooring (the law has no exponent then).
float MiddleByPowerLaw(float sceneMin, float sceneMid, float sceneMax, float outMin, float outMinFloored,
                       float outMaxFloored)
{
    const float denominator = std::log(sceneMin / sceneMax);
    if (denominator == 0.0f)
        return outMin;
    const float k = std::log(outMinFloored / outMaxFloored) / denominator;
    return outMaxFloored * std::pow(sceneMid / sceneMax, k);
}

std::uint16_t EncodeToSample(float y)
{
    const float encoded = y >= 0.0031308f ? 1.055f * std::pow(y, 1.0f / 2.4f) - 0.055f : 12.92f * y;
    return static_cast<std::uint16_t>(std::clamp(std::nearbyint(encoded * 65535.0f), 0.0f, 65535.0f));
}

struct DIRECT_OUT_JOB {
    const float* linearTableF;
    const std::uint16_t* displayTable;
};

bool DirectOutWorker(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t channels,
                     std::int32_t, std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t,
                     std::int32_t channelsB, std::int32_t, std::int32_t strideB, unsigned char* pixelsB,
                     std::int32_t offsetX, std::int32_t offsetY, void* userData, const CSelectedRegion*,
                     std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& params = *static_cast<const DIRECT_OUT_JOB*>(userData);
    const IntRect& strip = job->strip;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        auto* d = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* s =
            reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(y + offsetY) * strideB);
        for (std::int32_t x = strip.left; x < strip.right; ++x) {
            const std::uint16_t* in = s + static_cast<std::ptrdiff_t>(x + offsetX) * channelsB;
            const std::uint16_t sample[3] = {in[0], in[1], in[2]};
            DirectOutPixel(sample, d + static_cast<std::ptrdiff_t>(x) * channels, params.linearTableF,
                           params.displayTable);
        }
    }
    return true;
}

struct FAKE_RAW_JOB {
    const float* decode;
    const float* level;
};

std::uint16_t LevelToSample(float v)
{
    return static_cast<std::uint16_t>(std::clamp(std::nearbyint(v * 65535.0f), 0.0f, 65535.0f));
}

bool FakeRawWorker(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t channels, std::int32_t,
                   std::int32_t stride, unsigned char* pixels, std::int32_t, std::int32_t, std::int32_t channelsB,
                   std::int32_t, std::int32_t strideB, unsigned char* pixelsB, std::int32_t, std::int32_t,
                   void* userData, const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    const auto& t = *static_cast<const FAKE_RAW_JOB*>(userData);
    const IntRect& strip = job->strip;
    for (std::int32_t y = strip.top; y < strip.bottom; ++y) {
        auto* d = reinterpret_cast<std::uint16_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
        const auto* s = reinterpret_cast<const std::uint16_t*>(pixelsB + static_cast<std::ptrdiff_t>(y) * strideB);
        for (std::int32_t x = strip.left; x < strip.right; ++x) {
            const std::uint16_t* c = s + static_cast<std::ptrdiff_t>(x) * channelsB;
            std::uint16_t* out = d + static_cast<std::ptrdiff_t>(x) * channels;
            const float e[3] = {t.decode[c[0]], t.decode[c[1]], t.decode[c[2]]};
            const ROLES r = AssignRoles(e);
            if (e[r.largest] == e[r.smallest]) {
                out[0] = out[1] = out[2] = LevelToSample(t.level[c[0]]);
                continue;
            }
            const float bMin = t.level[c[r.smallest]];
            const float bMax = t.level[c[r.largest]];
            const float middle = MiddleByPowerLaw(
                std::max(e[r.smallest], kFakeRawSceneFloor), std::max(e[r.middle], kFakeRawSceneFloor),
                std::max(e[r.largest], kFakeRawSceneFloor), bMin, std::max(bMin, kFakeRawLevelFloor),
                std::max(bMax, kFakeRawLevelFloor));
            out[r.smallest] = LevelToSample(bMin);
            out[r.middle] = LevelToSample(middle);
            out[r.largest] = LevelToSample(bMax);
        }
    }
    return true;
}

} // namespace

void DirectOutPixel(const std::uint16_t in[3], std::uint16_t out[3], const float* linearTableF,
                    const std::uint16_t* displayTable)
{
    if (in[0] == in[1] && in[1] == in[2]) {
        out[0] = out[1] = out[2] = displayTable[in[0]];
        return;
    }
    const float e[3] = {in[0] / 65535.0f, in[1] / 65535.0f, in[2] / 65535.0f};
    const ROLES r = AssignRoles(e);
    const float qMin = linearTableF[in[r.smallest]];
    const float qMax = linearTableF[in[r.largest]];
    const float middle = MiddleByPowerLaw(
        std::max(e[r.smallest], kDirectOutSceneFloor), std::max(e[r.middle], kDirectOutSceneFloor),
        std::max(e[r.largest], kDirectOutSceneFloor), qMin, std::max(qMin, kDirectOutLevelFloor),
        std::max(qMax, kDirectOutLevelFloor));
    out[r.smallest] = EncodeToSample(qMin);
    out[r.middle] = EncodeToSample(middle);
    out[r.largest] = EncodeToSample(qMax);
}

bool RawImageDirectOut(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t offsetX,
                       std::int32_t offsetY, const RawDevelopState& state)
{
    CFunctionTimeCost timing("ImageProcess::RawImageDirectOut");
    if (!destination.IsValid() || !source.IsValid() || destination.bytesPerChannel != 2 ||
        source.bytesPerChannel != 2 || destination.channels < 3 || source.channels < 3 || !state.linearTableF ||
        !state.displayTable)
        return false;
    if (offsetX < 0 || offsetY < 0 || std::int64_t{offsetX} + destination.width > source.width ||
        std::int64_t{offsetY} + destination.height > source.height)
        return false;
    DIRECT_OUT_JOB job{state.linearTableF.get(), state.displayTable.get()};
    return RunTiled2(DirectOutWorker, true, destination, source, offsetX, offsetY, &job, nullptr, 0, 0, nullptr);
}

bool ConvertWorkingImageToFakeRaw(CImageDataInfo& destination, RawDevelopState& state, const CImageDataInfo& source,
                                  bool wide)
{
    CFunctionTimeCost timing("ImageProcess::ConvertWorkingImageToFakeRaw");
    const PrecalcData* tables = GetPrecalcData();
    if (!source.IsValid() || source.channels != 3 || source.bytesPerChannel != 2 || tables == nullptr)
        return false;
    FAKE_RAW_JOB job{tables->Curve32(PCD_CURVE32_DECODE),
                     tables->Curve32(wide ? PCD_CURVE32_FAKE_RAW_WIDE : PCD_CURVE32_FAKE_RAW)};
    if (job.decode == nullptr || job.level == nullptr)
        return false;
    if (&destination == &source || !destination.New(source.width, source.height, 3, 2))
        return false;
    if (!RunTiled2(FakeRawWorker, true, destination, source, 0, 0, &job, nullptr, 0, 0, nullptr))
        return false;

    IMAGE_HISTOGRAM histogram;
    {
        CImageDataInfo statistics;
        if (!MakeStatisticsImage(statistics, destination) || !ComputeHistogram(histogram, destination, false))
            return false;
        CImageDataInfo layers;
        IMAGE_HISTOGRAM layerHistogram;
        if (!CreateTMOLayers(layers, destination) || !ComputeHistogram(layerHistogram, layers, true))
            return false;
    }

    RawDevelopState next = state;
    next.kind = 1;
    next.black = 0.0f;
    next.white = 1.0f;
    next.exposure = wide ? WideExposure() : 1.0f;
    RAW_TONE_KEYS keys;
    if (!ComputeToneKeys(keys, histogram, std::exp2(static_cast<double>(next.exposure)), 0.0, 1.0))
        return false;
    next.SetLevelsAndKeys(keys);
    next.BuildLuts();
    state = next;
    return true;
}

} // namespace ImageProcess
