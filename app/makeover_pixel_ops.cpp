// The make-over's pixel-operation list: which operation each setting drives, with which
// amounts, over which part of the face.
#include "app/makeover_pixel_ops.h"

#include "imageprocess/precalc_data.h"

namespace {

using namespace ImageProcess;

// Slider value to per mille.
constexpr std::int32_t kPerMille = 10;

struct LIST_WRITER {
    PIXEL_OP* list;
    std::int32_t count = 0;

    void Add(PIXEL_OP_TYPE type, void* param, CSelectedRegion& region)
    {
        list[count++] = PIXEL_OP{type, param, &region};
    }
};

void FillSkin(PIXEL_OP_SKIN_PARAM& p, const CFace& face, const MAKEOVER_VALUES& v)
{
    FillSkinFaceData(p, face);
    p.pores = v.pores * kPerMille;
    p.wrinkles = v.wrinkles * kPerMille;
    p.shine = v.shine * kPerMille;
    p.shadow = v.shadow * kPerMille;
    p.lighting = v.lighting * kPerMille;
    p.crowsFeet = v.crows_feet * kPerMille;
    p.darkCircles = static_cast<float>(v.dark_circles * 0.01);
    const std::int32_t shadows[kSkinAreaCount] = {v.nose_shadow, v.cheek_shadow,     v.jaw_shadow, v.chin_shadow,
                                                  v.forehead_shadow, v.eye_shadow, v.lip_shadow};
    const std::int32_t highlights[kSkinAreaCount] = {v.nose_highlight,     v.cheek_highlight, v.jaw_highlight,
                                                     v.chin_highlight,     v.forehead_highlight,
                                                     v.eye_highlight,      v.lip_highlight};
    for (int k = 0; k < kSkinAreaCount; ++k) {
        p.areaShadow[k] = shadows[k] * kPerMille;
        p.areaHighlight[k] = highlights[k] * kPerMille;
    }
}

void FillSharpen(PIXEL_OP_DETAIL_PARAM& p, const MAKEOVER_EYE_CROP& crop, std::int32_t sharpen)
{
    p.image = &crop.image;
    p.x = crop.left;
    p.y = crop.top;
    p.amount = sharpen * kPerMille;
}

void FillIris(PIXEL_OP_IRIS_PARAM& p, const MAKEOVER_EYE_CROP& crop, std::int32_t iris, std::int32_t saturation,
              bool colorize, std::int32_t colour, std::int32_t colourSaturation)
{
    p.image = &crop.image;
    p.x = crop.left;
    p.y = crop.top;
    p.iris = iris * kPerMille;
    p.eyeSaturation = saturation * kPerMille;
    p.colorize = colorize;
    p.hue = colour;
    p.colourSaturation = colourSaturation * kPerMille;
}

void FillWhites(PIXEL_OP_WHITES_PARAM& p, const MAKEOVER_EYE_CROP& crop, std::int32_t whites)
{
    p.image = &crop.image;
    p.x = crop.left;
    p.y = crop.top;
    p.amount = whites * kPerMille;
    if (const PrecalcData* tables = GetPrecalcData()) {
        p.whitesCurve8 = tables->Curve8(PCD_CURVE_WHITES);
        p.whitesCurve16 = tables->Curve16(PCD_CURVE_WHITES);
    }
}

void FillDarken(PIXEL_OP_AMOUNT_PARAM& p, std::int32_t darken)
{
    p.nonNegative = false;
    p.amount = darken * -kPerMille;
}

} // namespace

