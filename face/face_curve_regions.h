// The widened, feathered shape around one eye that the skin region loses (the curve builders
// and the mouth mask are CFace members, face_model.h).
#pragma once

#include "face/face_landmarks.h"
#include "foundation/selected_region.h"

// `eye` holds the eye's six points, its two corners first; `side` is set for the left eye (the
// upper lid then lies on the +90° side of the direction from the inner to the outer corner).
void GenerateEyeSurroundRegion(CSelectedRegion& region, const LandmarkPoint* eye, bool side, double eyeWidth);
