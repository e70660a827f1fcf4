// The outline of the soft cheek patch (part-region slot 1): six points per cheek between the
// eye, the mouth and the face's side, which CFace::GenerateCheekRegion draws as a closed
// smooth curve.
#pragma once

#include "face/face_model.h"

namespace cheek {

// The outline in drawing order: q0, m1, X, m3, far, m5. From q0 (between the eye and the
// mouth corner), X (on the mouth's level) and far (towards the face's side) it adds the
// midpoints m1 of q0 and X, m5 of q0 and far, and m3, the midpoint of X and far pushed away
// from q0 by a quarter of its distance from q0. Integer halves truncate towards zero.
void Outline(const LandmarkPoint& q0, const LandmarkPoint& X, const LandmarkPoint& far,
             LandmarkPoint (&outline)[6]);

// One cheek of a frontal face (the left one when `left`); false when the line through the
// mouth corners runs along the up axis, so no point of it lies straight below the eye.
bool FrontalOutline(const CFace& face, bool left, LandmarkPoint (&outline)[6]);

// The cheek of a profile face, reaching twice the face size beyond the eye corner; false when
// the eye's corners coincide.
bool ProfileOutline(const CFace& face, LandmarkPoint (&outline)[6]);

} // namespace cheek