std::int32_t FillMakeoverPixelOps(MAKEOVER_PIXEL_OPS& ops, CFace& face, const MAKEOVER_VALUES& v,
                                  const MAKEOVER_EYE_CROP (&crops)[2])
{
    // Preparation rewrites the records, so each fill starts from fresh ones.
    for (PIXEL_OP& op : ops.list)
        op = PIXEL_OP{};
    ops.redEye = {};
    ops.skin = {};
    ops.saturation = {};
    ops.whiteBalance = {};
    ops.cheek = {};
    ops.lips = {};
    ops.teeth = {};
    for (int eye = 0; eye < 2; ++eye) {
        ops.sharpen[eye] = {};
        ops.iris[eye] = {};
        ops.whites[eye] = {};
        ops.eyebrowDarken[eye] = {};
    }
    CSelectedRegion* part = face.partRegions;
    LIST_WRITER list{ops.list};

    ops.redEye.amount = v.redeye_darken;
    ops.redEye.rest = 1;
    list.Add(PIXEL_OP_REDEYE, &ops.redEye, part[PART_IRISES]);
    FillSkin(ops.skin, face, v);
    list.Add(PIXEL_OP_SKIN, &ops.skin, part[PART_FACE]);
    ops.saturation.nonNegative = false;
    ops.saturation.amount = v.saturation * 5;
    list.Add(PIXEL_OP_SATURATION, &ops.saturation, part[PART_FACE]);
    ops.whiteBalance.temperature = static_cast<float>(v.temp * 0.003);
    ops.whiteBalance.tint = static_cast<float>(v.tint * 0.003);
    list.Add(PIXEL_OP_WHITE_BALANCE, &ops.whiteBalance, part[PART_FACE]);
    ops.cheek.saturation = v.cheek_saturation * kPerMille;
    ops.cheek.hueShift = v.cheek_color * kPerMille;
    list.Add(PIXEL_OP_CHEEK, &ops.cheek, part[PART_CHEEKS]);
    ops.lips.brightness = v.lip_brightness * kPerMille;
    ops.lips.contrast = v.lip_contrast * kPerMille;
    ops.lips.saturation = v.lip_saturation * kPerMille;
    ops.lips.hue = v.lip_color;
    list.Add(PIXEL_OP_LIPS, &ops.lips, part[PART_LIPS]);
    ops.teeth.whiten = v.teeth_whiten * kPerMille;
    ops.teeth.brighten = v.teeth_brighten * kPerMille;
    ops.teeth.level = static_cast<std::uint32_t>(face.teethLevel > 0 ? face.teethLevel : 0);
    list.Add(PIXEL_OP_TEETH, &ops.teeth, part[PART_TEETH]);

    if (face.profile != 0) {
        FillSharpen(ops.sharpen[0], crops[0], v.eye_sharpen);
        list.Add(PIXEL_OP_DETAIL, &ops.sharpen[0], part[PART_EYES]);
        FillIris(ops.iris[0], crops[0], v.iris, v.eye_sat, v.eye_colorize, v.eye_color, v.eye_color_sat);
        list.Add(PIXEL_OP_IRIS, &ops.iris[0], part[PART_IRISES]);
        FillWhites(ops.whites[0], crops[0], v.whites);
        list.Add(PIXEL_OP_EYE_WHITES, &ops.whites[0], part[PART_EYE_WHITES]);
        FillDarken(ops.eyebrowDarken[0], v.eyebrow_darken);
        list.Add(PIXEL_OP_DARKEN, &ops.eyebrowDarken[0], part[PART_EYEBROWS]);
        return list.count;
    }
    FillSharpen(ops.sharpen[0], crops[0], v.eye_sharpen_l);
    list.Add(PIXEL_OP_DETAIL, &ops.sharpen[0], part[PART_LEFT_EYE]);
    FillSharpen(ops.sharpen[1], crops[1], v.eye_sharpen_r);
    list.Add(PIXEL_OP_DETAIL, &ops.sharpen[1], part[PART_RIGHT_EYE]);
    FillIris(ops.iris[0], crops[0], v.iris_l, v.eye_sat_l, v.eye_colorize, v.eye_color_l, v.eye_color_sat_l);
    list.Add(PIXEL_OP_IRIS, &ops.iris[0], part[PART_LEFT_IRIS]);
    FillIris(ops.iris[1], crops[1], v.iris_r, v.eye_sat_r, v.eye_colorize, v.eye_color_r, v.eye_color_sat_r);
    list.Add(PIXEL_OP_IRIS, &ops.iris[1], part[PART_RIGHT_IRIS]);
    FillWhites(ops.whites[0], crops[0], v.whites_l);
    list.Add(PIXEL_OP_EYE_WHITES, &ops.whites[0], part[PART_LEFT_EYE_WHITE]);
    FillWhites(ops.whites[1], crops[1], v.whites_r);
    list.Add(PIXEL_OP_EYE_WHITES, &ops.whites[1], part[PART_RIGHT_EYE_WHITE]);
    FillDarken(ops.eyebrowDarken[0], v.eyebrow_darken_l);
    list.Add(PIXEL_OP_DARKEN, &ops.eyebrowDarken[0], part[PART_LEFT_EYEBROW]);
    FillDarken(ops.eyebrowDarken[1], v.eyebrow_darken_r);
    list.Add(PIXEL_OP_DARKEN, &ops.eyebrowDarken[1], part[PART_RIGHT_EYEBROW]);
    return list.count;
}

void MakeMakeoverEyeCrops(MAKEOVER_EYE_CROP (&crops)[2], const CImageDataInfo& image, const CFace& face,
                          const MAKEOVER_VALUES& v)
{
    const double S = face.measures.faceSize;
    const CSelectedRegion* parts = face.partRegions;
    if (face.profile != 0) {
        if (v.eye_sharpen > 0 || v.iris > 0 || v.whites != 0)
            MakeEyeCrop(crops[0], image, parts[PART_EYES], S);
        return;
    }
    if (v.eye_sharpen_l > 0 || v.iris_l > 0 || v.whites_l != 0)
        MakeEyeCrop(crops[0], image, parts[PART_LEFT_EYE], S);
    if (v.eye_sharpen_r > 0 || v.iris_r > 0 || v.whites_r != 0)
        MakeEyeCrop(crops[1], image, parts[PART_RIGHT_EYE], S);
}
