// Building one face's reshape warp items from its reshape settings, anchored on the face's
// model points and sized by its measures.
#pragma once

#include "app/adjust_param.h"
#include "face/face_model.h"
#include "face/reshape.h"

// Appends the face's items to `items` (expected empty): for a frontal face from enlarge_l/_r,
// corner_lift_l/_r, slim_tip, slim_nose, smile, slim_jaw and slim_face; for a profile face
// from enlarge, corner_lift, slim_tip, slim_nose, smile and slim_jaw. A setting of 0 adds
// nothing; items that need an axis the face's points do not give are left out.
void MVQCalcFaceReshape(FACE_RESHAPE_ITEMS& items, const CFace& face, const ADJUST_PARAM_RESHAPE& reshape);
