// The retouch settings of one face: the make-over and reshape value blocks, and the records
// that wrap one block each with a lock. Blocks are plain values (presets, the batch dialog
// and the plug-in files copy them as such); records are copied only through CopyFrom.
#pragma once

#include <cstdint>
#include <type_traits>

#include "foundation/locks.h"

// Preset group bits: which fields a preset carries.
enum ADJUST_GROUP : std::uint32_t {
    ADJUST_GROUP_SKIN_DETAILS = 0x01,     // make-over redness .. texture_size
    ADJUST_GROUP_SKIN_COLOR = 0x02,       // make-over temp .. cheek_color
    ADJUST_GROUP_FACIAL_FEATURES = 0x04,  // make-over eye_sharpen .. lip_color
    ADJUST_GROUP_UNUSED = 0x08,           // carries no fields
    ADJUST_GROUP_RESHAPE = 0x10,          // every reshape field
    ADJUST_GROUP_FACE_CONTOUR = 0x20,     // the fourteen shadow and highlight fields
};
constexpr std::uint32_t ADJUST_GROUPS_SELECTABLE = 0x37;
constexpr std::uint32_t ADJUST_GROUPS_ALL = 0x3F;

// The 70 make-over settings. Fields ending in _l and _r hold one eye's or eyebrow's value
// beside the field for both sides.
struct MAKEOVER_VALUES {
    // Every field to its default (what a new block holds).
    void Reset();
    // The eye fields (eye_sharpen .. eye_color_sat_r) hold their defaults.
    bool IsEyeDefault() const;
    // The skin fields (redness .. lip_highlight) hold their defaults.
    bool IsSkinDefault() const;

    std::int32_t redeye_darken = 0;
    // skin details
    std::int32_t redness = 0;
    std::int32_t yellow = 0;
    std::int32_t pores = 0;
    std::int32_t wrinkles = 0;
    std::int32_t shine = 0;
    std::int32_t shadow = 0;
    std::int32_t smoothing = 0;
    std::int32_t fine_details = 50;
    std::int32_t medium_details = -50;
    std::int32_t coarse_details = 0;
    std::int32_t crows_feet = 0;
    std::int32_t dark_circles = 0;
    std::int32_t eye_bag = 0;
    std::int32_t texture_amount = 0;
    std::int32_t texture_size = 0;
    // skin colour
    std::int32_t temp = 0;
    std::int32_t tint = 0;
    std::int32_t saturation = 0;
    std::int32_t lighting = 0;
    std::int32_t contrast = 0;
    std::int32_t color_shadow = 0;
    std::int32_t highlight = 0;
    std::int32_t cheek_saturation = 0;
    std::int32_t cheek_color = 0;
    // face contour: nose, cheek, jaw, chin, forehead, eye, lip
    std::int32_t nose_shadow = 0;
    std::int32_t cheek_shadow = 0;
    std::int32_t jaw_shadow = 0;
    std::int32_t chin_shadow = 0;
    std::int32_t forehead_shadow = 0;
    std::int32_t eye_shadow = 0;
    std::int32_t lip_shadow = 0;
    std::int32_t nose_highlight = 0;
    std::int32_t cheek_highlight = 0;
    std::int32_t jaw_highlight = 0;
    std::int32_t chin_highlight = 0;
    std::int32_t forehead_highlight = 0;
    std::int32_t eye_highlight = 0;
    std::int32_t lip_highlight = 0;
    // facial features
    std::int32_t eye_sharpen = 0;
    std::int32_t eye_sharpen_l = 0;
    std::int32_t eye_sharpen_r = 0;
    std::int32_t iris = 0;
    std::int32_t iris_l = 0;
    std::int32_t iris_r = 0;
    std::int32_t eye_sat = 0;
    std::int32_t eye_sat_l = 0;
    std::int32_t eye_sat_r = 0;
    std::int32_t whites = 0;
    std::int32_t whites_l = 0;
    std::int32_t whites_r = 0;
    bool eye_colorize = false;
    std::int32_t eye_color = 0;
    std::int32_t eye_color_l = 0;
    std::int32_t eye_color_r = 0;
    std::int32_t eye_color_sat = 25;
    std::int32_t eye_color_sat_l = 25;
    std::int32_t eye_color_sat_r = 25;
    std::int32_t eyebrow_sharpen = 0;
    std::int32_t eyebrow_sharpen_l = 0;
    std::int32_t eyebrow_sharpen_r = 0;
    std::int32_t eyebrow_darken = 0;
    std::int32_t eyebrow_darken_l = 0;
    std::int32_t eyebrow_darken_r = 0;
    std::int32_t teeth_whiten = 0;
    std::int32_t teeth_brighten = 0;
    std::int32_t lip_brightness = 0;
    std::int32_t lip_contrast = 0;
    std::int32_t lip_saturation = 0;
    std::int32_t lip_color = 0;
};

// The 11 reshape settings, each -100..100, all 0 by default.
struct RESHAPE_VALUES {
    std::int32_t enlarge = 0;
    std::int32_t enlarge_l = 0;
    std::int32_t enlarge_r = 0;
    std::int32_t corner_lift = 0;
    std::int32_t corner_lift_l = 0;
    std::int32_t corner_lift_r = 0;
    std::int32_t slim_nose = 0;
    std::int32_t slim_tip = 0;
    std::int32_t smile = 0;
    std::int32_t slim_face = 0;
    std::int32_t slim_jaw = 0;
};

static_assert(std::is_trivially_copyable_v<MAKEOVER_VALUES> && sizeof(MAKEOVER_VALUES) == 70 * 4);
static_assert(std::is_trivially_copyable_v<RESHAPE_VALUES> && sizeof(RESHAPE_VALUES) == 11 * 4);

// Whether a pair of blocks asks for any retouch work. The detail levels, texture_size and the
// face-contour fields alone do not count.
bool HasAdjustments(const MAKEOVER_VALUES& makeover, const RESHAPE_VALUES& reshape);

// A record: one block and the lock that guards it. CopyFrom holds the locks of both records
// (always in the same order, so two copies in opposite directions cannot block each other);
// the lock itself is never copied.
struct ADJUST_PARAM {
    ADJUST_PARAM() = default;
    ADJUST_PARAM(const ADJUST_PARAM&) = delete;
    ADJUST_PARAM& operator=(const ADJUST_PARAM&) = delete;
    virtual ~ADJUST_PARAM() = default;
    // Copies the block of a record of the same kind; a record of the other kind is ignored.
    virtual void CopyFrom(const ADJUST_PARAM& source) = 0;

    mutable win32_lock lock;
};

struct ADJUST_PARAM_MAKEOVER : ADJUST_PARAM {
    void CopyFrom(const ADJUST_PARAM& source) override;
    MAKEOVER_VALUES values;
};

struct ADJUST_PARAM_RESHAPE : ADJUST_PARAM {
    void CopyFrom(const ADJUST_PARAM& source) override;
    RESHAPE_VALUES values;
};
