#include "imageprocess/color_convert.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "foundation/image_data_info.h"
#include "imageprocess/copy_kernels.h"
#include "platform/system/large_pages.h"

namespace ImageProcess::ColorProfile {

namespace {

struct ImageSide {
    std::int32_t width, height, channels, bytesPerChannel, stride;
    unsigned char* pixels;
};

struct ConvertJob {
    ImageSide destination;
    ImageSide source;
    std::int32_t x, y;
    const TRANSFORM_ENTRY* entry;
};

template <typename T>
constexpr int kDepth = std::is_same_v<T, std::uint8_t> ? 1 : (std::is_same_v<T, std::uint16_t> ? 2 : 4);

template <typename T>
constexpr T kOpaque = std::numeric_limits<T>::is_integer ? std::numeric_limits<T>::max() : T(1);

template <typename S, typename D>
inline D Rescale(S v)
{
    if constexpr (std::is_same_v<S, std::uint8_t> && std::is_same_v<D, std::uint16_t>)
        return static_cast<D>(v * 257u);
    else if constexpr (std::is_same_v<S, std::uint16_t> && std::is_same_v<D, std::uint8_t>)
        // The nearest 8-bit level, v / 257 rounded: a shift by 8 would floor, and a colour that
        // comes back from the working space a few 16-bit steps short of v x 257 would lose a
        // level (the dark tones at every save).
        return static_cast<D>((v * 255u + 32895u) >> 16);
    else
        return static_cast<D>(v);
}

template <typename S, typename D>
inline D Luma(S b, S g, S r)
{
    if constexpr (std::is_same_v<S, float>) {
        return static_cast<D>(b * (3735.0f / 32768) + g * (19235.0f / 32768) + r * (9798.0f / 32768));
    } else {
        const std::uint32_t sum = b * 3735u + g * 19235u + r * 9798u + 16384u;
        if constexpr (std::is_same_v<S, std::uint16_t> && std::is_same_v<D, std::uint8_t>)
            return static_cast<D>(sum >> 23);
        else
            return Rescale<S, D>(static_cast<S>(sum >> 15));
    }
}

// One row of n pixels. `scratch` holds a row of up to 16 bytes a pixel.
template <typename S, typename D>
bool ConvertRow(const TRANSFORM_ENTRY* entry, const S* s, int sc, D* d, int dc, std::uint32_t n, void* scratch)
{
    if (sc == 1) {
        // Grey is grey in every profile: the transform is not used.
        if (dc == 1) {
            for (std::uint32_t i = 0; i < n; ++i)
                d[i] = Rescale<S, D>(s[i]);
        } else {
            for (std::uint32_t i = 0; i < n; ++i) {
                const D v = Rescale<S, D>(s[i]);
                d[i * dc] = d[i * dc + 1] = d[i * dc + 2] = v;
            }
        }
        return true;
    }

    if constexpr (kDepth<S> == 1 && kDepth<D> == 2) {
        if (dc != 1) {
            // Widen first and convert at 16 bits: no precision is lost to an 8-bit transform.
            auto* wide = static_cast<std::uint16_t*>(scratch);
            for (std::uint32_t i = 0; i < n; ++i) {
                for (int k = 0; k < 3; ++k)
                    wide[i * dc + k] = Rescale<S, D>(s[i * sc + k]);
                if (dc == 4)
                    wide[i * 4 + 3] = sc == 4 ? Rescale<S, D>(s[i * 4 + 3]) : kOpaque<D>;
            }
            return Transforms::TransformRows(entry, TransformSlotFor(2, dc), wide, d, n, 1, n * dc * 2);
        }
    }

    const int slot = TransformSlotFor(kDepth<S>, sc);
    const std::uint32_t rowBytes = n * static_cast<std::uint32_t>(sc * kDepth<S>);
    if (sc == dc && kDepth<S> == kDepth<D>)
        return Transforms::TransformRows(entry, slot, s, d, n, 1, rowBytes);

    auto* t = static_cast<S*>(scratch);
    if (!Transforms::TransformRows(entry, slot, s, t, n, 1, rowBytes))
        return false;
    if (dc == 1) {
        for (std::uint32_t i = 0; i < n; ++i)
            d[i] = Luma<S, D>(t[i * sc], t[i * sc + 1], t[i * sc + 2]);
        return true;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            d[i * dc + k] = Rescale<S, D>(t[i * sc + k]);
        if (dc == 4)
            d[i * 4 + 3] = sc == 4 ? Rescale<S, D>(s[i * 4 + 3]) : kOpaque<D>;
    }
    return true;
}

template <typename S, typename D>
bool ConvertWorker(std::int32_t, TILE_JOB2* job, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   unsigned char*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, unsigned char*,
                   std::int32_t, std::int32_t, void* userData, const CSelectedRegion*, std::int32_t, std::int32_t,
                   TileProgressCallback progress)
{
    const auto& work = *static_cast<const ConvertJob*>(userData);
    const IntRect& strip = job->strip;
    const auto n = static_cast<std::uint32_t>(strip.Width());
    const int sc = work.source.channels;
    const int dc = work.destination.channels;
    std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[std::size_t{n} * 16]);
    const auto rows = static_cast<std::uint32_t>(strip.Height());
    for (std::uint32_t row = 0; row < rows; ++row) {
        const std::int64_t y = strip.top + static_cast<std::int64_t>(row);
        const auto* s = reinterpret_cast<const S*>(work.source.pixels + (y + work.y) * work.source.stride) +
                        static_cast<std::int64_t>(strip.left + work.x) * sc;
        auto* d = reinterpret_cast<D*>(work.destination.pixels + y * work.destination.stride) +
                  static_cast<std::int64_t>(strip.left) * dc;
        if (!ConvertRow<S, D>(work.entry, s, sc, d, dc, n, scratch.get()))
            return false;
        if (progress != nullptr)
            progress(row + 1, rows);
    }
    return true;
}

bool IsSound(const ImageSide& side)
{
    const bool format = (side.channels == 1 || side.channels == 3 || side.channels == 4) &&
                        (side.bytesPerChannel == 1 || side.bytesPerChannel == 2 || side.bytesPerChannel == 4);
    return format && side.width > 0 && side.height > 0 && side.pixels != nullptr &&
           static_cast<std::int64_t>(side.stride) >=
               static_cast<std::int64_t>(side.width) * side.channels * side.bytesPerChannel;
}

} // namespace

