// Eye crops, eyebrow sharpening and the face's side of the skin record.
#include "face/makeover_stages.h"

#include "face/face_eye_crops.h"
#include "imageprocess/lab_conversion.h"
#include "imageprocess/precalc_data.h"
#include "imageprocess/unsharp_mask.h"

namespace {

// Detail radius of the eye crops and the eyebrow sharpening, in face sizes.
constexpr double kDetailRadius = 0.05;

const CSelectedRegion* IfBuilt(const CSelectedRegion& region)
{
    return region.IsValid() ? &region : nullptr;
}

} // namespace

void MakeEyeCrop(MAKEOVER_EYE_CROP& crop, const CImageDataInfo& image, const CSelectedRegion& eye, double faceSize)
{
    crop.image.Empty();
    crop.left = crop.top = 0;
    if (!eye.IsValid())
        return;
    IntRect rect = eye.GetRect();
    if (!MakeSharpenedCrop(crop.image, image, rect, kDetailRadius * faceSize)) {
        crop.image.Empty();
        return;
    }
    crop.left = rect.left;
    crop.top = rect.top;
}

void SharpenEyebrow(CImageDataInfo& image, std::int32_t amount, double faceSize, const CSelectedRegion& region,
                    TileProgressCallback progress)
{
    if (amount <= 0 || !region.IsValid())
        return;
    // The unsharp mask takes its blur before it changes a pixel, so the image is its own
    // unchanged source.
    ImageProcess::USMSharpen(image, image, amount, kDetailRadius * faceSize, 6, &region, progress);
}

void FillSkinFaceData(ImageProcess::PIXEL_OP_SKIN_PARAM& p, const CFace& face)
{
    const bool profile = face.profile != 0;
    p.profile = profile ? 1 : 0;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            p.skinLab[k][c] = face.skinToneStats[3 * k + c];
    for (int c = 0; c < 3; ++c) {
        p.darkCircleLab[0][c] = face.eyeBagStats[0][c];
        p.darkCircleLab[1][c] = profile ? 0.0 : face.eyeBagStats[1][c];
    }
    p.labContext = &GetLabConversion();
    if (const ImageProcess::PrecalcData* tables = ImageProcess::GetPrecalcData()) {
        p.whitesCurve8 = tables->Curve8(ImageProcess::PCD_CURVE_WHITES);
        p.whitesCurve16 = tables->Curve16(ImageProcess::PCD_CURVE_WHITES);
    }
    p.poreImage = &face.skinAvgImage1;
    p.colourImage = &face.skinAvgImage2;
    p.imageX = face.skinAvgOrigin.x;
    p.imageY = face.skinAvgOrigin.y;
    p.referenceWidth = face.skinAvgWidth;
    p.referenceHeight = face.skinAvgHeight;
    p.shadowRegion = &face.skinSampleRegions[0];
    p.wrinkleRegion = &face.skinSampleRegions[1];
    p.spareRegion = &face.skinSampleRegions[2];
    p.crowsFeetRegion = &face.partRegions[PART_EYE_BAG_RINGS];
    if (profile) {
        p.darkCircleRegion[0] = &face.partRegions[PART_EYE_BAGS];
        p.darkCircleRegion[1] = nullptr;
    } else {
        p.darkCircleRegion[0] = &face.partRegions[PART_LEFT_EYE_BAG];
        p.darkCircleRegion[1] = &face.partRegions[PART_RIGHT_EYE_BAG];
    }
    for (int area = 0; area < ImageProcess::kSkinAreaCount; ++area)
        for (int kind = 0; kind < 2; ++kind)
            p.areaRegions[area][kind] = IfBuilt(face.contourRegions[2 * area + kind]);
}
