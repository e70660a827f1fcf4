// The face list's picture of a face: a square around the face's points with a margin, 144 × 144
// pixels, in the colours the face list shows.
#include <algorithm>
#include <cmath>

#include "face/face_model.h"
#include "face/face_rounding.h"
#include "imageprocess/color_convert.h"
#include "imageprocess/color_profile.h"
#include "imageprocess/resize.h"

namespace {

constexpr std::int32_t THUMBNAIL_SIDE = 144;
// The face list shows its pictures in this built-in profile.
constexpr int THUMBNAIL_PROFILE = 1;
constexpr std::uint32_t BITMAP_STORAGE = 1;

} // namespace

bool CalcThumbnailSquare(const POINTS_RECT& box, bool profile, std::int32_t imageWidth, std::int32_t imageHeight,
                         IntRect& square)
{
    const std::int64_t bx = box.left, by = box.top, bw = box.width, bh = box.height;
    const std::int64_t cx = bx + bw / 2, cy = by + bh / 2;
    const std::int64_t tx = profile ? RoundToInt32((1.4 * bh - bw) * 0.5) : RoundToInt32(0.2 * bw);
    const std::int64_t ty = RoundToInt32(0.2 * bh);
    const std::int64_t h = std::min({cx - std::max<std::int64_t>(0, bx - tx),
                                     std::min<std::int64_t>(imageWidth, bx + bw + tx) - cx - 1,
                                     cy - std::max<std::int64_t>(0, by - ty),
                                     std::min<std::int64_t>(imageHeight, by + bh + ty) - cy - 1});
    if (h < 0 || 2 * h + 1 > INT32_MAX)
        return false;
    square = {static_cast<std::int32_t>(cx - h), static_cast<std::int32_t>(cy - h),
              static_cast<std::int32_t>(cx + h + 1), static_cast<std::int32_t>(cy + h + 1)};
    return true;
}

void CFace::GenerateThumbnail(const CImageDataInfo& image)
{
    POINTS_RECT box;
    if (fitted)
        box = CalcPointsBoundingRect(PointsInUse(), PointsInUseCount(), 0);
    // A box of one pixel (every point in one place) would give a one-pixel crop: keep the old
    // picture instead.
    if (!image.IsValid() || box.width <= 0 || box.height <= 0 || (box.width == 1 && box.height == 1))
        return;
    IntRect square;
    thumbnail.Release();
    if (!CalcThumbnailSquare(box, profile != 0, image.width, image.height, square))
        return;
    const std::int32_t side = square.Width();

    CImageDataInfo crop(side, side, image.channels, image.bytesPerChannel, BITMAP_STORAGE);
    if (!crop.IsValid() || !image.CopyRect(crop, 0, 0, square.left, square.top, side, side))
        return;
    CImageDataInfo resized;
    if (!ImageProcess::ResizeImage(crop, resized, THUMBNAIL_SIDE, THUMBNAIL_SIDE, ImageProcess::RESAMPLE_AUTO, nullptr))
        return;
    if (!crop.New(THUMBNAIL_SIDE, THUMBNAIL_SIDE, 3, 1))
        return;
    namespace cp = ImageProcess::ColorProfile;
    // Without the working space's transform (the colour library not started) the picture keeps
    // the working colours rather than show nothing.
    if (!cp::ConvertImageBetweenProfiles(crop, resized, 0, 0, cp::CameraRGBProfile,
                                         cp::GetStandardProfile(THUMBNAIL_PROFILE), nullptr, nullptr) &&
        !crop.ConvertColors(resized, 0, 0, nullptr, nullptr))
        return;
    crop.FreeData();
    if (Failed(thumbnail.CreateConverted(AsBitmapSource(crop.bitmap))))
        thumbnail.Release();
}
