#include "app/host_image.h"

#include <algorithm>
#include <cstring>

#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/color_transforms.h"

namespace {

using ImageProcess::ColorProfile::Profile;

// Block rows need not be aligned: samples go through memcpy, which compiles to plain loads.
template <typename T>
T Load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void Store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// The program's value as the host's: 16-bit 65535 is the host's 32768, else half; 8-bit as is.
template <typename B>
B ToHost(B v)
{
    if constexpr (sizeof(B) == 2)
        return static_cast<B>((v >> 1) + (v == 0xFFFF ? 1 : 0));
    else
        return v;
}

// One row: BlockChannels 1 or 3 (written red first from blue-first values), RefStep the
// reference's samples per pixel (1, 3 or 4). An unchanged pixel is stored back as it was, so
// that the loop is a select the compiler vectorises rather than a branch per pixel.
template <typename B, typename R, int BlockChannels, int RefStep>
void WriteRow(unsigned char* block, const B* values, const R* reference, const R* result, std::int32_t width,
              bool everyPixel)
{
    for (std::int32_t x = 0; x < width; ++x) {
        const R* r = reference + std::ptrdiff_t(x) * RefStep;
        const R* f = result + std::ptrdiff_t(x) * RefStep;
        bool changed = everyPixel | (r[0] != f[0]);
        if constexpr (RefStep > 1)
            changed = changed | (r[1] != f[1]) | (r[2] != f[2]);
        const B* v = values + std::ptrdiff_t(x) * BlockChannels;
        unsigned char* out = block + std::ptrdiff_t(x) * BlockChannels * std::ptrdiff_t(sizeof(B));
        for (int c = 0; c < BlockChannels; ++c) {
            unsigned char* sample = out + c * sizeof(B);
            const B kept = Load<B>(sample);
            Store<B>(sample, changed ? ToHost<B>(v[BlockChannels - 1 - c]) : kept);
        }
    }
}

template <typename B, typename R, int BlockChannels, int RefStep>
void WriteRows(const TILE_JOB2& job, const HOST_WRITE_REFERENCE& ref)
{
    const bool everyPixel = ref.reference == ref.result;
    for (std::int32_t y = job.strip.top; y < job.strip.bottom; ++y) {
        const std::ptrdiff_t refRow = std::ptrdiff_t(y) * ref.stride;
        WriteRow<B, R, BlockChannels, RefStep>(
            job.pixels + std::ptrdiff_t(y) * job.stride,
            reinterpret_cast<const B*>(job.pixelsB + std::ptrdiff_t(y) * job.strideB),
            reinterpret_cast<const R*>(ref.reference + refRow), reinterpret_cast<const R*>(ref.result + refRow),
            job.width, everyPixel);
    }
}

template <typename B, typename R>
bool WriteChanged(TILE_JOB2* job, void* userData)
{
    if (job == nullptr || userData == nullptr)
        return false;
    const auto& ref = *static_cast<const HOST_WRITE_REFERENCE*>(userData);
    const std::int32_t refStep = ref.bytesPerPixel / std::int32_t(sizeof(R));
    const bool grey = job->channels == 1;
    switch (refStep) {
    case 1:
        grey ? WriteRows<B, R, 1, 1>(*job, ref) : WriteRows<B, R, 3, 1>(*job, ref);
        return true;
    case 3:
        grey ? WriteRows<B, R, 1, 3>(*job, ref) : WriteRows<B, R, 3, 3>(*job, ref);
        return true;
    case 4:
        grey ? WriteRows<B, R, 1, 4>(*job, ref) : WriteRows<B, R, 3, 4>(*job, ref);
        return true;
    default:
        return false;
    }
}

template <int Channels>
void ScaleRows(const TILE_JOB2& job)
{
    for (std::int32_t y = job.strip.top; y < job.strip.bottom; ++y) {
        const unsigned char* host = job.pixels + std::ptrdiff_t(y) * job.stride;
        auto* ours = reinterpret_cast<std::uint16_t*>(job.pixelsB + std::ptrdiff_t(y) * job.strideB);
        const std::int32_t samples = job.width * Channels;
        for (std::int32_t i = 0; i < samples; ++i) {
            const std::uint32_t v = Load<std::uint16_t>(host + std::ptrdiff_t(i) * 2);
            ours[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(v * 2, 0xFFFF));
        }
    }
}

bool IsUsable(const CImageDataInfo& image)
{
    return image.IsValid(true) && (image.bytesPerChannel == 1 || image.bytesPerChannel == 2);
}

} // namespace

bool ScaleHostSamples16(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t channels,
                        std::int32_t, std::int32_t, unsigned char*, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, std::int32_t, unsigned char*, std::int32_t, std::int32_t, void*,
                        const CSelectedRegion*, std::int32_t, std::int32_t, TileProgressCallback)
{
    if (job == nullptr)
        return false;
    if (channels == 1)
        ScaleRows<1>(*job);
    else
        ScaleRows<3>(*job);
    return true;
}

