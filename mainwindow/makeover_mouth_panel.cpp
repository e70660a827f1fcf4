// The mouth panel: the teeth rows, usable only while the face's mouth is marked open, and the
// lip rows.
#include "app/morvane_app.h"
#include "face/face_model.h"
#include "mainwindow/makeover_panels.h"

namespace {

using V = MAKEOVER_VALUES;
using enum SliderTrack;

constexpr MakeoverRow kMouth[] = {
    MakeoverHeading("IDS_TEETH"),
    MakeoverSlider(1000, "IDS_MAKEOVERADJUSTPANEL_TEETH_WHITEN", &V::teeth_whiten, 0, 100, 5, 42),
    MakeoverSlider(1002, "IDS_MAKEOVERADJUSTPANEL_TEETH_BRIGHTEN", &V::teeth_brighten, 0, 100, 5, 43),
    MakeoverSplit(),
    MakeoverHeading("IDS_LIP"),
    MakeoverSlider(1004, "IDS_BRIGHTNESS", &V::lip_brightness, -100, 100, 5, 44, DarkToLight),
    MakeoverSlider(1006, "IDS_CONTRAST", &V::lip_contrast, -100, 100, 5, 45, DarkToLight),
    MakeoverSlider(1008, "IDS_SATURATION", &V::lip_saturation, -100, 100, 5, 46, Saturation),
    MakeoverSlider(1010, "IDS_COLOR", &V::lip_color, 0, 360, 10, 47, Hue),
    MakeoverSplit(),
};

// The table entries of the two teeth rows.
constexpr std::size_t kTeethRows[] = {1, 2};

} // namespace

const MakeoverHeight CMakeoverAdjustPanel_Mouth::kHeight{9, 6, 6, 2};

CMakeoverAdjustPanel_Mouth::CMakeoverAdjustPanel_Mouth(ADJUST_PARAM_MAKEOVER& record, std::int32_t& changeCode)
    : CMakeoverPlainPanel(record, changeCode, kMouth)
{
}

CMakeoverAdjustPanel_Mouth::CMakeoverAdjustPanel_Mouth(CMVMorvaneApp& app)
    : CMakeoverAdjustPanel_Mouth(app.m_makeover, app.m_makeoverControl)
{
}

void CMakeoverAdjustPanel_Mouth::LoadValues()
{
    CMakeoverPlainPanel::LoadValues();
    const CFace* face = CurrentMakeoverFace();
    const bool open = face && face->mouthOpen;
    for (std::size_t row : kTeethRows)
        rows.EnableRow(row, open);
}

bool CMakeoverAdjustPanel_Mouth::ResetValues()
{
    life_lock held(live.lock);
    if (rows.AtDefaults(live.values))
        return false;
    rows.ResetToDefaults(live.values);
    SetChangeCode(kMakeoverResetMouth);
    return true;
}