bool ConvertImage(std::int32_t destinationWidth, std::int32_t destinationHeight, std::int32_t destinationChannels,
                  std::int32_t destinationBytesPerChannel, std::int32_t destinationStride,
                  unsigned char* destinationPixels, std::int32_t sourceWidth, std::int32_t sourceHeight,
                  std::int32_t sourceChannels, std::int32_t sourceBytesPerChannel, std::int32_t sourceStride,
                  const unsigned char* sourcePixels, std::int32_t x, std::int32_t y, const TRANSFORM_ENTRY* entry,
                  TileProgressCallback progress)
{
    // The source is only read; the tile runner's signature takes both images as writable.
    auto* source = const_cast<unsigned char*>(sourcePixels);
    ConvertJob job{{destinationWidth, destinationHeight, destinationChannels, destinationBytesPerChannel,
                    destinationStride, destinationPixels},
                   {sourceWidth, sourceHeight, sourceChannels, sourceBytesPerChannel, sourceStride, source},
                   x,
                   y,
                   entry};
    // The destination is filled whole, so the source must cover it: reading past the source
    // would take pixels of no image.
    if (!IsSound(job.destination) || !IsSound(job.source) || x < 0 || y < 0 ||
        static_cast<std::int64_t>(x) + destinationWidth > sourceWidth ||
        static_cast<std::int64_t>(y) + destinationHeight > sourceHeight)
        return false;

    if (sourceChannels == destinationChannels && sourceBytesPerChannel == destinationBytesPerChannel &&
        entry == nullptr) {
        auto copy = sourceBytesPerChannel == 1   ? ImageProcess::CopyConvertRect8
                    : sourceBytesPerChannel == 2 ? ImageProcess::CopyConvertRect16
                                                 : ImageProcess::CopyConvertRectFloat;
        return copy(sourceWidth, sourceHeight, sourceChannels, sourceStride, source, destinationWidth,
                    destinationHeight, destinationStride, destinationPixels, 0, 0, x, y, destinationWidth,
                    destinationHeight, nullptr, true);
    }

#define MORVANE_CONVERT_RUN(body, S, D)                                                                              \
    body(ConvertWorker<S, D>, true, destinationWidth, destinationHeight, destinationChannels, destinationStride,     \
         destinationPixels, sourceWidth, sourceHeight, sourceChannels, sourceStride, source, x, y, &job, nullptr, 0, \
         0, progress)
    switch (sourceBytesPerChannel * 10 + destinationBytesPerChannel) {
    case 11:
        return MORVANE_CONVERT_RUN(RunTiled8x8, std::uint8_t, std::uint8_t);
    case 12:
        return MORVANE_CONVERT_RUN(RunTiled16x8, std::uint8_t, std::uint16_t);
    case 22:
        return MORVANE_CONVERT_RUN(RunTiled16x16, std::uint16_t, std::uint16_t);
    case 21:
        return MORVANE_CONVERT_RUN(RunTiled8x16, std::uint16_t, std::uint8_t);
    case 44:
        if (sourceChannels != destinationChannels)
            return false;
        return MORVANE_CONVERT_RUN(RunTiledFloatxFloat, float, float);
    default:
        return false;
    }
#undef MORVANE_CONVERT_RUN
}

