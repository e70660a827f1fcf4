// The eye's luma pack and the eye edge mask.
#include "face/face_eye_crops.h"

#include <algorithm>

#include "imageprocess/gaussian_blur.h"

namespace {

// Luma of pixel p at the image's depth (one channel: the sample).
std::uint32_t LumaAt(const CImageDataInfo& image, std::int32_t x, std::int32_t y)
{
    const unsigned char* p = image.GetPixelPtr(x, y);
    std::uint32_t blue, green, red;
    if (image.bytesPerChannel == 2) {
        const auto* s = reinterpret_cast<const std::uint16_t*>(p);
        blue = s[0], green = image.channels >= 3 ? s[1] : s[0], red = image.channels >= 3 ? s[2] : s[0];
    } else {
        blue = p[0], green = image.channels >= 3 ? p[1] : p[0], red = image.channels >= 3 ? p[2] : p[0];
    }
    return (3735 * blue + 19235 * green + 9798 * red + 16384) >> 15;
}

std::uint32_t SampleAt(const CImageDataInfo& image, std::int32_t x, std::int32_t y, std::int32_t channel)
{
    const unsigned char* p = image.GetPixelPtr(x, y);
    return image.bytesPerChannel == 2 ? reinterpret_cast<const std::uint16_t*>(p)[channel] : p[channel];
}

void Store(CImageDataInfo& image, std::int32_t x, std::int32_t y, std::int32_t channel, std::uint32_t value)
{
    unsigned char* p = image.GetPixelPtr(x, y);
    if (image.bytesPerChannel == 2)
        reinterpret_cast<std::uint16_t*>(p)[channel] = static_cast<std::uint16_t>(value);
    else
        p[channel] = static_cast<unsigned char>(value);
}

bool ClipToSource(const CImageDataInfo& source, IntRect& rect)
{
    if (!source.IsValid() || source.bytesPerChannel > 2)
        return false;
    return IntersectIntRect(rect, rect, {0, 0, source.width, source.height});
}

} // namespace

bool MakeSharpenedCrop(CImageDataInfo& crop, const CImageDataInfo& source, IntRect& rect, double radius)
{
    if (!ClipToSource(source, rect))
        return false;
    const std::int32_t w = rect.Width(), h = rect.Height();
    CImageDataInfo blurred(w, h, source);
    if (!blurred.IsValid() || !crop.New(w, h, 3, source.bytesPerChannel) ||
        !ImageProcess::FastGaussianBlurImage(source, blurred, rect.left, rect.top, radius, nullptr))
        return false;
    const std::int64_t mid = source.bytesPerChannel == 2 ? 32768 : 128;
    const std::int64_t full = source.bytesPerChannel == 2 ? 65535 : 255;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t sharp = LumaAt(source, rect.left + x, rect.top + y);
            const std::uint32_t soft = LumaAt(blurred, x, y);
            Store(crop, x, y, 0, sharp);
            Store(crop, x, y, 1, soft);
            Store(crop, x, y, 2,
                  static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{sharp} - soft + mid, 0, full)));
        }
    return true;
}

bool BuildEyeEdgeMask(CImageDataInfo& mask, const CImageDataInfo& source, IntRect rect, double r)
{
    if (!ClipToSource(source, rect))
        return false;
    const std::int32_t w = rect.Width(), h = rect.Height();
    CImageDataInfo near(w, h, source), wide(w, h, source);
    if (!near.IsValid() || !wide.IsValid() ||
        !ImageProcess::FastGaussianBlurImage(source, near, rect.left, rect.top, 2 * r, nullptr) ||
        !ImageProcess::FastGaussianBlurImage(source, wide, rect.left, rect.top, 6 * r, nullptr))
        return false;
    const bool deep = source.bytesPerChannel == 2;
    const std::uint32_t threshold = deep ? 1024 : 4, full = deep ? 65535 : 255;
    const std::int32_t channel = source.channels >= 3 ? 1 : 0;
    CImageDataInfo lighter(w, h, 1, source.bytesPerChannel), darker(w, h, 1, source.bytesPerChannel);
    if (!lighter.IsValid() || !darker.IsValid())
        return false;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t a = SampleAt(near, x, y, channel), b = SampleAt(wide, x, y, channel);
            Store(lighter, x, y, 0, b < a && a - b >= threshold ? full : 0);
            Store(darker, x, y, 0, b >= a && b - a >= threshold ? full : 0);
        }
    near.Empty();
    wide.Empty();
    for (CImageDataInfo* image : {&lighter, &darker}) {
        CImageDataInfo soft(w, h, *image);
        if (!soft.IsValid() || !ImageProcess::FastGaussianBlurImage(*image, soft, 0, 0, 0.3 * r, nullptr))
            return false;
        *image = std::move(soft);
    }
    CImageDataInfo result(w, h, 1, 1);
    if (!result.IsValid())
        return false;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            result.GetPixelPtr(x, y)[0] = SampleAt(lighter, x, y, 0) && SampleAt(darker, x, y, 0) ? 255 : 0;
    mask = std::move(result);
    return true;
}
