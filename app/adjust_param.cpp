// The value blocks' defaults and checks, and the records' locked copy.
#include "app/adjust_param.h"

#include <functional>
#include <initializer_list>
#include <typeinfo>

namespace {

bool AllZero(std::initializer_list<std::int32_t> values)
{
    for (std::int32_t v : values)
        if (v != 0)
            return false;
    return true;
}

} // namespace

void MAKEOVER_VALUES::Reset()
{
    *this = MAKEOVER_VALUES{};
}

bool MAKEOVER_VALUES::IsEyeDefault() const
{
    return !eye_colorize &&
           AllZero({eye_sharpen, eye_sharpen_l, eye_sharpen_r, iris, iris_l, iris_r, eye_sat, eye_sat_l, eye_sat_r,
                    whites, whites_l, whites_r, eye_color, eye_color_l, eye_color_r}) &&
           eye_color_sat == 25 && eye_color_sat_l == 25 && eye_color_sat_r == 25;
}

bool MAKEOVER_VALUES::IsSkinDefault() const
{
    return fine_details == 50 && medium_details == -50 &&
           AllZero({redness, yellow, pores, wrinkles, shine, shadow, smoothing, coarse_details, crows_feet,
                    dark_circles, eye_bag, texture_amount, texture_size, temp, tint, saturation, lighting, contrast,
                    color_shadow, highlight, cheek_saturation, cheek_color, nose_shadow, cheek_shadow, jaw_shadow,
                    chin_shadow, forehead_shadow, eye_shadow, lip_shadow, nose_highlight, cheek_highlight,
                    jaw_highlight, chin_highlight, forehead_highlight, eye_highlight, lip_highlight});
}

bool HasAdjustments(const MAKEOVER_VALUES& m, const RESHAPE_VALUES& r)
{
    const bool makeover =
        !AllZero({m.redeye_darken, m.redness, m.yellow, m.pores, m.wrinkles, m.shine, m.shadow, m.smoothing,
                  m.crows_feet, m.dark_circles, m.eye_bag, m.texture_amount, m.temp, m.tint, m.saturation,
                  m.lighting, m.contrast, m.color_shadow, m.highlight, m.cheek_saturation, m.cheek_color,
                  m.eyebrow_sharpen, m.eyebrow_sharpen_l, m.eyebrow_sharpen_r, m.eyebrow_darken,
                  m.eyebrow_darken_l, m.eyebrow_darken_r, m.teeth_whiten, m.teeth_brighten, m.lip_brightness,
                  m.lip_contrast, m.lip_saturation, m.lip_color});
    const bool reshape = !AllZero({r.enlarge, r.enlarge_l, r.enlarge_r, r.corner_lift, r.corner_lift_l,
                                   r.corner_lift_r, r.slim_nose, r.slim_tip, r.smile, r.slim_face, r.slim_jaw});
    return makeover || reshape || !m.IsEyeDefault();
}

namespace {

// Holds two records' locks, the one of the record placed first in memory first.
class BothLocks {
public:
    BothLocks(const ADJUST_PARAM& a, const ADJUST_PARAM& b)
        : first(std::less<const void*>()(&a, &b) ? &a.lock : &b.lock),
          second(first == &a.lock ? &b.lock : &a.lock)
    {
        first->lock();
        second->lock();
    }
    ~BothLocks()
    {
        second->unlock();
        first->unlock();
    }
    BothLocks(const BothLocks&) = delete;
    BothLocks& operator=(const BothLocks&) = delete;

private:
    win32_lock* first;
    win32_lock* second;
};

} // namespace

void ADJUST_PARAM_MAKEOVER::CopyFrom(const ADJUST_PARAM& source)
{
    const auto* other = dynamic_cast<const ADJUST_PARAM_MAKEOVER*>(&source);
    if (other == nullptr || other == this)
        return;
    BothLocks hold(*this, *other);
    values = other->values;
}

void ADJUST_PARAM_RESHAPE::CopyFrom(const ADJUST_PARAM& source)
{
    const auto* other = dynamic_cast<const ADJUST_PARAM_RESHAPE*>(&source);
    if (other == nullptr || other == this)
        return;
    BothLocks hold(*this, *other);
    values = other->values;
}