bool ConvertImageBetweenProfiles(CImageDataInfo& destination, const CImageDataInfo& source, std::int32_t x,
                                 std::int32_t y, const Profile& sourceProfile, const Profile& destinationProfile,
                                 const Profile* proofProfile, TileProgressCallback progress)
{
    const TRANSFORM_ENTRY* entry = Transforms::Get(sourceProfile, destinationProfile, proofProfile);
    // No entry between two different profiles means the conversion cannot be made; copying
    // the pixels would pass them off as converted.
    if (entry == nullptr && !sourceProfile.IsSame(destinationProfile))
        return false;
    return destination.ConvertColors(source, x, y, entry, progress);
}

bool ConvertImageInPlaceBetweenProfiles(CImageDataInfo& image, std::int32_t bytesPerChannel,
                                        const Profile& sourceProfile, const Profile& destinationProfile)
{
    const TRANSFORM_ENTRY* entry = Transforms::Get(sourceProfile, destinationProfile, nullptr);
    if ((entry == nullptr && !sourceProfile.IsSame(destinationProfile)) || !image.IsValid(true) ||
        image.storageMode == 1 || bytesPerChannel < 1 || bytesPerChannel > image.bytesPerChannel ||
        image.bytesPerChannel > 2)
        return false;
    const std::uint64_t stride =
        AlignedStride(static_cast<std::uint64_t>(image.channels) * static_cast<std::uint64_t>(bytesPerChannel),
                      static_cast<std::uint64_t>(image.width));
    // Strips of about 4 MiB: enough rows for every thread of the tile runner, little memory.
    constexpr std::uint64_t kStripBytes = std::uint64_t{4} << 20;
    const auto rows = static_cast<std::int32_t>(
        std::clamp<std::uint64_t>(kStripBytes / stride, 1, static_cast<std::uint64_t>(image.height)));
    CImageDataInfo strip;
    if (!strip.New(image.width, rows, image.channels, bytesPerChannel))
        return false;
    unsigned char* pixels = image.GetData();
    for (std::int32_t top = 0; top < image.height; top += rows) {
        const std::int32_t count = std::min(rows, image.height - top);
        if (!ConvertImage(image.width, count, image.channels, bytesPerChannel, strip.stride, strip.GetData(),
                          image.width, image.height, image.channels, image.bytesPerChannel, image.stride, pixels, 0,
                          top, entry, nullptr)) {
            if (top > 0)
                image.Empty();
            return false;
        }
        // The strip's rows land at or before the rows it was read from, and every row of the
        // source they cover lies in this strip or above: nothing still to be read is written.
        for (std::int32_t r = 0; r < count; ++r)
            std::memmove(pixels + (static_cast<std::uint64_t>(top) + r) * stride, strip.GetPixelPtr(0, r), stride);
    }
    const std::uint64_t used = stride * static_cast<std::uint64_t>(image.height);
    platform::DiscardPages(pixels + used, image.buffer.size() - used);
    image.bytesPerChannel = bytesPerChannel;
    image.stride = static_cast<std::int32_t>(stride);
    return true;
}

} // namespace ImageProcess::ColorProfile

bool CImageDataInfo::ConvertColors(const CImageDataInfo& source, std::int32_t x, std::int32_t y,
                                   const ImageProcess::ColorProfile::TRANSFORM_ENTRY* entry,
                                   TileProgressCallback progress)
{
    if (!IsValid(true) || !source.IsValid(true))
        return false;
    return ImageProcess::ColorProfile::ConvertImage(width, height, channels, bytesPerChannel, stride, GetData(),
                                                    source.width, source.height, source.channels,
                                                    source.bytesPerChannel, source.stride, source.GetData(), x, y,
                                                    entry, progress);
}
