#include "platform/imaging/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/imaging/pixel_rows.h"

namespace platform {
namespace {

// The source pixels one output pixel averages along one axis, with their weights (the part
// of each source pixel the output pixel covers, over the output pixel's extent).
struct Footprint {
    std::uint32_t first = 0;
    std::vector<double> weights;
};

std::vector<Footprint> Footprints(std::uint32_t sourceSize, std::uint32_t targetSize)
{
    std::vector<Footprint> result(targetSize);
    const double scale = static_cast<double>(sourceSize) / targetSize;
    for (std::uint32_t i = 0; i < targetSize; ++i) {
        const double begin = i * scale;
        const double end = std::min((i + 1) * scale, static_cast<double>(sourceSize));
        auto first = static_cast<std::uint32_t>(std::floor(begin));
        const auto last = std::min(sourceSize - 1, static_cast<std::uint32_t>(std::ceil(end) - 1));
        first = std::min(first, last);
        Footprint& footprint = result[i];
        footprint.first = first;
        double total = 0.0;
        for (std::uint32_t j = first; j <= last; ++j) {
            const double covered = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
            footprint.weights.push_back(std::max(covered, 0.0));
            total += footprint.weights.back();
        }
        for (double& weight : footprint.weights)
            weight = total > 0.0 ? weight / total : 1.0 / footprint.weights.size();
    }
    return result;
}

double LoadSample(const std::uint8_t* at, std::uint32_t sampleBytes)
{
    if (sampleBytes == 1)
        return *at;
    if (sampleBytes == 2) {
        std::uint16_t value;
        std::memcpy(&value, at, 2);
        return value;
    }
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

void StoreSample(std::uint8_t* at, std::uint32_t sampleBytes, double value)
{
    if (sampleBytes == 4) {
        const auto sample = static_cast<float>(value);
        std::memcpy(at, &sample, 4);
        return;
    }
    const double limit = sampleBytes == 1 ? 255.0 : 65535.0;
    const double rounded = std::floor(std::clamp(value, 0.0, limit) + 0.5);
    if (sampleBytes == 1) {
        *at = static_cast<std::uint8_t>(rounded);
    } else {
        const auto sample = static_cast<std::uint16_t>(rounded);
        std::memcpy(at, &sample, 2);
    }
}

} // namespace

HRESULT BitmapScaler::Initialize(const std::shared_ptr<BitmapSource>& source, std::uint32_t width,
                                 std::uint32_t height)
{
    if (Initialised())
        return WINCODEC_ERR_WRONGSTATE;
    if (!source || width == 0 || height == 0)
        return E_INVALIDARG;
    PixelFormat format = PixelFormat::Null;
    const HRESULT hr = source->GetPixelFormat(format);
    if (Failed(hr))
        return hr;
    std::uint32_t sampleBytes = 0, samples = 0;
    if (!imaging_detail::SampleLayout(format, sampleBytes, samples))
        return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    const HRESULT adopted = Adopt(source);
    if (Succeeded(adopted)) {
        width_ = width;
        height_ = height;
    }
    return adopted;
}

HRESULT BitmapScaler::GetSize(std::uint32_t& width, std::uint32_t& height) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    width = width_;
    height = height_;
    return S_OK;
}

HRESULT BitmapScaler::Scale() const
{
    if (!scaled_.empty())
        return S_OK;
    HRESULT hr = LoadSourcePixels();
    if (Failed(hr))
        return hr;
    std::uint32_t sampleBytes = 0, samples = 0;
    imaging_detail::SampleLayout(sourceFormat_, sampleBytes, samples);
    const std::uint32_t stride = RuleStride(sourceBits_, width_);
    const std::uint64_t bytes = static_cast<std::uint64_t>(stride) * height_;
    if (stride == 0 || bytes >= (std::uint64_t{1} << 32))
        return E_OUTOFMEMORY;
    try {
        const std::vector<Footprint> across = Footprints(sourceWidth_, width_);
        const std::vector<Footprint> down = Footprints(sourceHeight_, height_);
        std::vector<std::uint8_t> scaled(static_cast<std::size_t>(bytes));
        const std::size_t rowValues = static_cast<std::size_t>(width_) * samples;
        std::vector<double> sum(rowValues);
        std::vector<double> across_row(rowValues);
        const std::uint32_t pixelBytes = sampleBytes * samples;
        for (std::uint32_t y = 0; y < height_; ++y) {
            std::fill(sum.begin(), sum.end(), 0.0);
            const Footprint& vertical = down[y];
            for (std::size_t k = 0; k < vertical.weights.size(); ++k) {
                const std::uint8_t* sourceRow =
                    sourcePixels_.data() + static_cast<std::size_t>(vertical.first + k) * sourceStride_;
                // Average across this source row first, then add it with its weight down.
                for (std::uint32_t x = 0; x < width_; ++x) {
                    const Footprint& horizontal = across[x];
                    for (std::uint32_t s = 0; s < samples; ++s) {
                        double value = 0.0;
                        for (std::size_t m = 0; m < horizontal.weights.size(); ++m)
                            value += horizontal.weights[m] *
                                     LoadSample(sourceRow + (horizontal.first + m) * pixelBytes + s * sampleBytes,
                                                sampleBytes);
                        across_row[static_cast<std::size_t>(x) * samples + s] = value;
                    }
                }
                const double weight = vertical.weights[k];
                for (std::size_t i = 0; i < rowValues; ++i)
                    sum[i] += weight * across_row[i];
            }
            std::uint8_t* out = scaled.data() + static_cast<std::size_t>(y) * stride;
            for (std::size_t i = 0; i < rowValues; ++i)
                StoreSample(out + i * sampleBytes, sampleBytes, sum[i]);
        }
        scaled_.swap(scaled);
        scaledStride_ = stride;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT BitmapScaler::CopyPixels(const PixelRect* rect, std::uint32_t stride, std::uint32_t bufferSize,
                                 std::uint8_t* buffer) const
{
    if (!Initialised())
        return WINCODEC_ERR_NOTINITIALIZED;
    PixelRect area;
    HRESULT hr = CheckCopyRequest(width_, height_, sourceBits_, rect, stride, bufferSize, buffer, area);
    if (Failed(hr) || area.width == 0 || area.height == 0)
        return hr;
    hr = Scale();
    if (Failed(hr))
        return hr;
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * sourceBits_ / 8;
    for (std::int32_t j = 0; j < area.height; ++j)
        std::memcpy(buffer + static_cast<std::size_t>(j) * stride,
                    scaled_.data() + static_cast<std::size_t>(area.y + j) * scaledStride_ +
                        static_cast<std::size_t>(area.x) * sourceBits_ / 8,
                    rowBytes);
    return S_OK;
}

} // namespace platform
