#include "face/heal_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "face/heal_pixels.h"
#include "face/ring_gaps.h"
#include "foundation/diagnostics.h"
#include "foundation/selected_region.h"
#include "foundation/tile_runner.h"
#include "imageprocess/precalc_data.h"

namespace ImageProcess {
namespace {

std::int32_t Luma(const std::uint32_t bgr[3])
{
    return static_cast<std::int32_t>((3735u * bgr[0] + 19235u * bgr[1] + 9798u * bgr[2] + 16384u) >> 15);
}

struct SampleSource {
    const CImageDataInfo& source;
    const CImageDataInfo* patch;
    std::int32_t patchX;
    std::int32_t patchY;
};

// Samples one outline polygon into consecutive records; vertices off the images take values
// interpolated along the closed polygon from the valid ones on either side.
void SamplePolygon(std::vector<MeshPoint>& polygon, HEAL_SAMPLE* records, const SampleSource& from, LUMA_RANGE& range)
{
    const std::size_t n = polygon.size();
    std::vector<char> valid(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        MeshPoint& vertex = polygon[i];
        vertex.SetSample(&records[i], false);
        const auto x = static_cast<std::int64_t>(std::nearbyint(vertex.x));
        const auto y = static_cast<std::int64_t>(std::nearbyint(vertex.y));
        if (!InImage(from.source, x, y) ||
            (from.patch != nullptr && !InImage(*from.patch, x + from.patchX, y + from.patchY)))
            continue;
        std::uint32_t value[3];
        ReadPixel16(from.source, x, y, value);
        HEAL_SAMPLE& record = records[i];
        if (from.patch != nullptr) {
            std::uint32_t patchValue[3];
            ReadPixel16(*from.patch, x + from.patchX, y + from.patchY, patchValue);
            for (int c = 0; c < 3; ++c)
                record.value[c] = static_cast<float>(value[c]) / static_cast<float>(patchValue[c] < 2 ? 1 : patchValue[c]);
        } else {
            for (int c = 0; c < 3; ++c)
                record.value[c] = static_cast<float>(value[c]) * (1.0f / 32768.0f);
        }
        record.luma = Luma(value);
        range.lowest = std::min(range.lowest, record.luma);
        range.highest = std::max(range.highest, record.luma);
        valid[i] = 1;
    }
    // A polygon wholly off the images keeps its records as they were.
    FillRingGaps(valid, [records](std::size_t m, std::size_t i, std::size_t j, std::size_t h, std::size_t l, std::size_t span) {
        HEAL_SAMPLE& record = records[m];
        for (int c = 0; c < 3; ++c)
            record.value[c] = (static_cast<float>(l) * records[i].value[c] + static_cast<float>(h) * records[j].value[c]) /
                              static_cast<float>(span);
        record.luma = static_cast<std::int32_t>((static_cast<std::int64_t>(h) * records[j].luma +
                                                 static_cast<std::int64_t>(l) * records[i].luma) /
                                                static_cast<std::int64_t>(span));
    });
}

// The luma-weighted mean-value average of the outline samples for one inserted vertex.
void AverageSamples(const std::vector<MEAN_VALUE_WEIGHT>& weights, const LUMA_RANGE& range, const std::uint16_t* curve,
                    HEAL_SAMPLE& record)
{
    const std::int64_t span = std::max<std::int64_t>(1, std::int64_t{range.highest} - range.lowest + 1);
    double weighted[3] = {0.0, 0.0, 0.0};
    double plain[3] = {0.0, 0.0, 0.0};
    float weightedSum = 0.0f;
    float plainSum = 0.0f;
    for (const MEAN_VALUE_WEIGHT& entry : weights) {
        const HEAL_SAMPLE& sample = *entry.vertex->sample;
        // A polygon that lay wholly off the images keeps older records, which may fall outside
        // this pass's range.
        const std::int64_t index = std::clamp<std::int64_t>((sample.luma - std::int64_t{range.lowest}) * 65535 / span, 0, 65535);
        const float k = static_cast<float>(curve[index]) * entry.weight / 65535.0f;
        weightedSum += k;
        plainSum += entry.weight;
        for (int c = 0; c < 3; ++c) {
            weighted[c] += k * sample.value[c];
            plain[c] += entry.weight * sample.value[c];
        }
    }
    // Every luma factor 0 leaves the plain mean-value average.
    const bool useWeighted = weightedSum > 0.0f;
    const double sum = useWeighted ? weightedSum : plainSum;
    for (int c = 0; c < 3; ++c)
        record.value[c] = sum > 0.0 ? static_cast<float>((useWeighted ? weighted[c] : plain[c]) / sum) : 0.0f;
    record.luma = 0;
}

struct PassContext {
    const HEALING_DATA* data;
    const CImageDataInfo* patch;
    std::int32_t patchX;
    std::int32_t patchY;
};

template <typename Sample>
bool HealRows(const TILE_JOB2& job, const PassContext& context)
{
    const CSelectedRegion& region = *context.data->region;
    const IntRect rect = region.GetRect();
    const int colours = job.channels >= 3 ? 3 : 1;
    for (int y = std::max(job.strip.top, rect.top); y < std::min(job.strip.bottom, rect.bottom); ++y) {
        const std::size_t maskRow = static_cast<std::size_t>(y - rect.top);
        const auto* mask = reinterpret_cast<const std::uint16_t*>(region.mask.GetData() + maskRow * region.mask.stride);
        const HEALING_PIXEL* map = context.data->pixelMap.data() + maskRow * static_cast<std::size_t>(region.mask.width);
        auto* row = reinterpret_cast<Sample*>(job.pixels + static_cast<std::ptrdiff_t>(y) * job.stride);
        for (int x = std::max(job.strip.left, rect.left); x < std::min(job.strip.right, rect.right); ++x) {
            const int mx = x - rect.left;
            const std::uint32_t alpha = mask[mx];
            const MeshTriangle* triangle = map[mx].triangle;
            if (alpha == 0 || triangle == nullptr)
                continue;
            std::uint32_t patchValue[3] = {0, 0, 0};
            if (context.patch != nullptr) {
                const std::int64_t px = std::int64_t{x} + context.patchX;
                const std::int64_t py = std::int64_t{y} + context.patchY;
                if (!InImage(*context.patch, px, py))
                    continue;
                ReadPixel16(*context.patch, px, py, patchValue);
            }
            const std::uint32_t code = map[mx].code;
            const float w0 = static_cast<float>(code & 1023u);
            const float w1 = static_cast<float>((code >> 10) & 1023u);
            const float w2 = static_cast<float>((code >> 20) & 1023u);
            const float total = w0 + w1 + w2;
            const HEAL_SAMPLE* s0 = triangle->points[0]->sample;
            const HEAL_SAMPLE* s1 = triangle->points[1]->sample;
            const HEAL_SAMPLE* s2 = triangle->points[2]->sample;
            Sample* pixel = row + static_cast<std::ptrdiff_t>(x) * job.channels;
            for (int c = 0; c < colours; ++c) {
                const float v = (w0 * s0->value[c] + w1 * s1->value[c] + w2 * s2->value[c]) / total;
                float healed = context.patch != nullptr ? static_cast<float>(patchValue[c]) * v : v * 32768.0f;
                healed = healed > 0.0f ? std::min(std::nearbyint(healed), 65535.0f) : 0.0f;
                PutHealed(pixel[c], static_cast<std::uint32_t>(healed), alpha);
            }
        }
    }
    return true;
}

bool HealWorker(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t bytesPerPixel,
                std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                unsigned char*, std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t,
                std::int32_t, TileProgressCallback)
{
    const auto& context = *static_cast<const PassContext*>(userData);
    return bytesPerPixel / job->channels == 2 ? HealRows<std::uint16_t>(*job, context)
                                              : HealRows<std::uint8_t>(*job, context);
}

bool Usable(const CImageDataInfo& image) { return image.IsValid(true) && (image.bytesPerChannel == 1 || image.bytesPerChannel == 2); }

} // namespace

bool HealImage(CImageDataInfo& destination, const CImageDataInfo& source, const CImageDataInfo* patch,
               std::int32_t patchX, std::int32_t patchY, HEALING_DATA* data)
{
    CFunctionTimeCost timer("ImageProcess::HealImage");
    if (!Usable(destination) || !Usable(source) || source.bytesPerChannel != destination.bytesPerChannel)
        return false;
    if (patch != nullptr && (!Usable(*patch) || patch->bytesPerChannel != destination.bytesPerChannel))
        return false;
    if (data == nullptr || data->items.empty() || data->region == nullptr || !data->region->IsValid())
        return false;
    const CSelectedRegion& region = *data->region;
    std::uint64_t vertexCount = 0;
    for (const HEALING_DATA_ITEM& item : data->items)
        vertexCount += item.vertexCount;
    if (data->pixelMap.size() != static_cast<std::size_t>(region.mask.width) * static_cast<std::size_t>(region.mask.height) ||
        data->samples.size() != vertexCount)
        return false;
    const PrecalcData* tables = GetPrecalcData();
    if (tables == nullptr || tables->Curve16(PCD_CURVE_RANGE_WEIGHT) == nullptr)
        return false;
    const std::uint16_t* curve = tables->Curve16(PCD_CURVE_RANGE_WEIGHT);

    data->lumaRanges.assign(data->items.size(), LUMA_RANGE{});
    const SampleSource from{source, patch, patchX, patchY};
    HEAL_SAMPLE* next = data->samples.data();
    std::size_t itemIndex = 0;
    for (HEALING_DATA_ITEM& item : data->items) {
        LUMA_RANGE& range = data->lumaRanges[itemIndex++];
        SamplePolygon(item.outerVertices, next, from, range);
        next += item.outerVertices.size();
        for (std::vector<MeshPoint>& hole : item.holeVertices) {
            SamplePolygon(hole, next, from, range);
            next += hole.size();
        }
    }
    itemIndex = 0;
    for (HEALING_DATA_ITEM& item : data->items) {
        const LUMA_RANGE& range = data->lumaRanges[itemIndex++];
        for (std::size_t v = 0; v < item.insertedVertices.size(); ++v) {
            AverageSamples(item.vertexWeights[v], range, curve, *next);
            item.insertedVertices[v].SetSample(next, false);
            ++next;
        }
    }

    PassContext context{data, patch, patchX, patchY};
    return RunTiled2(HealWorker, true, destination, source, 0, 0, &context, &region, 0, 0, nullptr);
}

} // namespace ImageProcess