#define MORVANE_HOST_WRITE_BODY(name, B, R)                                                                           \
    bool name(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,    \
              unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, unsigned char*,   \
              std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,         \
              TileProgressCallback)                                                                                   \
    {                                                                                                                 \
        return WriteChanged<B, R>(job, userData);                                                                     \
    }
MORVANE_HOST_WRITE_BODY(WriteChangedPixels16From16, std::uint16_t, std::uint16_t)
MORVANE_HOST_WRITE_BODY(WriteChangedPixels16From8, std::uint16_t, std::uint8_t)
MORVANE_HOST_WRITE_BODY(WriteChangedPixels8From16, std::uint8_t, std::uint16_t)
MORVANE_HOST_WRITE_BODY(WriteChangedPixels8From8, std::uint8_t, std::uint8_t)
#undef MORVANE_HOST_WRITE_BODY

bool ImportHostImageBlock(CImageDataInfo& image, const Profile& target, const NS_PSFILTER::ExchangeImage& block,
                          const Profile& source)
{
    if (!block.IsValid() || !target.IsValid() || !source.IsValid())
        return false;
    const auto* entry = ImageProcess::ColorProfile::Transforms::Get(source, target, nullptr);
    const NS_PSFILTER::ImageHeader h = block.Header();
    if (!image.New(h.width, h.height, 3, 2))
        return false;
    // The runner and the conversion take writable pointers; a block opened for reading is only read.
    auto* rows = const_cast<unsigned char*>(block.Rows());
    if (h.bytesPerSample == 1)
        return ImageProcess::ColorProfile::ConvertImage(image.width, image.height, image.channels,
                                                        image.bytesPerChannel, image.stride, image.GetData(), h.width,
                                                        h.height, h.channels, 1, h.stride, rows, 0, 0, entry, nullptr);
    CImageDataInfo scaled;
    if (!scaled.New(h.width, h.height, h.channels, 2))
        return false;
    return RunTiled16x16(ScaleHostSamples16, true, h.width, h.height, h.channels, h.stride, rows, scaled.width,
                         scaled.height, scaled.channels, scaled.stride, scaled.GetData(), 0, 0, nullptr, nullptr, 0,
                         0, nullptr) &&
           image.ConvertColors(scaled, 0, 0, entry, nullptr);
}

namespace NS_PSFILTER {

bool ExchangeImage::WriteResult(const CImageDataInfo& reference, const CImageDataInfo& result,
                                const CImageDataInfo& values)
{
    if (!IsValid() || !IsUsable(reference) || !IsUsable(result) || !IsUsable(values))
        return false;
    const ImageHeader h = Header();
    for (const CImageDataInfo* image : {&reference, &result, &values}) {
        if (image->width != h.width || image->height != h.height)
            return false;
    }
    if (values.channels != h.channels || values.bytesPerChannel != h.bytesPerSample)
        return false;
    return WriteChangedPixels(values, reference, result);
}

bool ExchangeImage::WriteChangedPixels(const CImageDataInfo& values, const CImageDataInfo& reference,
                                       const CImageDataInfo& result)
{
    const ImageHeader h = Header();
    if (Rows() == nullptr || values.width != h.width || values.height != h.height || values.channels != h.channels)
        return false;
    // The result is addressed with the reference's stride: the two must share a layout.
    if (result.channels != reference.channels || result.bytesPerChannel != reference.bytesPerChannel ||
        result.stride != reference.stride || result.width != reference.width || result.height != reference.height ||
        reference.width != h.width || reference.height != h.height || reference.channels == 2)
        return false;
    HOST_WRITE_REFERENCE ref;
    ref.reference = reference.GetData();
    ref.result = result.GetData();
    ref.channels = reference.channels;
    ref.bytesPerPixel = reference.channels * reference.bytesPerChannel;
    ref.stride = reference.stride;
    auto* valuePixels = const_cast<unsigned char*>(values.GetData());
    if (h.bytesPerSample == 2) {
        const TileWorker2 worker = reference.bytesPerChannel == 2 ? WriteChangedPixels16From16 : WriteChangedPixels16From8;
        return RunTiled16x16(worker, true, h.width, h.height, h.channels, h.stride, Rows(), values.width,
                             values.height, values.channels, values.stride, valuePixels, 0, 0, &ref, nullptr, 0, 0,
                             nullptr);
    }
    const TileWorker2 worker = reference.bytesPerChannel == 2 ? WriteChangedPixels8From16 : WriteChangedPixels8From8;
    return RunTiled8x8(worker, true, h.width, h.height, h.channels, h.stride, Rows(), values.width, values.height,
                       values.channels, values.stride, valuePixels, 0, 0, &ref, nullptr, 0, 0, nullptr);
}

} // namespace NS_PSFILTER
