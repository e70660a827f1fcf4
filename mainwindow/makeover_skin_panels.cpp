// The skin-details and skin-colour panels: four and two groups of rows under headings.
#include "app/morvane_app.h"
#include "mainwindow/makeover_panels.h"

namespace {

using V = MAKEOVER_VALUES;
using enum SliderTrack;

constexpr MakeoverRow kSkinDetails[] = {
    MakeoverHeading("IDS_MAKEOVERADJUSTPANEL_SKIN_IMPERFECTION"),
    MakeoverSlider(1000, "IDS_MAKEOVERADJUSTPANEL_SKIN_PORES", &V::pores, 0, 100, 5, 3),
    MakeoverSlider(1002, "IDS_MAKEOVERADJUSTPANEL_SKIN_WRINKLES", &V::wrinkles, 0, 100, 5, 4),
    MakeoverSlider(1004, "IDS_MAKEOVERADJUSTPANEL_SKIN_SHINE", &V::shine, 0, 100, 5, 5),
    MakeoverSlider(1006, "IDS_SHADOW", &V::shadow, 0, 100, 5, 6),
    MakeoverSlider(1008, "IDS_MAKEOVERADJUSTPANEL_SKIN_REDNESS", &V::redness, 0, 100, 5, 7),
    MakeoverSlider(1010, "IDS_COLOR_YELLOW", &V::yellow, 0, 100, 5, 8),
    MakeoverSplit(),
    MakeoverHeading("IDS_MAKEOVERADJUSTPANEL_SKIN_SMOOTHING"),
    MakeoverSlider(1012, "IDS_AMOUNT", &V::smoothing, 0, 100, 5, 9),
    MakeoverSlider(1014, "IDS_MAKEOVERADJUSTPANEL_SKIN_FINE", &V::fine_details, -100, 100, 5, 10),
    MakeoverSlider(1016, "IDS_MAKEOVERADJUSTPANEL_SKIN_MEDIUM", &V::medium_details, -100, 100, 5, 11),
    MakeoverSlider(1018, "IDS_MAKEOVERADJUSTPANEL_SKIN_COARSE", &V::coarse_details, -100, 100, 5, 12),
    MakeoverSplit(),
    MakeoverHeading("IDS_MAKEOVERADJUSTPANEL_SKIN_AROUND_EYE"),
    MakeoverSlider(1020, "IDS_MAKEOVERADJUSTPANEL_SKIN_CROWS_FEET", &V::crows_feet, 0, 100, 5, 20),
    MakeoverSlider(1022, "IDS_DARK_CIRCLES", &V::dark_circles, 0, 100, 5, 21, DarkToLight),
    MakeoverSlider(1024, "IDS_MAKEOVERADJUSTPANEL_SKIN_EYE_BAG", &V::eye_bag, 0, 100, 5, 22),
    MakeoverSplit(),
    MakeoverHeading("IDS_TEXTURE"),
    MakeoverSlider(1026, "IDS_AMOUNT", &V::texture_amount, 0, 100, 5, 23),
    MakeoverSlider(1028, "IDS_SIZE", &V::texture_size, -100, 100, 5, 24),
    MakeoverSplit(),
};

constexpr MakeoverRow kSkinColor[] = {
    MakeoverHeading("IDS_COLOR"),
    MakeoverSlider(1000, "IDS_TEMP", &V::temp, -100, 100, 5, 13, Temperature),
    MakeoverSlider(1002, "IDS_TINT", &V::tint, -100, 100, 5, 14, Tint),
    MakeoverSlider(1004, "IDS_SATURATION", &V::saturation, -100, 100, 5, 15, Saturation),
    MakeoverSlider(1006, "IDS_MAKEOVERADJUSTPANEL_SKIN_LIGHTING", &V::lighting, -100, 100, 5, 16, DarkToLight),
    MakeoverSlider(1008, "IDS_CONTRAST", &V::contrast, -100, 100, 5, 17, DarkToLight),
    MakeoverSlider(1010, "IDS_SHADOW", &V::color_shadow, -100, 100, 5, 18, DarkToLight),
    MakeoverSlider(1012, "IDS_HIGHLIGHT", &V::highlight, -100, 100, 5, 19, DarkToLight),
    MakeoverSplit(),
    MakeoverHeading("IDS_CHEEK"),
    MakeoverSlider(1014, "IDS_SATURATION", &V::cheek_saturation, -100, 100, 5, 25, Saturation),
    MakeoverSlider(1016, "IDS_COLOR", &V::cheek_color, -100, 100, 5, 26, CheekColor),
    MakeoverSplit(),
};

} // namespace

const MakeoverHeight CMakeoverAdjustPanel_SkinDetails::kHeight{20, 15, 10, 4};
const MakeoverHeight CMakeoverAdjustPanel_SkinColor::kHeight{12, 9, 6, 2};

CMakeoverAdjustPanel_SkinDetails::CMakeoverAdjustPanel_SkinDetails(ADJUST_PARAM_MAKEOVER& record,
                                                                   std::int32_t& changeCode)
    : CMakeoverPlainPanel(record, changeCode, kSkinDetails)
{
}

CMakeoverAdjustPanel_SkinDetails::CMakeoverAdjustPanel_SkinDetails(CMVMorvaneApp& app)
    : CMakeoverAdjustPanel_SkinDetails(app.m_makeover, app.m_makeoverControl)
{
}

bool CMakeoverAdjustPanel_SkinDetails::ResetValues()
{
    life_lock held(live.lock);
    // The skin details, skin colour and face contour count as one: any of them off its
    // defaults lets this reset run.
    if (live.values.IsSkinDefault())
        return false;
    rows.ResetToDefaults(live.values);
    SetChangeCode(kMakeoverResetSkinDetails);
    return true;
}

CMakeoverAdjustPanel_SkinColor::CMakeoverAdjustPanel_SkinColor(ADJUST_PARAM_MAKEOVER& record,
                                                               std::int32_t& changeCode)
    : CMakeoverPlainPanel(record, changeCode, kSkinColor)
{
}

CMakeoverAdjustPanel_SkinColor::CMakeoverAdjustPanel_SkinColor(CMVMorvaneApp& app)
    : CMakeoverAdjustPanel_SkinColor(app.m_makeover, app.m_makeoverControl)
{
}

bool CMakeoverAdjustPanel_SkinColor::ResetValues()
{
    life_lock held(live.lock);
    if (live.values.IsSkinDefault())
        return false;
    rows.ResetToDefaults(live.values);
    SetChangeCode(kMakeoverResetSkinColor);
    return true;
}
